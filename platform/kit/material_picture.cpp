// PictureEx: the black frame lines, filled and bordered boxes, and the logo.
#include <memory>

#include "platform/kit/paint_tools.h"

namespace kit {

namespace {

using namespace Gdiplus;

// The logo, made once, and the same scaled to the box it was last drawn into; freed before GDI+ stops.
struct LogoPictures {
    std::unique_ptr<Bitmap> logo;  // 72 x 72
    std::unique_ptr<Bitmap> box;
};
LogoPictures* g_logo = nullptr;

// The logo: a 72 x 72 picture of a box on a rounded tile.
std::unique_ptr<Bitmap> MakeLogo()
{
    auto logo = std::make_unique<Bitmap>(72, 72, PixelFormat32bppPARGB);
    Graphics g(logo.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    LinearGradientBrush tile(PointF(0, 0), PointF(72, 72), Color(255, 0, 200, 255), Color(255, 20, 90, 230));
    FillRound(g, tile, RectF(2, 2, 68, 68), 16);
    StrokeRound(g, Color(110, 255, 255, 255), RectF(2, 2, 68, 68), 16, 2);
    // An open box seen from above: top face, left face, right face.
    PointF top[] = {PointF(36, 14), PointF(56, 24), PointF(36, 34), PointF(16, 24)};
    PointF left[] = {PointF(16, 24), PointF(36, 34), PointF(36, 58), PointF(16, 48)};
    PointF right[] = {PointF(36, 34), PointF(56, 24), PointF(56, 48), PointF(36, 58)};
    SolidBrush topBrush(Color(255, 255, 255, 255));
    SolidBrush leftBrush(Color(235, 225, 240, 255));
    SolidBrush rightBrush(Color(215, 190, 220, 255));
    g.FillPolygon(&leftBrush, left, 4);
    g.FillPolygon(&rightBrush, right, 4);
    g.FillPolygon(&topBrush, top, 4);
    Pen edge(Color(200, 10, 80, 190), 1.5f);
    g.DrawPolygon(&edge, left, 4);
    g.DrawPolygon(&edge, right, 4);
    g.DrawPolygon(&edge, top, 4);
    return logo;
}

}  // namespace

void ReleasePictureResources()
{
    delete g_logo;
    g_logo = nullptr;
}

void PaintPicture(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    REAL radius = REAL(control.Number(PictureExProperty::CornerRadius));
    const Colour& fill = control.Setting(PictureExProperty::FillColour)->colour;
    const Text& picture = control.Setting(PictureExProperty::Picture)->text;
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
        if (!g_logo) g_logo = new LogoPictures{MakeLogo(), nullptr};
        Bitmap* boxPicture = g_logo->box.get();
        if (!boxPicture || int(boxPicture->GetWidth()) != w || int(boxPicture->GetHeight()) != h) {
            g_logo->box = ScalePicture(*g_logo->logo, w, h);
            boxPicture = g_logo->box.get();
        }
        if (boxPicture) DrawAtOwnSize(c.g, boxPicture, r.left, r.top);
    }
    StrokeRound(c.g, ToColor(control.Setting(PictureExProperty::BorderColour)->colour), box, radius);
}

}  // namespace kit
