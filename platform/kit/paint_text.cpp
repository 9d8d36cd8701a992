// Texts: fonts with a fallback to an installed CJK face, drawing a text in a box, and a label's text with its
// halo.
#include <algorithm>
#include <map>

#include "platform/kit/paint_tools.h"

namespace kit {

namespace {

using namespace Gdiplus;

struct TextResources {
    std::map<Text, std::unique_ptr<FontFamily>> families;  // by the face the definition names
    struct CachedFont {
        std::unique_ptr<Font> font;
        bool doubleStrike = false;
    };
    std::map<std::pair<std::wstring, int>, CachedFont> fonts;  // (family, size * 4 + style)
};

TextResources* g_text = nullptr;  // while graphics are started

FontFamily* FamilyFor(const Text& face)
{
    auto found = g_text->families.find(face);
    if (found != g_text->families.end()) return found->second.get();
    // The named face first; when it is not installed (as under Wine), a CJK face so Chinese never draws as
    // boxes, then whatever the system has.
    std::vector<std::wstring> candidates = {ToWide(face),          L"Microsoft YaHei", L"WenQuanYi Micro Hei",
                                            L"WenQuanYi Zen Hei",  L"SimSun",          L"NSimSun",
                                            L"Noto Sans CJK SC",   L"Droid Sans Fallback"};
    std::unique_ptr<FontFamily> family;
    for (const std::wstring& name : candidates) {
        if (name.empty()) continue;
        auto candidate = std::make_unique<FontFamily>(name.c_str());
        if (candidate->GetLastStatus() == Ok && candidate->IsAvailable()) {
            family = std::move(candidate);
            break;
        }
    }
    if (!family) {
        InstalledFontCollection installed;
        int count = installed.GetFamilyCount();
        if (count > 0) {
            std::vector<FontFamily> all(static_cast<size_t>(count));
            int got = 0;
            installed.GetFamilies(count, all.data(), &got);
            if (got > 0) family.reset(all[0].Clone());
        }
    }
    if (!family) family.reset(FontFamily::GenericSansSerif()->Clone());
    FontFamily* result = family.get();
    g_text->families[face] = std::move(family);
    return result;
}

// A font of the definition's face, size and style. A face that has no bold of its own gets a synthetic one
// whose letters are wider than the regular ones (WenQuanYi under Wine: 15 px instead of 12 for a Chinese
// character of 12 px), so texts laid out for the named face would wrap or be cut; such a bold is drawn as
// the regular font struck twice, a pixel apart, which keeps the regular widths.
struct FontChoice {
    Font* font = nullptr;
    bool doubleStrike = false;
};

REAL AdvanceOf(Font& font)
{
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
    StartClock clock(&KitStartFigures::fonts);
    FontFamily* family = FamilyFor(spec.face);
    WCHAR name[LF_FACESIZE] = {};
    family->GetFamilyName(name);
    int style = spec.style & (kFontBold | kFontItalic);
    auto key = std::make_pair(std::wstring(name), spec.size * 4 + style);
    auto& cache = g_text->fonts;
    auto found = cache.find(key);
    if (found == cache.end()) {
        TextResources::CachedFont entry;
        entry.font = MakeFont(family, spec.size, style);
        if (style & kFontBold) {
            std::unique_ptr<Font> regular = MakeFont(family, spec.size, style & kFontItalic);
            if (AdvanceOf(*entry.font) > AdvanceOf(*regular) + 1) {
                entry.font = std::move(regular);
                entry.doubleStrike = true;
            }
        }
        found = cache.emplace(key, std::move(entry)).first;
    }
    return {found->second.font.get(), found->second.doubleStrike};
}

void MakeFormat(StringFormat& format, int alignment, bool wrap)
{
    static const StringAlignment kAlign[3] = {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar};
    alignment = std::min(std::max(alignment, 0), 8);
    format.SetAlignment(kAlign[alignment / 3]);
    format.SetLineAlignment(kAlign[alignment % 3]);
    INT flags = 0;
    if (!wrap) flags |= StringFormatFlagsNoWrap;
    format.SetFormatFlags(flags);
    format.SetTrimming(StringTrimmingNone);
}

// The letters' coverage: the alpha of each pixel of the white text.
std::vector<int> CoverageOf(const BitmapData& data, int w, int h)
{
    std::vector<int> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + data.Stride * y);
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = int(row[x] >> 24);
    }
    return alpha;
}

