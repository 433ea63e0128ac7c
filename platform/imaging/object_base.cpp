/*
 * Keeps the reference count and the live-object count that the imaging objects share, and turns a
 * source's pixels into a scaled raster or a thumbnail. SourceThumbnail goes through SourceScaled,
 * which lets the source decode first and scales afterwards only if the size still differs. The
 * live count and the pending-decode override are process-wide atomics.
 */
#include "imaging/emulation.h"
#include "imaging/objects.h"

#include "ipc/profile.h"

namespace {

std::atomic<int> g_live{0};
std::atomic<int> g_pending{-1}; // -1: the profile decides

} // namespace

ImagingObject::ImagingObject() {
    g_live++;
}

ImagingObject::~ImagingObject() {
    g_live--;
}

ULONG ImagingObject::Drop() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

int ImagingLiveObjects() {
    return g_live;
}

void ImagingSetPendingDecodes(int count) {
    g_pending = count < 0 ? 0 : count;
}

int ImagingPendingDecodes() {
    // An override, even 0, wins over the profile. ImagingSetPendingDecodes raises negatives to 0,
    // so once it has run the -1 state does not return.
    int n = g_pending;
    if (n >= 0) return n;
    n = ProfileInt(LinkProfile(), "imaging.decode_pending", 0);
    return n < 0 ? 0 : n;
}

RasterSource* RasterSourceOf(IImage* image) {
    // A cast across to a sibling base: the two classes are unrelated, so this needs run-time type
    // information.
    return dynamic_cast<RasterSource*>(image);
}

bool SourceScaled(RasterSource& source, UINT width, UINT height, InterpolationHint hint,
                  Raster* out) {
    Raster full;
    if (!source.SourceRaster(width, height, &full)) return false;
    if (full.width == width && full.height == height) {
        *out = std::move(full);
        return true;
    }
    return ScaleRaster(full, RECT{0, 0, (LONG)full.width, (LONG)full.height}, width, height, hint,
                       out);
}

HRESULT SourceThumbnail(RasterSource& source, UINT width, UINT height, IImage** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!PictureSizeAllowed(width, height)) return E_INVALIDARG;
    Raster r;
    if (!SourceScaled(source, width, height, InterpolationHintAveraging, &r)) return E_FAIL;
    IBitmapImage* bitmap = nullptr;
    HRESULT hr = NewBitmapFromRaster(r, source.SourceFormat(), &bitmap);
    if (FAILED(hr)) return hr;
    // The query takes its own reference, so releasing the creation reference leaves the caller as
    // owner, or frees the bitmap if the query failed.
    hr = bitmap->QueryInterface(IID_IImage, (void**)out);
    bitmap->Release();
    return hr;
}
