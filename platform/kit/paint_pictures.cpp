// Pictures: scaling by area averaging, drawing pixel for pixel, and the skin picture decoded once and scaled
// once to the face, which is the base of every paint.
#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>

#include "platform/kit/paint_tools.h"

namespace kit {

namespace {

using namespace Gdiplus;

Control* SkinOf(const WindowInstance& instance)
{
    for (const std::unique_ptr<Control>& control : instance.controls)
        if (control->kind == ControlClass::WindowEx && control->OwnVisible()) return control.get();
    return nullptr;
}

}  // namespace

// Scales a picture to the given size by averaging the source pixels under each target pixel (GDI+ under
// Wine has only bilinear and nearest-neighbour filters, which alias badly when shrinking a large picture).
std::unique_ptr<Bitmap> ScalePicture(Bitmap& source, int width, int height)
{
    int sw = static_cast<int>(source.GetWidth()), sh = static_cast<int>(source.GetHeight());
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return nullptr;
    auto target = std::make_unique<Bitmap>(width, height, PixelFormat32bppPARGB);
    if (target->GetLastStatus() != Ok) return nullptr;
    if (sw < width || sh < height) {
        Graphics g(target.get());
        g.SetInterpolationMode(InterpolationModeHighQualityBilinear);
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        g.DrawImage(&source, Rect(0, 0, width, height), 0, 0, sw, sh, UnitPixel);
        return target;
    }
    BitmapData in, out;
    Rect all(0, 0, sw, sh);
    if (source.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &in) != Ok) return nullptr;
    Rect whole(0, 0, width, height);
    if (target->LockBits(&whole, ImageLockModeWrite, PixelFormat32bppPARGB, &out) != Ok) {
        source.UnlockBits(&in);
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        int y0 = static_cast<int>(int64_t(y) * sh / height), y1 = static_cast<int>(int64_t(y + 1) * sh / height);
        y1 = std::max(y1, y0 + 1);
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(out.Scan0) + out.Stride * y);
        for (int x = 0; x < width; ++x) {
            int x0 = static_cast<int>(int64_t(x) * sw / width), x1 = static_cast<int>(int64_t(x + 1) * sw / width);
            x1 = std::max(x1, x0 + 1);
            uint64_t a = 0, r = 0, gr = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy) {
                auto* src = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(in.Scan0) + in.Stride * sy);
                for (int sx = x0; sx < x1; ++sx) {
                    uint32_t p = src[sx];
                    uint32_t pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 0xFF) * pa;
                    gr += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            }
            uint64_t n = uint64_t(x1 - x0) * uint64_t(y1 - y0);
            // Premultiplied: colour sums weighted by alpha, divided by the pixel count and 255.
            uint32_t pa = uint32_t(a / n);
            uint32_t pr = uint32_t(r / (n * 255)), pg = uint32_t(gr / (n * 255)), pb = uint32_t(b / (n * 255));
            row[x] = (pa << 24) | (std::min(pr, pa) << 16) | (std::min(pg, pa) << 8) | std::min(pb, pa);
        }
    }
    target->UnlockBits(&out);
    source.UnlockBits(&in);
    return target;
}

// Draws a bitmap at its own size, pixel for pixel.
void DrawAtOwnSize(Graphics& g, Bitmap* bitmap, int x, int y)
{
    InterpolationMode mode = g.GetInterpolationMode();
    PixelOffsetMode offset = g.GetPixelOffsetMode();
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
    g.DrawImage(bitmap, Rect(x, y, w, h), 0, 0, w, h, UnitPixel);
    g.SetInterpolationMode(mode);
    g.SetPixelOffsetMode(offset);
}

// The face's base: the window's background colour, then the skin picture, copied straight into the buffer.
void PaintBase(WindowInstance& instance, const RECT& area)
{
    const Colour& background = instance.settings[OwnSettingIndex(WindowProperty::Background)].colour;
    uint32_t base = 0xFF000000u | (uint32_t(background.red) << 16) | (uint32_t(background.green) << 8) |
                    background.blue;
    auto* bits = static_cast<uint32_t*>(instance.bufferBits);
    Control* skin = SkinOf(instance);
    Bitmap* picture = skin ? skin->cache.get() : nullptr;
    BitmapData data = {};
    bool locked = false;
    if (picture && int(picture->GetWidth()) == instance.bufferWidth &&
        int(picture->GetHeight()) == instance.bufferHeight) {
        Rect all(0, 0, instance.bufferWidth, instance.bufferHeight);
        locked = picture->LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data) == Ok;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = bits + size_t(y) * instance.bufferWidth;
        if (locked) {
            auto* src = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + data.Stride * y);
            for (int x = area.left; x < area.right; ++x) row[x] = src[x] | 0xFF000000u;
        } else {
            for (int x = area.left; x < area.right; ++x) row[x] = base;
        }
    }
    if (locked) picture->UnlockBits(&data);
}

bool SetSkinImage(WindowInstance& instance, Control& skin, const unsigned char* bytes, size_t size)
{
    skin.cache.reset();
    InvalidateAll(instance);
    if (!bytes || size == 0 || size > 0x7FFFFFFF) return false;
    IStream* stream = SHCreateMemStream(bytes, static_cast<UINT>(size));
    if (!stream) return false;
    std::unique_ptr<Bitmap> picture;
    {
        StartClock clock(&KitStartFigures::skinDecode);
        picture.reset(Bitmap::FromStream(stream));
    }
    stream->Release();
    if (!picture || picture->GetLastStatus() != Ok) return false;
    StartClock clock(&KitStartFigures::skinScale);
    skin.cache.reset(ScalePicture(*picture, instance.bufferWidth, instance.bufferHeight).release());
    return skin.cache != nullptr;
}

}  // namespace kit
