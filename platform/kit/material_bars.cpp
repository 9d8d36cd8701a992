// SliderbarEx (the step indicator) and ProgressbarEx.
#include <algorithm>

#include "platform/kit/paint_tools.h"

namespace kit {

namespace {

using namespace Gdiplus;

// Maps the Position setting to a fraction of the way from Minimum to Maximum, clamping the
// position into that range first. A range with high <= low gives 0, so the division never sees a
// zero or negative span. Example: Minimum 0, Maximum 200, Position 50 gives 0.25; Position 300 is
// clamped to 200 and gives 1. PaintSlider reads its position through this too, by the same setting
// indices.
double Fraction(const Control& control)
{
    double low = control.Number(ProgressbarExProperty::Minimum);
    double high = control.Number(ProgressbarExProperty::Maximum);
    if (high <= low) return 0;
    double position = std::min(std::max(double(control.Number(ProgressbarExProperty::Position)), low), high);
    return (position - low) / (high - low);
}

}  // namespace

void PaintSlider(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    // The track is at least 1 px thick and the knob is never negative; a knob of 0 draws no knob
    // at all.
    REAL thickness = REAL(std::max(1, control.Number(SliderbarExProperty::TrackThickness)));
    REAL knob = REAL(std::max(0, control.Number(SliderbarExProperty::KnobSize)));
    // The track spans the full box width and is centred vertically in it.
    RectF track(box.X, box.Y + (box.Height - thickness) / 2, box.Width, thickness);
    REAL radius = control.Number(SliderbarExProperty::RoundEnds) ? thickness / 2 : 0;
    SolidBrush trackBrush(ToColor(control.Setting(SliderbarExProperty::TrackColour)->colour));
    FillRound(c.g, trackBrush, track, radius);
    // The knob's centre is placed along the whole box width, then clamped so the knob never pokes
    // past either end. Example: box X 0, width 200, knob 16: fraction 0 gives centre 0, clamped to
    // 8; fraction 1 gives 200, clamped to 192.
    REAL centre = box.X + REAL(Fraction(control)) * box.Width;
    centre = std::min(std::max(centre, box.X + knob / 2), box.X + box.Width - knob / 2);
    if (control.Number(SliderbarExProperty::ShowFill)) {
        // The fill runs from the track's left end to the knob's centre, so it always meets the
        // knob and never goes past it.
        RectF filled(track.X, track.Y, std::max(REAL(0), centre - track.X), track.Height);
        SolidBrush fillBrush(ToColor(control.Setting(SliderbarExProperty::FillColour)->colour));
        if (filled.Width > 0) FillRound(c.g, fillBrush, filled, radius);
    }
    if (knob > 0) {
        RectF knobBox(centre - knob / 2, box.Y + (box.Height - knob) / 2, knob, knob);
        SolidBrush knobBrush(ToColor(control.Setting(SliderbarExProperty::KnobColour)->colour));
        c.g.FillEllipse(&knobBrush, knobBox);
        // The 2 px ring is inset 1 px so its whole stroke stays inside the knob's circle.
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
    // The empty track is the whole box with corners of radius 5; the fill is drawn over it.
    FillRound(c.g, track, box, 5);
    // A fill narrower than 1 px is skipped, so a bar at or near its minimum shows only the track.
    REAL width = REAL(Fraction(control)) * box.Width;
    if (width >= 1) {
        RectF filled(box.X, box.Y, width, box.Height);
        // The gradient spans the whole box, not only the filled part, so a given pixel keeps its
        // colour as the bar grows.
        LinearGradientBrush fill(PointF(box.X, 0), PointF(box.X + box.Width, 0), Color(235, 0, 200, 255),
                                 Color(235, 0, 128, 254));
        // Limited to the filled part on top of the repaint's own clip, which comes back afterwards.
        Region repaint;
        c.g.GetClip(&repaint);
        c.g.SetClip(filled, CombineModeIntersect);
        // The whole rounded box is filled under the clip, so the left end keeps its round corners
        // while the leading edge is cut straight at the fill's width.
        FillRound(c.g, fill, box, 5);
        SolidBrush shine(Color(40, 255, 255, 255));
        // The shine covers the top half of the filled part only.
        c.g.FillRectangle(&shine, RectF(box.X, box.Y, width, box.Height / 2));
        c.g.SetClip(&repaint);
    }
    // The border goes on last so it lies over both the track and the fill.
    StrokeRound(c.g, Color(40, 255, 255, 255), box, 5);
}

}  // namespace kit
