// Shapes and colours shared by the materials: rounded rectangles, shading, conversions to GDI+.
#include <algorithm>

#include "platform/kit/paint_tools.h"

namespace kit {

using namespace Gdiplus;

Color ToColor(const Colour& c)
{
    return Color(c.opacity, c.red, c.green, c.blue);
}

RectF ToRectF(const RECT& r)
{
    return RectF(REAL(r.left), REAL(r.top), REAL(r.right - r.left), REAL(r.bottom - r.top));
}

void AddRoundRect(GraphicsPath& path, RectF r, REAL radius)
{
    radius = std::min(radius, std::min(r.Width, r.Height) / 2);
    if (radius <= 0.5f) {
        path.AddRectangle(r);
        return;
    }
    REAL d = radius * 2;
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

void StrokeRound(Graphics& g, const Color& colour, RectF r, REAL radius, REAL width)
{
    if (colour.GetA() == 0) return;
    Pen pen(colour, width);
    GraphicsPath path;
    RectF inner(r.X + width / 2, r.Y + width / 2, r.Width - width, r.Height - width);
    AddRoundRect(path, inner, radius);
    g.DrawPath(&pen, &path);
}

Color Shade(const Color& c, int delta)
{
    auto clamp = [](int v) { return BYTE(std::min(255, std::max(0, v))); };
    return Color(c.GetA(), clamp(c.GetR() + delta), clamp(c.GetG() + delta), clamp(c.GetB() + delta));
}

}  // namespace kit