// Three passes of a box filter, across then down, approach a Gaussian.
void Blur(std::vector<int>& alpha, int w, int h)
{
    std::vector<int> scratch(alpha.size());
    const int radius = 2;
    for (int pass = 0; pass < 3; ++pass) {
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
}

// The halo's pixels from the blurred coverage: strengthened so the halo reads as a glow, then its colour
// at its opacity, premultiplied.
void TintHalo(BitmapData& data, const std::vector<int>& alpha, int w, int h, const Colour& haloColour)
{
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + data.Stride * y);
        for (int x = 0; x < w; ++x) {
            int a = std::min(255, alpha[size_t(y) * w + x] * 5 / 2) * haloColour.opacity / 255;
            uint32_t r = uint32_t(haloColour.red * a / 255), g = uint32_t(haloColour.green * a / 255),
                     b = uint32_t(haloColour.blue * a / 255);
            row[x] = (uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
        }
    }
}


}  // namespace

void StartTextResources()
{
    if (!g_text) g_text = new TextResources;
}

void ReleaseTextResources()
{
    delete g_text;
    g_text = nullptr;
}

void DrawTextIn(Graphics& g, const Text& text, const FontSpec& spec, const Colour& colour, RectF box,
                int alignment, bool wrap)
{
    if (text.empty()) return;
    std::wstring wide = ToWide(text);
    StringFormat format;
    MakeFormat(format, alignment, wrap);
    SolidBrush brush(ToColor(colour));
    FontChoice font = FontFor(spec);
    g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), font.font, box, &format, &brush);
    if (font.doubleStrike) {
        box.X += spec.size >= 20 ? 1.5f : 1.0f;
        g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), font.font, box, &format, &brush);
    }
}

// Renders a label's text with a soft halo behind it into a picture kHaloMargin larger on each side.
std::unique_ptr<Bitmap> MakeHaloText(const Control& label)
{
    int w = label.width + 2 * kHaloMargin, h = label.height + 2 * kHaloMargin;
    const SettingValue* font = label.Setting(LabelExProperty::Font);
    const Text& text = label.Setting(LabelExProperty::Text)->text;
    const REAL margin = REAL(kHaloMargin);
    RectF box(margin, margin, REAL(label.width), REAL(label.height));
    int alignment = label.Number(LabelExProperty::Alignment);
    bool wrap = label.Number(LabelExProperty::Wrapping) != 0;

    auto mask = std::make_unique<Bitmap>(w, h, PixelFormat32bppPARGB);
    {
        Graphics g(mask.get());
        g.Clear(Color(0, 0, 0, 0));
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        Colour white;
        white.red = white.green = white.blue = white.opacity = 255;
        DrawTextIn(g, text, font->font, white, box, alignment, wrap);
    }
    BitmapData data;
    Rect all(0, 0, w, h);
    if (mask->LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Ok)
        return nullptr;
    std::vector<int> alpha = CoverageOf(data, w, h);
    Blur(alpha, w, h);
    TintHalo(data, alpha, w, h, font->font.haloColour);
    mask->UnlockBits(&data);
    {
        Graphics g(mask.get());
        g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
        DrawTextIn(g, text, font->font, label.Setting(LabelExProperty::TextColour)->colour, box, alignment, wrap);
    }
    return mask;
}

std::wstring ResolvedFaceName(const Text& face)
{
    if (!g_text) return ToWide(face);
    WCHAR name[LF_FACESIZE] = {};
    FamilyFor(face)->GetFamilyName(name);
    return name;
}

HFONT CreateEditFont(const FontSpec& spec)
{
    StartClock clock(&KitStartFigures::fonts);
    std::wstring face = ResolvedFaceName(spec.face);
    return CreateFontW(-spec.size, 0, 0, 0, (spec.style & kFontBold) ? FW_BOLD : FW_NORMAL,
                       (spec.style & kFontItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

}  // namespace kit
