// IImage::Draw: comes with the GDI area's device contexts.
#include "imaging/objects.h"

HRESULT SourceDraw(RasterSource&, HDC, const RECT* dest, const RECT*) {
    if (!dest) return E_POINTER;
    return E_NOTIMPL;
}
