// ShapeframeEx: a translucent rounded panel that holds other controls.

#include "platform/kit/paint_tools.h"

namespace kit {

using namespace Gdiplus;

void PaintFrame(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    SolidBrush panel(ToColor(control.Setting(ShapeframeExProperty::PanelColour)->colour));
    FillRound(c.g, panel, box, 6);
    StrokeRound(c.g, Color(44, 255, 255, 255), box, 6);
}

}  // namespace kit
