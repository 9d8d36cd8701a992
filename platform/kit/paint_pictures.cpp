// Pictures: scaling by area averaging, drawing pixel for pixel, and the skin picture decoded once and scaled
// once to the face, which is the base of every paint.
#include <objbase.h>
#include <objidl.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <vector>

#include "platform/kit/paint_tools.h"

namespace kit {

namespace {

using namespace Gdiplus;
using Microsoft::WRL::ComPtr;

Control* SkinOf(const WindowInstance& instance)
{
    for (const std::unique_ptr<Control>& control : instance.controls)
        if (control->kind == ControlClass::WindowEx && control->OwnVisible()) return control.get();
    return nullptr;
}

// COM on this thread for the imaging codecs, for as long as the scope lasts. The run time has it up on the UI
// thread already, where this only counts once more.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// A picture's first frame as the system's imaging codecs decode it, in 24-bit BGR when that is how the decoder
// gives it (a JPEG in colour) and in premultiplied 32-bit BGRA otherwise. A JPEG goes to the JPEG decoder at
// once; other pictures are matched against the installed decoders.
struct OpenedPicture {
    ComPtr<IWICBitmapSource> source;
    UINT width = 0, height = 0;
    UINT bytesPerPixel = 0;
};

bool OpenPicture(const unsigned char* bytes, size_t size, OpenedPicture& out)
{
    StartClock clock(&KitStartFigures::skinDecode);
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(bytes, static_cast<UINT>(size)));
    if (!stream) return false;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    const bool jpeg = size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (jpeg) {
        if (FAILED(CoCreateInstance(CLSID_WICJpegDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&decoder))) ||
            FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)))
            return false;
    } else {
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
            FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)))
            return false;
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    WICPixelFormatGUID format;
    if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&out.width, &out.height)) ||
        FAILED(frame->GetPixelFormat(&format)) || out.width == 0 || out.height == 0)
        return false;
    if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        out.source = frame;
        out.bytesPerPixel = 3;
        return true;
    }
    ComPtr<IWICFormatConverter> converter;
    if ((!factory && FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_PPV_ARGS(&factory)))) ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    out.source = converter;
    out.bytesPerPixel = 4;
    return true;
}

// Shrinks by averaging, as ScalePicture does, row by row as the rows arrive: every pixel of the face is the
// mean of the source pixels under it (whole columns and rows, at least one of each). The rows under one row of
// the face are summed byte by byte first, then the columns under each of its pixels.
class Shrinker {
public:
    // bytesPerPixel: 3 (BGR, opaque) or 4 (BGRA, premultiplied).
    Shrinker(UINT sourceWidth, UINT sourceHeight, UINT bytesPerPixel, int width, int height)
        : sourceHeight_(sourceHeight), bytesPerPixel_(bytesPerPixel), width_(width), height_(height),
          columns_(size_t(width) + 1), rowSums_(size_t(sourceWidth) * bytesPerPixel), out_(size_t(width) * height)
    {
        for (int x = 0; x <= width; ++x) columns_[size_t(x)] = static_cast<UINT>(uint64_t(x) * sourceWidth / width);
    }

    // The next row of the source.
    void Add(const BYTE* row)
    {
        uint32_t* sums = rowSums_.data();
        for (size_t i = 0, n = rowSums_.size(); i < n; ++i) sums[i] += row[i];
        ++rowsAdded_;
        if (++rowsSeen_ == RowEnd(target_)) Emit();
    }

    std::vector<uint32_t> Take() { return std::move(out_); }

private:
    UINT RowEnd(int target) const { return static_cast<UINT>(uint64_t(target + 1) * sourceHeight_ / height_); }

    void Emit()
    {
        uint32_t* row = out_.data() + size_t(target_) * width_;
        for (int x = 0; x < width_; ++x) {
            uint64_t sum[4] = {0, 0, 0, 0};
            const UINT first = columns_[size_t(x)], end = columns_[size_t(x) + 1];
            for (UINT sx = first; sx < end; ++sx)
                for (UINT c = 0; c < bytesPerPixel_; ++c) sum[c] += rowSums_[size_t(sx) * bytesPerPixel_ + c];
            const uint64_t n = uint64_t(end - first) * rowsAdded_;
            if (bytesPerPixel_ == 3) sum[3] = 255 * n;
            row[x] = uint32_t(sum[3] / n) << 24 | uint32_t(sum[2] / n) << 16 | uint32_t(sum[1] / n) << 8 |
                     uint32_t(sum[0] / n);
        }
        std::fill(rowSums_.begin(), rowSums_.end(), 0u);
        rowsAdded_ = 0;
        ++target_;
    }

