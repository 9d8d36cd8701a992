// Drawing of the installer window: the back buffer, the materials of each control class (all drawn in code),
// fonts with a fallback to an installed CJK face, the skin picture and the welcome line's halo.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>

#include "platform/kit/kit_internal.h"

namespace kit {

namespace {

using namespace Gdiplus;

// The halo picture reaches this many pixels past the label on each side; MakeHaloText, PaintLabel
// and PaintExtent all rely on the same value.
const int kHaloMargin = 8;
// A check box's caption may run past the box's right edge (its width was laid out for another face).
const int kCaptionOverflow = 64;

// The part of the window a control may paint: its box, plus room for a halo or an overlong caption.
RECT PaintExtent(const Control& control)
{
    // Used by both Touches and InvalidateControl, so a control is repainted and invalidated over
    // the same area, halo and caption overflow included.
    RECT r = ControlRect(&control);
    if (control.kind == ControlClass::LabelEx) InflateRect(&r, kHaloMargin, kHaloMargin);
    if (control.kind == ControlClass::ChoiceboxEx) r.right += kCaptionOverflow;
    return r;
}

// Process-wide GDI+ caches, made by StartGraphics and deleted by StopGraphics before
// GdiplusShutdown, since GDI+ objects must be released before GDI+ stops.
struct PaintResources {
    // Keyed by the face text as the definition gives it, so a face that is not installed goes
    // through the fallback search only once.
    std::map<Text, std::unique_ptr<FontFamily>> families;  // by the face the definition names
    struct CachedFont {
        std::unique_ptr<Font> font;
        bool doubleStrike = false;
    };
    // Keyed by the installed family's name rather than the definition's face, so different faces
    // that fall back to the same family share their fonts.
    std::map<std::pair<std::wstring, int>, CachedFont> fonts;  // (family, size * 4 + style)
    std::unique_ptr<Bitmap> logo;     // 72 x 72
    std::unique_ptr<Bitmap> logoBox;  // the logo scaled to the box it was last drawn into
};

// Null outside StartGraphics and StopGraphics; FamilyFor and FontFor use it without a check, so
// any text drawing must happen between those two calls.
PaintResources* g_paint = nullptr;

Color ToColor(const Colour& c)
{
    // GDI+ takes alpha first; the definition's opacity becomes that alpha.
    return Color(c.opacity, c.red, c.green, c.blue);
}

RectF ToRectF(const RECT& r)
{
    // RECT holds edges, RectF holds an origin and a size.
    return RectF(REAL(r.left), REAL(r.top), REAL(r.right - r.left), REAL(r.bottom - r.top));
}

void AddRoundRect(GraphicsPath& path, RectF r, REAL radius)
{
    // The radius is capped at half the shorter side, and one of half a pixel or less gives a plain
    // rectangle. Example: 30 x 18 with radius 20 becomes radius 9, a full pill.
    radius = std::min(radius, std::min(r.Width, r.Height) / 2);
    if (radius <= 0.5f) {
        path.AddRectangle(r);
        return;
    }
    REAL d = radius * 2;
    // Four quarter arcs clockwise from the top-left corner; GDI+ joins consecutive arcs with
    // straight lines, which form the sides.
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

void FillRound(Graphics& g, const Brush& brush, RectF r, REAL radius)
{
    GraphicsPath path;
    AddRoundRect(path, r, radius);
    g.FillPath(&brush, &path);
}

void StrokeRound(Graphics& g, const Color& colour, RectF r, REAL radius, REAL width = 1)
{
    // A fully transparent stroke is skipped without making a pen.
    if (colour.GetA() == 0) return;
    Pen pen(colour, width);
    GraphicsPath path;
    // The path is inset by half the pen width so the whole stroke lies inside r. Example: width 2
    // insets each side by 1.
    RectF inner(r.X + width / 2, r.Y + width / 2, r.Width - width, r.Height - width);
    AddRoundRect(path, inner, radius);
    g.DrawPath(&pen, &path);
}

Color Shade(const Color& c, int delta)
{
    // Each channel is clamped to 0..255 after the shift, so a lightened 250 stays 255. Example:
    // (40, 192, 90) + 18 gives (58, 210, 108).
    auto clamp = [](int v) { return BYTE(std::min(255, std::max(0, v))); };
    return Color(c.GetA(), clamp(c.GetR() + delta), clamp(c.GetG() + delta), clamp(c.GetB() + delta));
}

// ---- fonts ----------------------------------------------------------------------------------------------

FontFamily* FamilyFor(const Text& face)
{
    auto found = g_paint->families.find(face);
    if (found != g_paint->families.end()) return found->second.get();
    // The named face first; when it is not installed (as under Wine), a CJK face so Chinese never draws as
    // boxes, then whatever the system has.
    std::vector<std::wstring> candidates = {ToWide(face),          L"Microsoft YaHei", L"WenQuanYi Micro Hei",
                                            L"WenQuanYi Zen Hei",  L"SimSun",          L"NSimSun",
                                            L"Noto Sans CJK SC",   L"Droid Sans Fallback"};
    std::unique_ptr<FontFamily> family;
    for (const std::wstring& name : candidates) {
        // An empty name, as ToWide gives for an empty face, is not tried.
        if (name.empty()) continue;
        auto candidate = std::make_unique<FontFamily>(name.c_str());
        // A family is taken only when it both constructs without error and reports itself
        // available.
        if (candidate->GetLastStatus() == Ok && candidate->IsAvailable()) {
            family = std::move(candidate);
            break;
        }
    }
    if (!family) {
        // With no candidate installed, the first family the system lists is used.
        InstalledFontCollection installed;
        int count = installed.GetFamilyCount();
        if (count > 0) {
            std::vector<FontFamily> all(static_cast<size_t>(count));
            int got = 0;
            installed.GetFamilies(count, all.data(), &got);
            if (got > 0) family.reset(all[0].Clone());
        }
    }
    // The generic sans-serif family is the last resort, so a family is always found.
    if (!family) family.reset(FontFamily::GenericSansSerif()->Clone());
    FontFamily* result = family.get();
    // The map owns the family; the returned pointer stays valid until StopGraphics deletes the
    // caches.
    g_paint->families[face] = std::move(family);
    return result;
}

// A font of the definition's face, size and style. A face that has no bold of its own gets a synthetic one
// whose letters are wider than the regular ones (WenQuanYi under Wine: 15 px instead of 12 for a Chinese
// character of 12 px), so texts laid out for the named face would wrap or be cut; such a bold is drawn as
// the regular font struck twice, a pixel apart, which keeps the regular widths.
struct FontChoice {
    // Owned by the font cache, not by the caller.
    Font* font = nullptr;
    bool doubleStrike = false;
};

REAL AdvanceOf(Font& font)
{
    // A tiny scratch bitmap only gives a Graphics to measure with, using the same text hint
    // RenderRect sets.
    Bitmap scratch(4, 4, PixelFormat32bppPARGB);
    Graphics g(&scratch);
    g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
    RectF box;
    // Two characters, so padding and overhang weigh less than the advances.
    g.MeasureString(L"\u9996\u9875", 2, &font, PointF(0, 0), StringFormat::GenericTypographic(), &box);
    return box.Width;
}

std::unique_ptr<Font> MakeFont(FontFamily* family, int size, int style)
{
    std::unique_ptr<Font> font;
    // A style the family cannot give falls back towards regular.
    for (int tryStyle : {style, style & kFontBold, style & kFontItalic, 0}) {
        font = std::make_unique<Font>(family, REAL(size), tryStyle, UnitPixel);
        if (font->GetLastStatus() == Ok) break;
    }
    return font;
}

FontChoice FontFor(const FontSpec& spec)
{
    FontFamily* family = FamilyFor(spec.face);
    WCHAR name[LF_FACESIZE] = {};
    family->GetFamilyName(name);
    // Only the bold and italic bits take part in the font and its cache key.
    int style = spec.style & (kFontBold | kFontItalic);
    auto key = std::make_pair(std::wstring(name), spec.size * 4 + style);
    auto& cache = g_paint->fonts;
    auto found = cache.find(key);
    if (found == cache.end()) {
        PaintResources::CachedFont entry;
        entry.font = MakeFont(family, spec.size, style);
        // Only bold fonts are checked: the bold and the regular of the same family are measured
        // over the same two characters.
        if (style & kFontBold) {
            std::unique_ptr<Font> regular = MakeFont(family, spec.size, style & kFontItalic);
            // A bold wider by more than 1 px over two characters is taken as synthetic. Example:
            // 15 px against 12 px per character gives 30 against 24, so the regular font is kept
            // with double strike set.
            if (AdvanceOf(*entry.font) > AdvanceOf(*regular) + 1) {
                entry.font = std::move(regular);
                entry.doubleStrike = true;
            }
        }
        // Built once per key, so the measuring costs only on a font's first use.
        found = cache.emplace(key, std::move(entry)).first;
    }
    return {found->second.font.get(), found->second.doubleStrike};
}

void MakeFormat(StringFormat& format, int alignment, bool wrap)
{
    // Alignment is clamped to 0..8; dividing by 3 picks the horizontal alignment, the remainder
    // the vertical. Example: 4 centres both ways, 1 is near and vertically centred, 8 is far in
    // both.
    static const StringAlignment kAlign[3] = {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar};
    alignment = std::min(std::max(alignment, 0), 8);
    format.SetAlignment(kAlign[alignment / 3]);
    format.SetLineAlignment(kAlign[alignment % 3]);
    INT flags = 0;
    // Without wrapping, text stays on one line; trimming is off, so overlong text is cut at the
    // box rather than ended with an ellipsis.
    if (!wrap) flags |= StringFormatFlagsNoWrap;
    format.SetFormatFlags(flags);
    format.SetTrimming(StringTrimmingNone);
}

void DrawTextIn(Graphics& g, const Text& text, const FontSpec& spec, const Colour& colour, RectF box,
                int alignment, bool wrap)
{
    // Empty text returns before any font is looked up or made.
    if (text.empty()) return;
    std::wstring wide = ToWide(text);
    StringFormat format;
    MakeFormat(format, alignment, wrap);
    SolidBrush brush(ToColor(colour));
    FontChoice font = FontFor(spec);
    g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), font.font, box, &format, &brush);
    if (font.doubleStrike) {
        // The second pass is shifted right by 1 px, or 1.5 px from size 20 up, with the same
        // brush, which thickens the strokes without widening the advances.
        box.X += spec.size >= 20 ? 1.5f : 1.0f;
        g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), font.font, box, &format, &brush);
    }
}

