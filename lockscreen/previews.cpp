/*
 * Starts, paints and ends the previews behind the notification icons. UnreadAction turns a tapped
 * icon into a slide target or a message posted to LockWindow, and DrawPanelBox fades the panel in
 * and out. The lock screen's state drives the end: once ScreenState is ScreenLock again, the
 * painter itself fades the panel away, unloads it by SlideTarget and clears the target.
 * DismissPreview picks its action by ScreenState, so it must run while the preview's state is
 * still set.
 */
#include "previews.h"

#include "common/draw.h"
#include "common/log.h"
#include "common/scale.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "shell/shell.h"
#include "slider_forms.h"
#include "window/message.h"
#include "window/window.h"

#include <algorithm>

namespace {

// Indexed by MessageKind: 0 for SMS, 1 for MMS, 2 for e-mail, as UnreadAction passes them. The
// braces at the end of each path are also read as the class id when a notification is removed.
constexpr LPCWSTR kNotificationKeys[] = {
    u"System\\State\\Shell\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}",
    u"System\\State\\Shell\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}",
    u"System\\State\\Shell\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}",
};

// With LockNotification set, the preview is left to the handler of WM_ShowMessage; otherwise the
// slider is aimed at the message and its kind is kept for later.
void ShowMessageKind(LockGlobals& g, BYTE message_kind, BYTE notify_kind) {
    if (g.settings.LockNotification) {
        PostMessageW(g.LockWindow, WM_ShowMessage, message_kind, 0);
        return;
    }
    g.content.IconFade[notify_kind] = AlphaOpaque;
    SetSlideTarget(g, TargetMessage, false);
    g.modes.MessageKind = message_kind;
}

// A notification id: decimal digits only, nothing else.
bool ParseNotificationId(LPCWSTR text, DWORD& id) {
    if (!text[0]) return false;
    unsigned long long v = 0;
    for (const WCHAR* p = text; *p; p++) {
        if (*p < u'0' || *p > u'9') return false;
        v = v * 10 + (*p - u'0');
        // Tested after each digit, so v cannot overflow however long the text is: 4294967295
        // passes, 4294967296 is refused.
        if (v > 0xFFFFFFFFull) return false;
    }
    id = (DWORD)v;
    return true;
}

} // namespace

LPCWSTR MessageNotificationKey(BYTE message_kind) {
    return message_kind < 3 ? kNotificationKeys[message_kind] : nullptr;
}

void UnreadAction(LockGlobals& g, BYTE kind) {
    WriteLog(u"UnreadAction %d", kind);
    LockContent& c = g.content;
    // NoticePressed is indexed by kind, so a kind out of range must not reach it.
    if (kind < NotifyKindCount) g.modes.NoticePressed[kind] = 0;
    // A tap while the slider already has a target returns it to plain unlocking instead of
    // starting a second preview. Reminders are exempt, as they only post a message.
    if (kind != NotifyReminder && g.modes.SlideTarget != TargetNone) {
        SetUnlockSlider(g);
        return;
    }
    switch (kind) {
    case NotifyMissedCalls:
        c.IconFade[kind] = AlphaOpaque;
        // The panel is loaded before the slider is aimed at it.
        LoadMissedCallPanel(g, g.counts[NotifyMissedCalls]);
        SetSlideTarget(g, TargetMissedCalls, true);
        break;
    case NotifyVoicemail:
        c.IconFade[kind] = AlphaOpaque;
        SetSlideTarget(g, TargetVoicemail, false);
        break;
    case NotifySms:
        ShowMessageKind(g, 0, kind);
        break;
    case NotifyMms:
        ShowMessageKind(g, 1, kind);
        break;
    case NotifyEmail:
        ShowMessageKind(g, 2, kind);
        break;
    case NotifyFlexMail:
        c.IconFade[kind] = AlphaOpaque;
        SetSlideTarget(g, TargetFlexMail, false);
        break;
    case NotifyWindowsLive:
        c.IconFade[kind] = AlphaOpaque;
        SetSlideTarget(g, TargetWindowsLive, false);
        break;
    case NotifyReminder:
        PostMessageW(g.LockWindow, WM_ShowNotification, g.counts[NotifyReminder], 0);
        break;
    case NotifyTask:
        c.IconFade[kind] = AlphaOpaque;
        LoadTaskPanel(g);
        SetSlideTarget(g, TargetTasks, false);
        break;
    default:
        break;
    }
}

void DismissPreview(LockGlobals& g) {
    switch (g.modes.ScreenState) {
    case ScreenReminderPreview:
        StopLockTimer(g, REMINDER_TRY_TIMER);
        StopLockTimer(g, REMINDER_CLOSE_TIMER);
        if (g.settings.AutoDismissNotification) DismissReminderBubble(g);
        break;
    case ScreenMessagePreview:
        DismissMessagePreview(g);
        break;
    case ScreenMissedCallPreview:
        ResetMissedCallCount(g);
        break;
    default:
        break;
    }
}

// Marking as read also removes the notification. MMS has no mark-read setting, so kind 1 depends
// on AutoDismissNotification alone, as do SMS and e-mail when their own setting is off.
void DismissMessagePreview(LockGlobals& g) {
    StopLockTimer(g, WM_StartMessage);
    const LockSettings& s = g.settings;
    BYTE kind = g.modes.MessageKind;
    if (kind == 0 && s.AutoMarkReadSMS) {
        PostMarkReadMessage(g, 2);
        RemoveMessageNotification(g);
    } else if (kind == 2 && s.AutoMarkReadEmail) {
        PostMarkReadMessage(g, 4);
        RemoveMessageNotification(g);
    } else if (s.AutoDismissNotification) {
        RemoveMessageNotification(g);
    }
}

