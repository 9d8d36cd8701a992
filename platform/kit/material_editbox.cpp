// EditboxEx: the translucent box under the native edit, and the scroll strip of a multi-line box.
#include <algorithm>

#include "platform/kit/paint_tools.h"

namespace kit {

using namespace Gdiplus;

void PaintEditBox(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    SolidBrush fill(ToColor(control.Setting(EditboxExProperty::BoxColour)->colour));
    FillRound(c.g, fill, box, 3);
    StrokeRound(c.g, ToColor(control.Setting(EditboxExProperty::BorderColour)->colour), box, 3);
    ScrollStrip strip = ScrollStripOf(&control);
    if (!strip.scrollable) return;
    RectF track = ToRectF(strip.track);
    SolidBrush trackBrush(Color(30, 255, 255, 255));
    FillRound(c.g, trackBrush, track, track.Width / 2);
    bool active = c.instance.hover == &control || control.scrollDragging;
    SolidBrush thumb(Color(BYTE(active ? 170 : 120), 255, 255, 255));
    FillRound(c.g, thumb, ToRectF(strip.thumb), track.Width / 2);
}

}  // namespace kit