// ---- pictures -----------------------------------------------------------------------------------------

// Scales a picture to the given size by averaging the source pixels under each target pixel (GDI+ under
// Wine has only bilinear and nearest-neighbour filters, which alias badly when shrinking a large picture).
std::unique_ptr<Bitmap> ScalePicture(Bitmap& source, int width, int height)
{
    int sw = static_cast<int>(source.GetWidth()), sh = static_cast<int>(source.GetHeight());
    // Any zero or negative size gives null; callers then draw nothing.
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return nullptr;
    auto target = std::make_unique<Bitmap>(width, height, PixelFormat32bppPARGB);
    if (target->GetLastStatus() != Ok) return nullptr;
    // If either dimension grows, GDI+'s bilinear filter is used; the averaging below runs only
    // when both shrink or stay equal.
    if (sw < width || sh < height) {
        Graphics g(target.get());
        g.SetInterpolationMode(InterpolationModeHighQualityBilinear);
        // Half-pixel offset samples at pixel centres, so the picture is not shifted by half a
        // pixel.
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        g.DrawImage(&source, Rect(0, 0, width, height), 0, 0, sw, sh, UnitPixel);
        return target;
    }
    BitmapData in, out;
    Rect all(0, 0, sw, sh);
    // The source is read as non-premultiplied ARGB so each colour can be weighted by its own alpha
    // below.
    if (source.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &in) != Ok) return nullptr;
    Rect whole(0, 0, width, height);
    if (target->LockBits(&whole, ImageLockModeWrite, PixelFormat32bppPARGB, &out) != Ok) {
        source.UnlockBits(&in);
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        // Target row y covers source rows y0 up to y1; the 64-bit product avoids overflow.
        // Example: 1000 source rows to 300 gives rows 0..3, 3..6 and 6..10 for y = 0, 1, 2.
        int y0 = static_cast<int>(int64_t(y) * sh / height), y1 = static_cast<int>(int64_t(y + 1) * sh / height);
        // At least one source row and column is always averaged.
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
                    // Each colour is summed weighted by its alpha, so transparent pixels add
                    // nothing to the colour.
                    r += ((p >> 16) & 0xFF) * pa;
                    gr += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            }
            uint64_t n = uint64_t(x1 - x0) * uint64_t(y1 - y0);
            // Premultiplied: colour sums weighted by alpha, divided by the pixel count and 255.
            uint32_t pa = uint32_t(a / n);
            // Example: one opaque red pixel and one transparent pixel give a = 255 and n = 2, so
            // pa = 127 and pr = 65025 / 510 = 127, a half-transparent red, premultiplied.
            uint32_t pr = uint32_t(r / (n * 255)), pg = uint32_t(gr / (n * 255)), pb = uint32_t(b / (n * 255));
            // Capping each colour at the alpha keeps the premultiplied rule that no channel
            // exceeds alpha, despite rounding.
            row[x] = (pa << 24) | (std::min(pr, pa) << 16) | (std::min(pg, pa) << 8) | std::min(pb, pa);
        }
    }
    target->UnlockBits(&out);
    // Both locks are released on the success path; the early returns unlock whatever was locked.
    source.UnlockBits(&in);
    return target;
}

