// Display: a graphic program's screen. Frames are composed in a 16-bit back buffer laid
// out like the screen memory and put on the screen in one of three modes. Drawing goes
// through a logical origin and logical steps, so a turned screen is drawn upright.
#pragma once

#include "base/types.h"
#include "common/image.h"
#include "ddraw/ddraw.h"

enum : BYTE {
    DisplayModeRawBuffer = 1,
    DisplayModeDirectDraw = 2,
    DisplayModeGdi = 3,
};

// Codes kept in Display::last_error.
enum : DWORD {
    DisplayErrorNoMode = 100,
    DisplayErrorNoMemory = 102,
    DisplayErrorSuspended = 105,
    DisplayErrorNoBrush = 113,
};

// InitDisplay's results: 1, or one of these (every failure is negative).
enum : int {
    InitDisplayOk = 1,
    InitDisplayNoFactory = -1,
    InitDisplayNoMode = -100,
    InitDisplayNoMemory = -102,
};

// Screen orientation codes of the system: 0 none, 1 = 90°, 2 = 180°, 4 = 270°.
enum : BYTE { QuarterTurn0 = 0, QuarterTurn90 = 1, QuarterTurn180 = 2, QuarterTurn270 = 4 };

enum : DWORD { BrushKindPen = 10000, BrushKindBrush = 10001 };

struct Brush {
    DWORD kind = BrushKindBrush;
    WORD colour = 0;
};

typedef int (*GxInputProc)();

struct Display {
    LONG x_step = 0, y_step = 0; // bytes between adjacent back-buffer pixels, physical layout
    LONG logical_width = 0, logical_height = 0;
    LONG logical_x_step = 0, logical_y_step = 0;
    BYTE spread_shift = 16;
    BYTE red_shift = 11;
    BYTE green_input_shift = 2;
    DWORD spread_mask = 0x07E0F81F;
    DWORD green_mask = 0x7E0;
    BYTE start_orientation = 0;
    BYTE quarter_turn = 0;
    IUnknown* imaging_factory = nullptr; // taken by InitDisplay, owned by the image loader
    DWORD imaging_format = 0x21006;
    BYTE axes_swapped = 0;
    BYTE* origin4 = nullptr;
    BYTE* origin1 = nullptr;
    BYTE* origin2 = nullptr;
    BYTE* origin0 = nullptr;
    WORD* back_buffer = nullptr;
    BYTE* current_origin = nullptr;
    BYTE* frame_buffer = nullptr; // the screen memory (raw and DirectDraw modes)
    LONG screen_width = 0, screen_height = 0;
    LONG frame_x_stride = 0, frame_y_stride = 0;
    DWORD bits_per_pixel = 0;
    DWORD format_flag = 0x80;
    BYTE mode = 0;
    IDirectDraw* ddraw = nullptr;
    DDSURFACEDESC surface_desc{};
    IDirectDrawSurface* primary = nullptr;
    HMODULE gx_module = 0;
    HMODULE ddraw_module = 0;
    LPDIRECTDRAWCREATE direct_draw_create = nullptr;
    DWORD pixel_count = 0, back_buffer_bytes = 0;
    DWORD suspended = 0;
    HWND window = 0;
    HBITMAP gdi_bitmap = 0;
    DWORD last_error = 0;
    GxInputProc gx_open_input = nullptr;
    GxInputProc gx_close_input = nullptr;
    Brush* pen = nullptr;
    Brush* brush = nullptr;

    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
};

// ---- Set-up and teardown. ----
// Clears the back buffer, the suspended flag, the last error and the primary surface.
void ResetDisplay(Display& display);
// Opens the display for window in mode (1, 2 or 3; the device table may override it) and
// writes back the mode in use. 1, or a negative InitDisplay code.
int InitDisplay(Display& display, HWND window, BYTE* mode);
bool SetupGdiMode(Display& display);
bool SetupRawBufferMode(Display& display, HWND window);
bool SetupDirectDrawMode(Display& display, HWND window);
// The mode the device table chooses for an OEM text, or request when no row decides.
BYTE OverrideDisplayMode(LPCWSTR oem_text, BYTE request);
// Gives the keys back and releases DirectDraw. Returns 1.
BOOL CloseDisplay(Display& display);
// Releases everything; safe after CloseDisplay and more than once.
void ShutdownDisplay(Display& display);
SIZE GetScreenSize(const Display& display);
DWORD IsDisplaySuspended(const Display& display);

// The step by which InitDisplay fetches the imaging factory (set by the image loader);
// while it is not set, the display opens without one.
extern bool (*g_display_take_imaging_factory)(Display& display);

// ---- Frames, presentation and suspension. ----
BOOL BeginFrame(Display& display);
BOOL EndFrame(Display& display);
BOOL PresentFrame(Display& display);
BOOL SuspendDisplay(Display& display);
BOOL ResumeDisplay(Display& display);
void RestoreLostSurface(Display& display);

// ---- Rotation. ----
BYTE GetDisplayOrientation();
BYTE AngleToQuarterTurn(int degrees);
void SetDisplayRotation(Display& display, BYTE quarter_turn);
void ApplyDisplayRotation(Display& display, BYTE quarter_turn);
void SetDisplayOrientation(Display& display, BYTE orientation);
// Applies a rotation table row without any mode logic (used by the rotation operations).
void ApplyRotationGeometry(Display& display, BYTE quarter_turn);
// The GDI table of SetDisplayOrientation: turn rel relative to the start orientation.
void ApplyGdiRelativeGeometry(Display& display, BYTE rel);
// The four origins for the back buffer's current screen size and steps.
void ComputeDisplayOrigins(Display& display);
// 0, 90, 180 or 270 for the codes 0, 1, 2, 4 (0 for any other).
int QuarterTurnToAngle(BYTE code);

// ---- Whole-screen operations. ----
BOOL ClearBackBuffer(Display& display, BYTE value);
BOOL CaptureScreen(Image& image, Display& display);
BOOL CopyImageToBackBuffer(const Image& image, Display& display, BYTE brightness);
void FadeOutDisplay(Display& display, BYTE step);
// Every back-buffer pixel scaled by level / 32 (behind the programs' question boxes).
void DimBackBuffer(Display& display, BYTE level);
void GreyBackBuffer(Display& display);
