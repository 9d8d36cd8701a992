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
    RECT strip = ScrollStripRect(&control);
    if (IsRectEmpty(&strip) || !control.edit) return;
    int lines = static_cast<int>(SendMessageW(control.edit, EM_GETLINECOUNT, 0, 0));
    RECT client;
    GetClientRect(control.edit, &client);
    int visible = std::max(1, static_cast<int>(client.bottom) / std::max(1, control.editLineHeight));
    if (lines <= visible) return;
    int first = static_cast<int>(SendMessageW(control.edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    RectF track = ToRectF(strip);
    SolidBrush trackBrush(Color(30, 255, 255, 255));
    FillRound(c.g, trackBrush, track, track.Width / 2);
    REAL thumbHeight = std::min(track.Height, std::max(REAL(16), track.Height * visible / lines));
    int range = lines - visible;
    REAL top = track.Y + (track.Height - thumbHeight) * std::min(first, range) / range;
    bool active = c.instance.hover == &control || control.scrollDragging;
    SolidBrush thumb(Color(BYTE(active ? 170 : 120), 255, 255, 255));
    FillRound(c.g, thumb, RectF(track.X, top, track.Width, thumbHeight), track.Width / 2);
}

}  // namespace kit
