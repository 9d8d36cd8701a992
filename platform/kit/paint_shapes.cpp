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

namespace {

bool Holds(const RectF& outer, const RectF& inner)
{
    return inner.X >= outer.X && inner.Y >= outer.Y && inner.GetRight() <= outer.GetRight() &&
           inner.GetBottom() <= outer.GetBottom();
}

// The clip's bounds, when the clip is limited (a repaint of part of the face).
bool LimitedClip(Graphics& g, RectF& clip)
{
    return !g.IsClipEmpty() && g.GetClipBounds(&clip) == Ok && clip.Width < 1e6f && clip.Height < 1e6f;
}

}  // namespace

void FillRound(Graphics& g, const Brush& brush, RectF r, REAL radius)
{
    // Where the clip lets through only the straight part of the box, between its rounded corners, the box's
    // pixels there are those of a plain rectangle, which costs a fraction of rasterising the whole outline.
    radius = std::min(radius, std::min(r.Width, r.Height) / 2);
    RectF clip;
    if (LimitedClip(g, clip)) {
        const RectF across(r.X, r.Y + radius, r.Width, r.Height - 2 * radius);
        const RectF down(r.X + radius, r.Y, r.Width - 2 * radius, r.Height);
        if (Holds(across, clip) || Holds(down, clip)) {
            RectF visible;
            if (RectF::Intersect(visible, r, clip)) g.FillRectangle(&brush, visible);
            return;
        }
    }
    GraphicsPath path;
    AddRoundRect(path, r, radius);
    g.FillPath(&brush, &path);
}

void StrokeRound(Graphics& g, const Color& colour, RectF r, REAL radius, REAL width)
{
    if (colour.GetA() == 0) return;
    // A clip that lies wholly inside the outline lets none of it through.
    RectF clip;
    const RectF inside(r.X + width, r.Y + width, r.Width - 2 * width, r.Height - 2 * width);
    if (LimitedClip(g, clip) && Holds(inside, clip)) return;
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
