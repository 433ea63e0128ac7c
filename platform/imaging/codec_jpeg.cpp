// JPEG through libjpeg-turbo. A picture that will be shown much smaller is decoded at
// 1/2, 1/4 or 1/8 of its size by the codec itself, which is what makes thumbnails of
// camera pictures cheap.
#include "imaging/codecs.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf escape;
    bool truncated;
};

void OnError(j_common_ptr info) {
    longjmp(((ErrorManager*)info->err)->escape, 1);
}

// libjpeg pads a file that ends early with grey and only warns; such a file is refused
// like any other broken one.
void OnMessage(j_common_ptr info, int level) {
    ErrorManager* err = (ErrorManager*)info->err;
    if (level < 0 && err->base.msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// The largest reduction that still gives at least want × want pixels.
unsigned ChooseDenominator(UINT width, UINT height, UINT want_width, UINT want_height) {
    if (!want_width || !want_height) return 1;
    unsigned denom = 1;
    for (unsigned d : {2u, 4u, 8u})
        if (width / d >= want_width && height / d >= want_height) denom = d;
    return denom;
}

// Runs the decode; false on any codec error. Kept apart from the caller so that no
// object with a destructor lives in the frame that longjmp leaves.
bool Run(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data, size_t size,
         UINT want_width, UINT want_height, Raster* out, bool header_only) {
    cinfo->err = jpeg_std_error(&err->base);
    err->base.error_exit = OnError;
    err->base.emit_message = OnMessage;
    err->truncated = false;
    if (setjmp(err->escape)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, (unsigned long)size);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (!PictureSizeAllowed(cinfo->image_width, cinfo->image_height)) return false;
    if (header_only) {
        out->width = cinfo->image_width;
        out->height = cinfo->image_height;
        return true;
    }
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    cinfo->scale_num = 1;
    cinfo->scale_denom =
        ChooseDenominator(cinfo->image_width, cinfo->image_height, want_width, want_height);
    jpeg_start_decompress(cinfo);
    if (!RasterAllocateUnfilled(*out, cinfo->output_width, cinfo->output_height)) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        uint32_t* row = &out->argb[(size_t)cinfo->output_scanline * out->width];
        JSAMPROW rows[1] = {(JSAMPROW)row};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1 || err->truncated) return false;
        if (cmyk) {
            // Inverted CMYK, as image editors write it: each channel times K.
            BYTE* p = (BYTE*)row;
            for (UINT x = 0; x < out->width; x++, p += 4) {
                unsigned c = p[0], m = p[1], y = p[2], k = p[3];
                BYTE r = (BYTE)(c * k / 255), g = (BYTE)(m * k / 255), b = (BYTE)(y * k / 255);
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 0xFF;
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    return !err->truncated;
}

} // namespace

bool JpegProbe(const uint8_t* data, size_t size, PictureInfo* info) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return false;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Raster header;
    bool ok = Run(&cinfo, &err, data, size, 0, 0, &header, true);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return false;
    info->kind = PictureKind::Jpeg;
    info->width = header.width;
    info->height = header.height;
    info->alpha = false;
    return true;
}

bool JpegDecode(const uint8_t* data, size_t size, UINT want_width, UINT want_height, Raster* out) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Raster r;
    bool ok = Run(&cinfo, &err, data, size, want_width, want_height, &r, false);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return false;
    *out = std::move(r);
    return true;
}