    UINT sourceHeight_, bytesPerPixel_;
    int width_, height_;
    std::vector<UINT> columns_;      // source column where each face column starts, and the end
    std::vector<uint32_t> rowSums_;  // each source byte summed over the rows added since the last face row
    std::vector<uint32_t> out_;
    int target_ = 0;
    UINT rowsAdded_ = 0, rowsSeen_ = 0;
};

// The picture's bytes decoded and brought to width x height (premultiplied 32-bit pixels, top row first). A
// picture at least that large is shrunk band by band as the decoder hands its rows over, so no second copy of
// the whole picture is made; a smaller one is enlarged by ScalePicture.
bool DecodeScaled(const unsigned char* bytes, size_t size, int width, int height, std::vector<uint32_t>& out)
{
    if (width <= 0 || height <= 0) return false;
    ComScope com;
    OpenedPicture picture;
    if (!OpenPicture(bytes, size, picture)) return false;
    StartClock clock(&KitStartFigures::skinScale);
    const UINT stride = (picture.width * picture.bytesPerPixel + 3) & ~3u;
    if (picture.width >= UINT(width) && picture.height >= UINT(height)) {
        const UINT band = 32;
        std::vector<BYTE> rows(size_t(stride) * band);
        Shrinker shrinker(picture.width, picture.height, picture.bytesPerPixel, width, height);
        for (UINT y = 0; y < picture.height; y += band) {
            const UINT count = std::min(band, picture.height - y);
            const WICRect part = {0, INT(y), INT(picture.width), INT(count)};
            if (FAILED(picture.source->CopyPixels(&part, stride, stride * count, rows.data()))) return false;
            for (UINT k = 0; k < count; ++k) shrinker.Add(rows.data() + size_t(k) * stride);
        }
        out = shrinker.Take();
        return true;
    }
    std::vector<BYTE> all(size_t(stride) * picture.height);
    if (FAILED(picture.source->CopyPixels(nullptr, stride, static_cast<UINT>(all.size()), all.data()))) return false;
    Bitmap source(INT(picture.width), INT(picture.height), INT(stride),
                  picture.bytesPerPixel == 3 ? PixelFormat24bppRGB : PixelFormat32bppPARGB, all.data());
    std::unique_ptr<Bitmap> scaled = ScalePicture(source, width, height);
    BitmapData data;
    Rect whole(0, 0, width, height);
    if (!scaled || scaled->LockBits(&whole, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok) return false;
    out.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + data.Stride * y), width,
                    out.data() + size_t(y) * width);
    scaled->UnlockBits(&data);
    return true;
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
    const Control* skin = SkinOf(instance);
    const bool fits = skin && !skin->face.empty() && skin->faceWidth == instance.bufferWidth &&
                      skin->faceHeight == instance.bufferHeight;
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = bits + size_t(y) * instance.bufferWidth;
        if (fits)
            std::copy_n(skin->face.data() + size_t(y) * skin->faceWidth + area.left, area.right - area.left,
                        row + area.left);
        else
            std::fill(row + area.left, row + area.right, base);
    }
}

bool SetSkinImage(WindowInstance& instance, Control& skin, const unsigned char* bytes, size_t size)
{
    skin.face = std::vector<uint32_t>();
    skin.faceWidth = skin.faceHeight = 0;
    InvalidateAll(instance);
    if (!bytes || size == 0 || size > 0x7FFFFFFF) return false;
    std::vector<uint32_t> face;
    if (!DecodeScaled(bytes, size, instance.bufferWidth, instance.bufferHeight, face)) return false;
    for (uint32_t& pixel : face) pixel |= 0xFF000000u;  // the face is opaque
    skin.face = std::move(face);
    skin.faceWidth = instance.bufferWidth;
    skin.faceHeight = instance.bufferHeight;
    return true;
}

}  // namespace kit
