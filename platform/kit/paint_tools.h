#pragma once
// Inside the kit's painting: what the back buffer, the texts, the pictures and the materials of the control
// classes share. Only platform/kit/*.cpp that draw include this.
#include <windows.h>

#include <gdiplus.h>

#include <memory>

#include "platform/kit/kit_internal.h"

namespace kit {

// Room around a label for its halo.
constexpr int kHaloMargin = 8;
// A check box's caption may run past the box's right edge (its width was laid out for another face).
constexpr int kCaptionOverflow = 64;

// ---- shapes and colours (paint_shapes.cpp) ---------------------------------------------------------------
Gdiplus::Color ToColor(const Colour& c);
Gdiplus::RectF ToRectF(const RECT& r);
void AddRoundRect(Gdiplus::GraphicsPath& path, Gdiplus::RectF r, Gdiplus::REAL radius);
void FillRound(Gdiplus::Graphics& g, const Gdiplus::Brush& brush, Gdiplus::RectF r, Gdiplus::REAL radius);
void StrokeRound(Gdiplus::Graphics& g, const Gdiplus::Color& colour, Gdiplus::RectF r, Gdiplus::REAL radius,
                 Gdiplus::REAL width = 1);
Gdiplus::Color Shade(const Gdiplus::Color& c, int delta);

// ---- texts (paint_text.cpp) --------------------------------------------------------------------------------
void StartTextResources();
void ReleaseTextResources();
// Draws a text in a box. Alignment 0..8: horizontal near, centre, far by thirds, vertical within each.
void DrawTextIn(Gdiplus::Graphics& g, const Text& text, const FontSpec& spec, const Colour& colour,
                Gdiplus::RectF box, int alignment, bool wrap);
// A label's text with a soft halo behind it, in a picture kHaloMargin larger on each side.
std::unique_ptr<Gdiplus::Bitmap> MakeHaloText(const Control& label);

// ---- pictures and the skin (paint_pictures.cpp) -------------------------------------------------------------
std::unique_ptr<Gdiplus::Bitmap> ScalePicture(Gdiplus::Bitmap& source, int width, int height);
void DrawAtOwnSize(Gdiplus::Graphics& g, Gdiplus::Bitmap* bitmap, int x, int y);
// The face's base in the back buffer: the window's background colour, then the skin picture.
void PaintBase(WindowInstance& instance, const RECT& area);

// ---- the materials of the control classes (materials.cpp and material_*.cpp) ----------------------------------
struct PaintContext {
    WindowInstance& instance;
    Gdiplus::Graphics& g;
};
bool IsHover(const PaintContext& c, const Control* control);
bool IsPressed(const PaintContext& c, const Control* control);
// The part of the window a control may paint: its box, plus room for a halo or an overlong caption.
RECT PaintExtent(const Control& control);
void PaintControl(PaintContext& c, Control& control);

void ReleasePictureResources();  // the logo's pictures (material_picture.cpp)
void PaintPicture(PaintContext& c, Control& control, const RECT& r);
void PaintFrame(PaintContext& c, Control& control, const RECT& r);
void PaintLabel(PaintContext& c, Control& control, const RECT& r);
void PaintButton(PaintContext& c, Control& control, const RECT& r);
void PaintSuperbutton(PaintContext& c, Control& control, const RECT& r);
void PaintChoicebox(PaintContext& c, Control& control, const RECT& r);
void PaintSlider(PaintContext& c, Control& control, const RECT& r);
void PaintProgress(PaintContext& c, Control& control, const RECT& r);
void PaintEditBox(PaintContext& c, Control& control, const RECT& r);

}  // namespace kit