// Draws a bitmap at its own size, pixel for pixel.
void DrawAtOwnSize(Graphics& g, Bitmap* bitmap, int x, int y)
{
    // The caller's interpolation and pixel offset are saved and restored, so RenderRect's settings
    // hold for the controls painted afterwards.
    InterpolationMode mode = g.GetInterpolationMode();
    PixelOffsetMode offset = g.GetPixelOffsetMode();
    // Nearest-neighbour with a half-pixel offset at a 1:1 size copies the pixels exactly, without
    // blur.
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
    g.DrawImage(bitmap, Rect(x, y, w, h), 0, 0, w, h, UnitPixel);
    g.SetInterpolationMode(mode);
    g.SetPixelOffsetMode(offset);
}

// The logo: a 72 x 72 picture of a box on a rounded tile.
std::unique_ptr<Bitmap> MakeLogo()
{
    // Premultiplied and cleared to transparent, so the corners outside the tile stay clear when
    // drawn over the face.
    auto logo = std::make_unique<Bitmap>(72, 72, PixelFormat32bppPARGB);
    Graphics g(logo.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    LinearGradientBrush tile(PointF(0, 0), PointF(72, 72), Color(255, 0, 200, 255), Color(255, 20, 90, 230));
    // The tile is inset 2 px so its 2 px outline fits inside the picture.
    FillRound(g, tile, RectF(2, 2, 68, 68), 16);
    StrokeRound(g, Color(110, 255, 255, 255), RectF(2, 2, 68, 68), 16, 2);
    // An open box seen from above: top face, left face, right face.
    PointF top[] = {PointF(36, 14), PointF(56, 24), PointF(36, 34), PointF(16, 24)};
    PointF left[] = {PointF(16, 24), PointF(36, 34), PointF(36, 58), PointF(16, 48)};
    PointF right[] = {PointF(36, 34), PointF(56, 24), PointF(56, 48), PointF(36, 58)};
    SolidBrush topBrush(Color(255, 255, 255, 255));
    SolidBrush leftBrush(Color(235, 225, 240, 255));
    SolidBrush rightBrush(Color(215, 190, 220, 255));
    // The side faces are filled before the top, which overlaps them, and the outlines go on after
    // all the fills.
    g.FillPolygon(&leftBrush, left, 4);
    g.FillPolygon(&rightBrush, right, 4);
    g.FillPolygon(&topBrush, top, 4);
    Pen edge(Color(200, 10, 80, 190), 1.5f);
    g.DrawPolygon(&edge, left, 4);
    g.DrawPolygon(&edge, right, 4);
    g.DrawPolygon(&edge, top, 4);
    return logo;
}

// ---- the welcome line's halo --------------------------------------------------------------------------

// Renders a label's text with a soft halo behind it into a picture kHaloMargin larger on each side.
std::unique_ptr<Bitmap> MakeHaloText(const Control& label)
{
    // The picture is kHaloMargin larger on each side. Example: a 200 x 30 label gives 216 x 46.
    int w = label.width + 2 * kHaloMargin, h = label.height + 2 * kHaloMargin;
    const SettingValue* font = label.Setting(LabelExProperty::Font);
    const Text& text = label.Setting(LabelExProperty::Text)->text;
    const REAL margin = REAL(kHaloMargin);
    // The text box is offset by the margin, so once the picture is drawn at the label's position
    // minus the margin, the text lands where an unhaloed label's text would.
    RectF box(margin, margin, REAL(label.width), REAL(label.height));
    int alignment = label.Number(LabelExProperty::Alignment);
    bool wrap = label.Number(LabelExProperty::Wrapping) != 0;

    auto mask = std::make_unique<Bitmap>(w, h, PixelFormat32bppPARGB);
    {
        Graphics g(mask.get());
        g.Clear(Color(0, 0, 0, 0));
        // The first pass draws the text in opaque white only to get its coverage in the alpha
        // channel.
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        Colour white;
        white.red = white.green = white.blue = white.opacity = 255;
        DrawTextIn(g, text, font->font, white, box, alignment, wrap);
    }
    // Blur the letters' coverage: three passes of a box filter approach a Gaussian.
    std::vector<int> alpha(static_cast<size_t>(w) * h), scratch(alpha.size());
    BitmapData data;
    Rect all(0, 0, w, h);
    // If the pixels cannot be locked, null is returned and PaintLabel draws nothing for this
    // label.
    if (mask->LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Ok)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + data.Stride * y);
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = int(row[x] >> 24);
    }
    // Radius 2 makes a 5-tap box filter; pixels past an edge repeat the edge pixel.
    const int radius = 2;
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass filters horizontally into scratch, then vertically back into alpha.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int xx = std::min(std::max(x + k, 0), w - 1);
                    sum += alpha[size_t(y) * w + xx];
                }
                scratch[size_t(y) * w + x] = sum / (2 * radius + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int yy = std::min(std::max(y + k, 0), h - 1);
                    sum += scratch[size_t(yy) * w + x];
                }
                alpha[size_t(y) * w + x] = sum / (2 * radius + 1);
            }
    }
    const Colour& haloColour = font->font.haloColour;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + data.Stride * y);
        for (int x = 0; x < w; ++x) {
            // Strengthen the blurred coverage so the halo reads as a glow, then apply its opacity.
            int a = std::min(255, alpha[size_t(y) * w + x] * 5 / 2) * haloColour.opacity / 255;
            // The halo colour is premultiplied by the final alpha, as the picture's format needs.
            uint32_t r = uint32_t(haloColour.red * a / 255), g = uint32_t(haloColour.green * a / 255),
                     b = uint32_t(haloColour.blue * a / 255);
            // Every pixel, the white letters included, is replaced by the halo; the letters are
            // drawn again next.
            row[x] = (uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // The pixels must be unlocked before a Graphics draws on the bitmap again.
    mask->UnlockBits(&data);
    {
        Graphics g(mask.get());
        g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
        // The letters go over the halo in their own colour with grid fitting, as labels without a
        // halo are drawn.
        DrawTextIn(g, text, font->font, label.Setting(LabelExProperty::TextColour)->colour, box, alignment, wrap);
    }
    return mask;
}

// ---- the materials of each class ------------------------------------------------------------------------

struct PaintContext {
    // The window whose hover and pressed controls decide each material's state.
    WindowInstance& instance;
    // Draws straight into the back buffer, clipped to the area being repainted.
    Graphics& g;
};

bool IsHover(const PaintContext& c, const Control* control)
{
    return c.instance.hover == control;
}

bool IsPressed(const PaintContext& c, const Control* control)
{
    // A control counts as pressed only while the pointer is also over it.
    return c.instance.pressed == control && c.instance.hover == control;
}

void PaintPicture(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    REAL radius = REAL(control.Number(PictureExProperty::CornerRadius));
    const Colour& fill = control.Setting(PictureExProperty::FillColour)->colour;
    const Text& picture = control.Setting(PictureExProperty::Picture)->text;
    // The black-frame material fills the box square, with no rounding, and opaque even when
    // FillColour has zero opacity; the colour itself is kept.
    if (picture == "黑色边框") {
        Colour black = fill;
        if (black.opacity == 0) black.opacity = 255;
        SolidBrush brush(ToColor(black));
        c.g.FillRectangle(&brush, box);
    } else if (fill.opacity) {
        SolidBrush brush(ToColor(fill));
        FillRound(c.g, brush, box, radius);
    }
    if (picture == "zuo5") {
        int w = r.right - r.left, h = r.bottom - r.top;
        // The logo is drawn once, and its scaled copy is kept until the box's size changes, so
        // repaints only copy pixels.
        if (!g_paint->logo) g_paint->logo = MakeLogo();
        Bitmap* boxPicture = g_paint->logoBox.get();
        if (!boxPicture || int(boxPicture->GetWidth()) != w || int(boxPicture->GetHeight()) != h) {
            g_paint->logoBox = ScalePicture(*g_paint->logo, w, h);
            boxPicture = g_paint->logoBox.get();
        }
        // A box of zero size gives no scaled copy, and only the border is drawn.
        if (boxPicture) DrawAtOwnSize(c.g, boxPicture, r.left, r.top);
    }
    // The border goes on last, over the fill and the logo, and is skipped when transparent.
    StrokeRound(c.g, ToColor(control.Setting(PictureExProperty::BorderColour)->colour), box, radius);
}

void PaintFrame(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    SolidBrush panel(ToColor(control.Setting(ShapeframeExProperty::PanelColour)->colour));
    // Frames have a fixed radius of 6 and a fixed faint white border, whatever their settings.
    FillRound(c.g, panel, box, 6);
    StrokeRound(c.g, Color(44, 255, 255, 255), box, 6);
}

void PaintLabel(PaintContext& c, Control& control, const RECT& r)
{
    // The background is filled only when its opacity is non-zero.
    const Colour& background = control.Setting(LabelExProperty::Background)->colour;
    if (background.opacity) {
        SolidBrush brush(ToColor(background));
        c.g.FillRectangle(&brush, ToRectF(r));
    }
    const SettingValue* font = control.Setting(LabelExProperty::Font);
    if (font->font.halo) {
        // The cached halo picture is remade when missing or when the label's size no longer
        // matches the size it was made for.
        if (!control.cache || control.cacheWidth != control.width || control.cacheHeight != control.height) {
            control.cache.reset(MakeHaloText(control).release());
            control.cacheWidth = control.width;
            control.cacheHeight = control.height;
        }
        // Offset by kHaloMargin because the picture extends that far on every side; a failed build
        // draws nothing.
        if (control.cache) DrawAtOwnSize(c.g, control.cache.get(), r.left - kHaloMargin, r.top - kHaloMargin);
        return;
    }
    DrawTextIn(c.g, control.Setting(LabelExProperty::Text)->text, font->font,
               control.Setting(LabelExProperty::TextColour)->colour, ToRectF(r), control.Number(LabelExProperty::Alignment),
               control.Number(LabelExProperty::Wrapping) != 0);
}

// Folder glyph centred on (cx, cy); its front face reaches 2 px past the back's right edge.
void PaintFolderGlyph(Graphics& g, REAL cx, REAL cy)
{
    // A folder 22 x 16: the tab and back, then the front leaning forward.
    GraphicsPath back;
    back.AddLine(cx - 11, cy - 8, cx - 4, cy - 8);
    back.AddLine(cx - 4, cy - 8, cx - 2, cy - 6);
    back.AddLine(cx - 2, cy - 6, cx + 11, cy - 6);
    back.AddLine(cx + 11, cy - 6, cx + 11, cy + 8);
    back.AddLine(cx + 11, cy + 8, cx - 11, cy + 8);
    back.CloseFigure();
    SolidBrush backBrush(Color(255, 226, 160, 34));
    g.FillPath(&backBrush, &back);
    PointF front[] = {PointF(cx - 11, cy + 8), PointF(cx - 8, cy - 2), PointF(cx + 13, cy - 2),
                      PointF(cx + 11, cy + 8)};
    LinearGradientBrush frontBrush(PointF(cx, cy - 2), PointF(cx, cy + 8), Color(255, 255, 222, 110),
                                   Color(255, 250, 196, 60));
    g.FillPolygon(&frontBrush, front, 4);
}

void PaintButton(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    bool hover = IsHover(c, &control), pressed = IsPressed(c, &control);
    const Text& material = control.Setting(ButtonExProperty::Material)->text;
    // Any material other than the folder one, known or not, gets the blue gradient.
    if (material == "文件夹按钮") {
        SolidBrush back(Color(BYTE(pressed ? 150 : hover ? 110 : 72), 0, 0, 0));
        FillRound(c.g, back, box, 4);
        StrokeRound(c.g, Color(BYTE(hover ? 90 : 50), 255, 255, 255), box, 4);
        PaintFolderGlyph(c.g, box.X + box.Width / 2, box.Y + box.Height / 2 + (pressed ? 1 : 0));
    } else {
        Color top(240, 0, 192, 236), bottom(240, 0, 150, 214);
        if (pressed) {
            top = Color(240, 0, 130, 196);
            bottom = Color(240, 0, 112, 178);
        } else if (hover) {
            top = Color(245, 48, 212, 248);
            bottom = Color(245, 0, 170, 230);
        }
        // A sixth of the height, at least 4 and at most half the height; a height of 30 gives 5.
        REAL radius = std::min(box.Height / 2, std::max(REAL(4), box.Height / 6));
        LinearGradientBrush fill(PointF(0, box.Y), PointF(0, box.Y + box.Height), top, bottom);
        FillRound(c.g, fill, box, radius);
        StrokeRound(c.g, Color(70, 255, 255, 255), box, radius);
    }
    RectF textBox = box;
    if (pressed) textBox.Y += 1;
    // Alignment 4 centres the caption both ways; it never wraps.
    DrawTextIn(c.g, control.Setting(ButtonExProperty::Text)->text, control.Setting(ButtonExProperty::Font)->font,
               control.Setting(ButtonExProperty::TextColour)->colour, textBox, 4, false);
}

void PaintSuperbutton(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    bool hover = IsHover(c, &control), pressed = IsPressed(c, &control);
    // Pressed wins over hover, and either over the resting colour.
    int colourSetting = pressed ? SuperbuttonExProperty::PressedColour
                        : hover ? SuperbuttonExProperty::HoverColour
                                : SuperbuttonExProperty::Colour;
    SolidBrush fill(ToColor(control.Setting(colourSetting)->colour));
    REAL radius = REAL(control.Number(SuperbuttonExProperty::CornerRadius));
    FillRound(c.g, fill, box, radius);
    StrokeRound(c.g, ToColor(control.Setting(SuperbuttonExProperty::BorderColour)->colour), box, radius);
    RectF textBox = box;
    if (pressed) textBox.Y += 1;
    // The caption shifts down 1 px while pressed, like the button's.
    DrawTextIn(c.g, control.Setting(SuperbuttonExProperty::Text)->text,
               control.Setting(SuperbuttonExProperty::Font)->font,
               control.Setting(SuperbuttonExProperty::TextColour)->colour, textBox,
               control.Number(SuperbuttonExProperty::Alignment), false);
}

void PaintChoicebox(PaintContext& c, Control& control, const RECT& r)
{
    const REAL sw = 43, sh = 18;
    bool checked = control.Number(ChoiceboxExProperty::Checked) != 0;
    bool hover = IsHover(c, &control);
    // A fixed 43 x 18 switch at the left edge, centred vertically.
    RectF sw_box(REAL(r.left), REAL(r.top) + (REAL(r.bottom - r.top) - sh) / 2, sw, sh);
    Color fill = checked ? Color(240, 40, 192, 90) : Color(160, 0, 0, 0);
    if (hover) fill = Shade(fill, 18);
    SolidBrush brush(fill);
    FillRound(c.g, brush, sw_box, sh / 2);
    StrokeRound(c.g, Color(BYTE(checked ? 110 : 80), 255, 255, 255), sw_box, sh / 2);
    const REAL knob = 14;
    // The knob sits 2 px inside the pill, at the right end when checked.
    REAL knobX = checked ? sw_box.X + sw - 2 - knob : sw_box.X + 2;
    SolidBrush knobBrush(Color(250, 255, 255, 255));
    c.g.FillEllipse(&knobBrush, knobX, sw_box.Y + 2, knob, knob);
    FontSpec sign = control.Setting(ChoiceboxExProperty::Font)->font;
    sign.size = 11;
    sign.style = kFontBold;
    // The sign sits on the side away from the knob, in a box 24 px wide.
    RectF signBox = checked ? RectF(sw_box.X + 3, sw_box.Y, sw - knob - 5, sh)
                            : RectF(sw_box.X + knob + 2, sw_box.Y, sw - knob - 5, sh);
    Colour white;
    white.red = white.green = white.blue = 255;
    white.opacity = 254;
    DrawTextIn(c.g, checked ? "开" : "关", sign, white, signBox, 4, false);
    REAL captionLeft = sw_box.X + sw + REAL(std::max(0, control.Number(ChoiceboxExProperty::Gap)));
    // The caption may run kCaptionOverflow past the right edge, matching PaintExtent; the width
    // never goes below 0.
    RectF caption(captionLeft, REAL(r.top), std::max(REAL(0), REAL(r.right + kCaptionOverflow) - captionLeft),
                  REAL(r.bottom - r.top));
    DrawTextIn(c.g, control.Setting(ChoiceboxExProperty::Text)->text, control.Setting(ChoiceboxExProperty::Font)->font,
               control.Setting(ChoiceboxExProperty::TextColour)->colour, caption, 1, false);
}

double Fraction(const Control& control)
{
    double low = control.Number(ProgressbarExProperty::Minimum), high = control.Number(ProgressbarExProperty::Maximum);
    // An empty or inverted range gives 0 rather than dividing by zero or a negative span.
    if (high <= low) return 0;
    double position = std::min(std::max(double(control.Number(ProgressbarExProperty::Position)), low), high);
    return (position - low) / (high - low);
}

void PaintSlider(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    REAL thickness = REAL(std::max(1, control.Number(SliderbarExProperty::TrackThickness)));
    REAL knob = REAL(std::max(0, control.Number(SliderbarExProperty::KnobSize)));
    RectF track(box.X, box.Y + (box.Height - thickness) / 2, box.Width, thickness);
    REAL radius = control.Number(SliderbarExProperty::RoundEnds) ? thickness / 2 : 0;
    SolidBrush trackBrush(ToColor(control.Setting(SliderbarExProperty::TrackColour)->colour));
    FillRound(c.g, trackBrush, track, radius);
    REAL centre = box.X + REAL(Fraction(control)) * box.Width;
    // Clamped so the knob stays wholly inside the box: with width 200 and knob 16 the centre stays
    // between 8 and 192.
    centre = std::min(std::max(centre, box.X + knob / 2), box.X + box.Width - knob / 2);
    if (control.Number(SliderbarExProperty::ShowFill)) {
        // The fill stops at the knob's centre.
        RectF filled(track.X, track.Y, std::max(REAL(0), centre - track.X), track.Height);
        SolidBrush fillBrush(ToColor(control.Setting(SliderbarExProperty::FillColour)->colour));
        if (filled.Width > 0) FillRound(c.g, fillBrush, filled, radius);
    }
    if (knob > 0) {
        RectF knobBox(centre - knob / 2, box.Y + (box.Height - knob) / 2, knob, knob);
        SolidBrush knobBrush(ToColor(control.Setting(SliderbarExProperty::KnobColour)->colour));
        c.g.FillEllipse(&knobBrush, knobBox);
        Pen ring(Color(200, 255, 255, 255), 2);
        c.g.DrawEllipse(&ring, RectF(knobBox.X + 1, knobBox.Y + 1, knobBox.Width - 2, knobBox.Height - 2));
        SolidBrush dot(Color(235, 255, 255, 255));
        c.g.FillEllipse(&dot, RectF(centre - 3, knobBox.Y + knob / 2 - 3, 6, 6));
    }
}

void PaintProgress(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    SolidBrush track(ToColor(control.Setting(ProgressbarExProperty::TrackColour)->colour));
    FillRound(c.g, track, box, 5);
    REAL width = REAL(Fraction(control)) * box.Width;
    if (width >= 1) {
        RectF filled(box.X, box.Y, width, box.Height);
        LinearGradientBrush fill(PointF(box.X, 0), PointF(box.X + box.Width, 0), Color(235, 0, 200, 255),
                                 Color(235, 0, 128, 254));
        // Filling the whole rounded box under this clip keeps the left corners round and cuts the
        // leading edge straight.
        c.g.SetClip(filled, CombineModeIntersect);
        FillRound(c.g, fill, box, 5);
        SolidBrush shine(Color(40, 255, 255, 255));
        c.g.FillRectangle(&shine, RectF(box.X, box.Y, width, box.Height / 2));
        c.g.ResetClip();
    }
    StrokeRound(c.g, Color(40, 255, 255, 255), box, 5);
}

void PaintEditBox(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    SolidBrush fill(ToColor(control.Setting(EditboxExProperty::BoxColour)->colour));
    FillRound(c.g, fill, box, 3);
    StrokeRound(c.g, ToColor(control.Setting(EditboxExProperty::BorderColour)->colour), box, 3);
    // No strip area, or no native edit, means no scroll strip.
    RECT strip = ScrollStripRect(&control);
    if (IsRectEmpty(&strip) || !control.edit) return;
    int lines = static_cast<int>(SendMessageW(control.edit, EM_GETLINECOUNT, 0, 0));
    RECT client;
    GetClientRect(control.edit, &client);
    // Visible lines are the edit's client height over the line height, both at least 1, so neither
    // a zero line height nor an empty client divides by zero.
    int visible = std::max(1, static_cast<int>(client.bottom) / std::max(1, control.editLineHeight));
    // The strip is drawn only when the text has more lines than fit; this also keeps range below
    // above zero.
    if (lines <= visible) return;
    int first = static_cast<int>(SendMessageW(control.edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    RectF track = ToRectF(strip);
    SolidBrush trackBrush(Color(30, 255, 255, 255));
    FillRound(c.g, trackBrush, track, track.Width / 2);
    // The thumb is as tall as the visible share of the lines, at least 16 px and at most the
    // track. Example: track 100, 5 visible of 20 lines gives 25.
    REAL thumbHeight = std::min(track.Height, std::max(REAL(16), track.Height * visible / lines));
    int range = lines - visible;
    REAL top = track.Y + (track.Height - thumbHeight) * std::min(first, range) / range;
    // The thumb brightens while the pointer is over the box or the thumb is being dragged.
    bool active = c.instance.hover == &control || control.scrollDragging;
    SolidBrush thumb(Color(BYTE(active ? 170 : 120), 255, 255, 255));
    FillRound(c.g, thumb, RectF(track.X, top, track.Width, thumbHeight), track.Width / 2);
}

void PaintControl(PaintContext& c, Control& control)
{
    // Controls of other classes draw nothing here; the skin is laid down by PaintBase.
    RECT r = ControlRect(&control);
    switch (control.kind) {
    case ControlClass::PictureEx: PaintPicture(c, control, r); break;
    case ControlClass::ShapeframeEx: PaintFrame(c, control, r); break;
    case ControlClass::LabelEx: PaintLabel(c, control, r); break;
    case ControlClass::ButtonEx: PaintButton(c, control, r); break;
    case ControlClass::SuperbuttonEx: PaintSuperbutton(c, control, r); break;
    case ControlClass::ChoiceboxEx: PaintChoicebox(c, control, r); break;
    case ControlClass::SliderbarEx: PaintSlider(c, control, r); break;
    case ControlClass::ProgressbarEx: PaintProgress(c, control, r); break;
    case ControlClass::EditboxEx: PaintEditBox(c, control, r); break;
    default: break;  // the skin is the face itself (see RenderRect); the ZIP object is never drawn
    }
}

bool Touches(const Control& control, const RECT& area)
{
    // PaintExtent is used so a halo or overflowing caption reaching into the area is repainted.
    RECT r = PaintExtent(control);
    RECT overlap;
    return IntersectRect(&overlap, &r, &area) != FALSE;
}

void PaintTree(PaintContext& c, const std::vector<Control*>& list, const RECT& area)
{
    // Depth first, a parent before its children, so children draw over their frames and later
    // siblings over earlier ones.
    for (Control* control : list) {
        if (!control->OwnVisible()) continue;  // a hidden frame hides its children with it
        if (Touches(*control, area)) PaintControl(c, *control);
        // Children are visited even when their parent misses the area, as each child's extent is
        // tested on its own.
        PaintTree(c, control->children, area);
    }
}

Control* SkinOf(const WindowInstance& instance)
{
    // The first visible WindowEx control in the window's list is the skin; null when there is
    // none.
    for (const std::unique_ptr<Control>& control : instance.controls)
        if (control->kind == ControlClass::WindowEx && control->OwnVisible()) return control.get();
    return nullptr;
}

// The face's base: the window's background colour, then the skin picture, copied straight into the buffer.
void PaintBase(WindowInstance& instance, const RECT& area)
{
    const Colour& background = instance.settings[OwnSettingIndex(WindowProperty::Background)].colour;
    // Packed as 0xAARRGGBB, which in memory is the blue, green, red, alpha byte order of a 32-bit
    // DIB, and forced opaque.
    uint32_t base = 0xFF000000u | (uint32_t(background.red) << 16) | (uint32_t(background.green) << 8) |
                    background.blue;
    auto* bits = static_cast<uint32_t*>(instance.bufferBits);
    Control* skin = SkinOf(instance);
    Bitmap* picture = skin ? skin->cache.get() : nullptr;
    BitmapData data = {};
    bool locked = false;
    // The skin is used only when its picture is exactly the buffer's size; otherwise the flat
    // background colour fills the area.
    if (picture && int(picture->GetWidth()) == instance.bufferWidth &&
        int(picture->GetHeight()) == instance.bufferHeight) {
        Rect all(0, 0, instance.bufferWidth, instance.bufferHeight);
        locked = picture->LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data) == Ok;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        // A 32-bit DIB row is width * 4 bytes with no padding, so rows are indexed by width alone.
        uint32_t* row = bits + size_t(y) * instance.bufferWidth;
        if (locked) {
            auto* src = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + data.Stride * y);
            // The alpha is forced to 255 so the base is opaque under the translucent materials.
            for (int x = area.left; x < area.right; ++x) row[x] = src[x] | 0xFF000000u;
        } else {
            for (int x = area.left; x < area.right; ++x) row[x] = base;
        }
    }
    // Unlocked only when the lock succeeded.
    if (locked) picture->UnlockBits(&data);
}

void RenderRect(WindowInstance& instance, RECT area)
{
    RECT all = {0, 0, instance.bufferWidth, instance.bufferHeight};
    // The area is first cut to the buffer; an area wholly outside it does nothing.
    if (!IntersectRect(&area, &area, &all)) return;
    // The base is written into the DIB's bits before GDI+ wraps them, so the controls draw over
    // it.
    PaintBase(instance, area);
    // This Bitmap draws straight into the DIB section's memory with a stride of width * 4, so
    // there is no copy back.
    Bitmap surface(instance.bufferWidth, instance.bufferHeight, instance.bufferWidth * 4, PixelFormat32bppPARGB,
                   static_cast<BYTE*>(instance.bufferBits));
    Graphics g(&surface);
    // The clip keeps every control, even one only partly inside the area, from changing pixels
    // outside it.
    g.SetClip(Rect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
    g.SetInterpolationMode(InterpolationModeHighQualityBilinear);
    PaintContext context{instance, g};
    PaintTree(context, instance.roots, area);
    // A synchronous flush ensures all drawing has landed in the bits before the wrapper goes away
    // and BitBlt reads them.
    g.Flush(FlushIntentionSync);
}

RECT EditChildRect(const WindowInstance& instance, const Control& control)
{
    RECT r;
    GetWindowRect(control.edit, &r);
    // Two points map the edit's screen rectangle into the parent's client pixels.
    MapWindowPoints(nullptr, instance.hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void FreeBackBuffer(WindowInstance& instance)
{
    if (instance.bufferDc) {
        // The DC's original bitmap is put back before the DC is deleted, so the DIB is no longer
        // selected when it is deleted.
        SelectObject(instance.bufferDc, instance.bufferOld);
        DeleteDC(instance.bufferDc);
    }
    if (instance.bufferBitmap) DeleteObject(instance.bufferBitmap);
    instance.bufferDc = nullptr;
    instance.bufferBitmap = nullptr;
    instance.bufferOld = nullptr;
    instance.bufferBits = nullptr;
    // With every field cleared, a second call does nothing, and EnsureBackBuffer sees that there
    // is no buffer.
    instance.bufferWidth = instance.bufferHeight = 0;
}

}  // namespace

void BitmapDeleter::operator()(Gdiplus::Bitmap* bitmap) const
{
    // Defined here, where the Bitmap type is complete.
    delete bitmap;
}

bool StartGraphics()
{
    // A second call is a no-op while the caches exist.
    if (g_paint) return true;
    GdiplusStartupInput input;
    // The token is kept in State for the shutdown call.
    if (GdiplusStartup(&State().gdiplusToken, &input, nullptr) != Ok) return false;
    g_paint = new PaintResources;
    return true;
}

void StopGraphics()
{
    if (!g_paint) return;
    // The cached fonts, families and logos are deleted before GDI+ stops.
    delete g_paint;
    g_paint = nullptr;
    GdiplusShutdown(State().gdiplusToken);
    State().gdiplusToken = 0;
}

bool IsKnownMaterial(ControlClass kind, const Text& material)
{
    struct Entry {
        ControlClass kind;
        const char* name;
    };
    // Linear lookup by class and exact name; PictureEx and ButtonEx know two materials each, and a
    // class with no entry knows none.
    static const Entry kMaterials[] = {
        {ControlClass::WindowEx, "窗口皮肤"},
        {ControlClass::PictureEx, "黑色边框"},
        {ControlClass::PictureEx, "zuo5"},
        {ControlClass::ShapeframeEx, "默认颜色外形框"},
        {ControlClass::ButtonEx, "默认颜色按钮.ex"},
        {ControlClass::ButtonEx, "文件夹按钮"},
        {ControlClass::SuperbuttonEx, "半透明超级按钮"},
        {ControlClass::ChoiceboxEx, "半透明选择框"},
        {ControlClass::SliderbarEx, "半透明滑块条"},
        {ControlClass::ProgressbarEx, "默认颜色进度条"},
        {ControlClass::EditboxEx, "半透明编辑框"},
    };
    for (const Entry& entry : kMaterials)
        if (entry.kind == kind && material == entry.name) return true;
    return false;
}

void Invalidate(WindowInstance& instance, const RECT& rect)
{
    RECT all = {0, 0, instance.bufferWidth, instance.bufferHeight};
    RECT r;
    // Cut to the buffer first; before a buffer exists its size is 0, so nothing is recorded.
    if (!IntersectRect(&r, &rect, &all)) return;
    // The dirty area grows to the bounding rectangle of all invalidations until RenderDirty clears
    // it.
    UnionRect(&instance.dirty, &instance.dirty, &r);
    // FALSE skips background erasing, since the back buffer repaints every pixel of the area.
    if (instance.hwnd) InvalidateRect(instance.hwnd, &r, FALSE);
}

void InvalidateControl(WindowInstance& instance, Control* control)
{
    // The skin covers the whole face, so everything is repainted.
    if (control->kind == ControlClass::WindowEx) {  // the skin is the whole face
        InvalidateAll(instance);
        return;
    }
    Invalidate(instance, PaintExtent(*control));
    // Children are invalidated on their own extents, which may reach beyond their parent's.
    for (Control* child : control->children) InvalidateControl(instance, child);
}

void InvalidateAll(WindowInstance& instance)
{
    RECT all = {0, 0, instance.bufferWidth, instance.bufferHeight};
    Invalidate(instance, all);
}

bool EnsureBackBuffer(WindowInstance& instance)
{
    RECT client;
    GetClientRect(instance.hwnd, &client);
    // A zero-size client, such as a minimised window, still gets a 1 x 1 buffer.
    int width = std::max(1, static_cast<int>(client.right)), height = std::max(1, static_cast<int>(client.bottom));
    // An existing buffer of the same size is kept.
    if (instance.bufferDc && width == instance.bufferWidth && height == instance.bufferHeight) return true;
    FreeBackBuffer(instance);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, which the indexing in PaintBase relies on.
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    instance.bufferBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &instance.bufferBits, nullptr, 0);
    instance.bufferDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // Any failure frees whatever part was made, leaving no buffer.
    if (!instance.bufferBitmap || !instance.bufferDc || !instance.bufferBits) {
        FreeBackBuffer(instance);
        return false;
    }
    instance.bufferOld = SelectObject(instance.bufferDc, instance.bufferBitmap);
    instance.bufferWidth = width;
    instance.bufferHeight = height;
    // A skin cached for another size is scaled again from its picture bytes.
    for (const std::unique_ptr<Control>& control : instance.controls) {
        // Each skin's picture is scaled again from its SkinImage bytes to the new buffer size,
        // since PaintBase uses it only at exactly that size.
        if (control->kind != ControlClass::WindowEx || !control->cache) continue;
        if (int(control->cache->GetWidth()) == width && int(control->cache->GetHeight()) == height) continue;
        const Text& bytes = control->Setting(WindowExProperty::SkinImage)->text;
        SetSkinImage(instance, *control, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    // The new buffer's contents are undefined, so any old dirty area is dropped and the whole face
    // is marked for painting.
    instance.dirty = {0, 0, 0, 0};
    InvalidateAll(instance);
    return true;
}

void RenderDirty(WindowInstance& instance)
{
    // Nothing happens when nothing is dirty or there is no buffer.
    if (IsRectEmpty(&instance.dirty) || !instance.bufferBits) return;
    RECT area = instance.dirty;
    // The dirty area is cleared before rendering, so invalidations made during rendering wait for
    // the next call.
    instance.dirty = {0, 0, 0, 0};
    RenderRect(instance, area);
    // Edit boxes whose background changed take a new brush and draw again.
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (!control->edit) continue;
        RECT child = EditChildRect(instance, *control), overlap;
        if (!IntersectRect(&overlap, &child, &area)) continue;
        control->editBrushStale = true;
        if (IsWindowVisible(control->edit)) InvalidateRect(control->edit, nullptr, TRUE);
    }
}

void PaintWindow(WindowInstance& instance, HDC dc, const RECT& area)
{
    // Without a buffer nothing is drawn; otherwise pending areas are rendered, then the requested
    // area is copied to the window.
    if (!EnsureBackBuffer(instance)) return;
    RenderDirty(instance);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, instance.bufferDc, area.left,
           area.top, SRCCOPY);
}

HBRUSH EditBackgroundBrush(WindowInstance& instance, Control& edit)
{
    // The stock black brush stands in when there is no buffer.
    if (!EnsureBackBuffer(instance)) return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Pending areas are rendered first, so the copy below shows the current face.
    RenderDirty(instance);
    // A cached brush is reused until a render over the edit marks it stale.
    if (edit.editBrush && !edit.editBrushStale) return edit.editBrush;
    RECT r = EditChildRect(instance, edit);
    int w = std::max(1, static_cast<int>(r.right - r.left)), h = std::max(1, static_cast<int>(r.bottom - r.top));
    HDC dc = CreateCompatibleDC(instance.bufferDc);
    HBITMAP bitmap = CreateCompatibleBitmap(instance.bufferDc, w, h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The buffer's pixels under the edit are copied into a bitmap, which becomes a pattern brush
    // so the edit's background matches the face behind it.
    BitBlt(dc, 0, 0, w, h, instance.bufferDc, r.left, r.top, SRCCOPY);
    // The bitmap is deselected and its DC deleted before it is used for the brush.
    SelectObject(dc, old);
    DeleteDC(dc);
    if (edit.editBrush) DeleteObject(edit.editBrush);
    edit.editBrush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    edit.editBrushStale = false;
    return edit.editBrush ? edit.editBrush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

bool SetSkinImage(WindowInstance& instance, Control& skin, const unsigned char* bytes, size_t size)
{
    // The old picture is dropped and the whole face invalidated before any check, so on any
    // failure the flat background colour shows.
    skin.cache.reset();
    InvalidateAll(instance);
    // The size must fit the UINT that SHCreateMemStream takes.
    if (!bytes || size == 0 || size > 0x7FFFFFFF) return false;
    IStream* stream = SHCreateMemStream(bytes, static_cast<UINT>(size));
    if (!stream) return false;
    std::unique_ptr<Bitmap> picture(Bitmap::FromStream(stream));
    stream->Release();
    if (!picture || picture->GetLastStatus() != Ok) return false;
    // Scaled to the buffer's current size, the only size PaintBase accepts.
    skin.cache.reset(ScalePicture(*picture, instance.bufferWidth, instance.bufferHeight).release());
    return skin.cache != nullptr;
}

void DropTextCache(Control& control)
{
    // Only labels cache a picture of their text; a skin's picture is left alone.
    if (control.kind == ControlClass::LabelEx) control.cache.reset();
}

std::wstring ResolvedFaceName(const Text& face)
{
    // Before StartGraphics the face is returned unchanged, as no family can be looked up.
    if (!g_paint) return ToWide(face);
    WCHAR name[LF_FACESIZE] = {};
    FamilyFor(face)->GetFamilyName(name);
    return name;
}

HFONT CreateEditFont(const FontSpec& spec)
{
    std::wstring face = ResolvedFaceName(spec.face);
    // The negative height asks for a character height of spec.size pixels, and the resolved face
    // is used, so a native edit shows the same installed family as the GDI+ texts.
    return CreateFontW(-spec.size, 0, 0, 0, (spec.style & kFontBold) ? FW_BOLD : FW_NORMAL,
                       (spec.style & kFontItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

void ReleaseInstanceResources(WindowInstance& instance)
{
    // Each control's brush and font are deleted and their handles cleared; the edit handle is only
    // forgotten here, and picture caches are dropped.
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (control->editBrush) DeleteObject(control->editBrush);
        if (control->editFont) DeleteObject(control->editFont);
        control->editBrush = nullptr;
        control->editFont = nullptr;
        control->edit = nullptr;
        control->cache.reset();
    }
    // The back buffer goes last, after every control's resources.
    FreeBackBuffer(instance);
}

}  // namespace kit