void PostMarkReadMessage(LockGlobals&, WPARAM kind) {
    WriteLog(u"WM_MarkReadMessage %d", (int)kind);
    PostToService(WM_MarkReadMessage, kind, 0);
}

// The name of the first subkey is taken as the notification id, so one call removes at most one
// notification. It gives false when the kind has no key, the key holds no subkey or the name is
// not a number.
bool RemoveMessageNotification(LockGlobals& g) {
    LPCWSTR path = MessageNotificationKey(g.modes.MessageKind);
    if (!path) return false;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    WCHAR name[21] = u"";
    DWORD chars = 21;
    LONG rc = RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    DWORD id = 0;
    if (rc != ERROR_SUCCESS || !ParseNotificationId(name, id)) return false;
    CLSID clsid{};
    const WCHAR* braces = path;
    // Moves to the opening brace; the path ends with the closing one, so the rest is just the
    // class id.
    while (*braces && *braces != u'{')
        braces++;
    if (CLSIDFromString(braces, &clsid) != S_OK) return false;
    HRESULT hr = SHNotificationRemove(&clsid, id);
    WriteLog(u"Remove Notification %d(%0X)", (int)id, (unsigned)hr);
    // True means that the removal was asked for; its result goes only to the log.
    return true;
}

void DismissReminderBubble(LockGlobals&) {
    if (HWND bubble = FindWindowW(u"WinCENotify", u"WinCENotify"))
        PostMessageW(bubble, WM_COMMAND, 0x200B, 0xF000);
}

// Each call paints one frame and moves the fade one step. At 0 it returns at once, so whoever
// shows a panel must set PanelFade above 0 first.
void DrawPanelBox(LockGlobals& g, BYTE content_alpha) {
    LockModes& m = g.modes;
    if (m.PanelFade == 0) return;
    const LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    BYTE a = std::min(content_alpha, m.PanelFade);
    DrawImageRect(x.PanelBoxImage, g.display, l.PanelX, l.PanelY, 0, 0, 0, 0, BlitCopy, a);
    // Loaded button images are what tells the busy-SMS prompt from a plain panel, here and again
    // when unloading.
    bool busy_sms = x.ButtonsImage.width > 0;
    if (busy_sms) {
        LONG bw = x.ButtonsFrameWidth, bh = x.ButtonsImage.height;
        LONG y = l.PanelY + x.PanelBoxImage.height - bh - ScaleForDpi(6);
        LONG x1 = l.PanelX + l.BusySmsButtonGap;
        LONG xs[2] = {x1, x1 + bw + l.BusySmsButtonGap};
        const Image* labels[2] = {&x.SendButtonImage, &x.CancelButtonImage};
        for (int i = 0; i < 2; i++) {
            const Image& label = *labels[i];
            LONG lx = xs[i] + (bw - label.width) / 2, ly = y + (bh - label.height) / 2;
            // A pressed button is drawn over its label, a free one under it.
            if (m.ButtonPressed[i]) {
                DrawImageRect(label, g.display, lx, ly, 0, 0, 0, 0, BlitColorKey, a);
                DrawImageRect(x.ButtonsImage, g.display, xs[i], y, bw, 0, bw, 0, BlitCopy, a);
            } else {
                DrawImageRect(x.ButtonsImage, g.display, xs[i], y, bw, 0, 0, 0, BlitCopy, a);
                DrawImageRect(label, g.display, lx, ly, 0, 0, 0, 0, BlitColorKey, a);
            }
        }
    } else if (x.NoticeFrameWidth > 0) {
        DrawImageRect(x.NoticeImage, g.display, l.PanelIconX, l.PanelIconY, x.NoticeFrameWidth, 0,
                      l.PanelIconSourceX, 0, BlitColorKey, a);
    }
    // In a preview the fade rises by 6 a frame up to opaque; over an app it is left as it is.
    if (m.ScreenState != ScreenLock) {
        if (m.ScreenState != ScreenBusySmsOverApp)
            m.PanelFade = (BYTE)std::min(m.PanelFade + 6, (int)AlphaOpaque);
        return;
    }
    // Back on the lock screen it falls by 6 a frame: 20 gives 14, 8 and 2, and the next frame,
    // below 6, sets 0 and unloads the panel. The unload therefore happens once, as later calls
    // leave at the top.
    if (m.PanelFade >= 6) {
        m.PanelFade -= 6;
        if (m.PanelFade > 0) return;
    }
    m.PanelFade = 0;
    if (busy_sms) {
        UnloadBusySmsPrompt(g, false);
        return;
    }
    // The target chooses the unloader, so it is cleared only afterwards.
    switch (m.SlideTarget) {
    case TargetReminder:
        UnloadReminderPanel(g);
        break;
    case TargetMessage:
        UnloadMessagePanel(g);
        break;
    case TargetTasks:
        UnloadTaskPanel(g);
        break;
    case TargetMissedCalls:
        UnloadMissedCallPanel(g);
        break;
    default:
        break;
    }
    m.SlideTarget = TargetNone;
}
