// LabelEx: a text in a box, on an optional background; with a halo, drawn from its cached picture.

#include "platform/kit/paint_tools.h"

namespace kit {

using namespace Gdiplus;

void PaintLabel(PaintContext& c, Control& control, const RECT& r)
{
    const Colour& background = control.Setting(LabelExProperty::Background)->colour;
    // The background is filled only when its opacity is non-zero.
    if (background.opacity) {
        SolidBrush brush(ToColor(background));
        c.g.FillRectangle(&brush, ToRectF(r));
    }
    const SettingValue* font = control.Setting(LabelExProperty::Font);
    if (font->font.halo) {
        // The halo picture is rebuilt when there is none or the control's size has changed since
        // it was made; DropTextCache clears it when other settings change.
        if (!control.cache || control.cacheWidth != control.width || control.cacheHeight != control.height) {
            control.cache.reset(MakeHaloText(control).release());
            control.cacheWidth = control.width;
            control.cacheHeight = control.height;
        }
        // The picture is kHaloMargin larger on every side, so it is drawn that far up and left; if
        // it could not be made, nothing is drawn and the next paint tries again.
        if (control.cache) DrawAtOwnSize(c.g, control.cache.get(), r.left - kHaloMargin, r.top - kHaloMargin);
        return;
    }
    DrawTextIn(c.g, control.Setting(LabelExProperty::Text)->text, font->font,
               control.Setting(LabelExProperty::TextColour)->colour, ToRectF(r),
               control.Number(LabelExProperty::Alignment), control.Number(LabelExProperty::Wrapping) != 0);
}

}  // namespace kit
