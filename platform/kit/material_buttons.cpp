// ButtonEx (the blue button and the folder button), SuperbuttonEx (the title-bar buttons) and ChoiceboxEx (a
// switch with its caption).
#include <algorithm>

#include "platform/kit/paint_tools.h"

namespace kit {

namespace {

using namespace Gdiplus;

// Draws a 22 x 16 folder centred on (cx, cy): the back outline with its tab is filled first, then
// the front face, which reaches 2 px past the back's right edge, is filled over it with a vertical
// gradient.
void PaintFolderGlyph(Graphics& g, REAL cx, REAL cy)
{
    // A folder 22 x 16: the tab and back, then the front leaning forward.
    GraphicsPath back;
    back.AddLine(cx - 11, cy - 8, cx - 4, cy - 8);
    back.AddLine(cx - 4, cy - 8, cx - 2, cy - 6);
    back.AddLine(cx - 2, cy - 6, cx + 11, cy - 6);
    back.AddLine(cx + 11, cy - 6, cx + 11, cy + 8);
    back.AddLine(cx + 11, cy + 8, cx - 11, cy + 8);
    back.CloseFigure();
    SolidBrush backBrush(Color(255, 226, 160, 34));
    g.FillPath(&backBrush, &back);
    PointF front[] = {PointF(cx - 11, cy + 8), PointF(cx - 8, cy - 2), PointF(cx + 13, cy - 2),
                      PointF(cx + 11, cy + 8)};
    LinearGradientBrush frontBrush(PointF(cx, cy - 2), PointF(cx, cy + 8), Color(255, 255, 222, 110),
                                   Color(255, 250, 196, 60));
    g.FillPolygon(&frontBrush, front, 4);
}

}  // namespace

// Two looks chosen by the Material text: the folder material draws a dark translucent tile with
// the folder glyph; any other value, known or not, takes the blue gradient branch.
void PaintButton(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    // IsPressed also needs the pointer over the control, so a button held down and dragged off
    // draws as not pressed.
    bool hover = IsHover(c, &control), pressed = IsPressed(c, &control);
    const Text& material = control.Setting(ButtonExProperty::Material)->text;
    if (material == "文件夹按钮") {
        // The tile darkens with state: alpha 72 at rest, 110 on hover, 150 pressed.
        SolidBrush back(Color(BYTE(pressed ? 150 : hover ? 110 : 72), 0, 0, 0));
        FillRound(c.g, back, box, 4);
        StrokeRound(c.g, Color(BYTE(hover ? 90 : 50), 255, 255, 255), box, 4);
        // The glyph drops 1 px while pressed, like the caption below.
        PaintFolderGlyph(c.g, box.X + box.Width / 2, box.Y + box.Height / 2 + (pressed ? 1 : 0));
    } else {
        Color top(240, 0, 192, 236), bottom(240, 0, 150, 214);
        if (pressed) {
            top = Color(240, 0, 130, 196);
            bottom = Color(240, 0, 112, 178);
        } else if (hover) {
            top = Color(245, 48, 212, 248);
            bottom = Color(245, 0, 170, 230);
        }
        // The radius is a sixth of the height, but at least 4 and at most half the height.
        // Example: height 30 gives 5; height 18 gives 3, raised to 4; height 6 gives 4, capped to
        // 3.
        REAL radius = std::min(box.Height / 2, std::max(REAL(4), box.Height / 6));
        LinearGradientBrush fill(PointF(0, box.Y), PointF(0, box.Y + box.Height), top, bottom);
        FillRound(c.g, fill, box, radius);
        StrokeRound(c.g, Color(70, 255, 255, 255), box, radius);
    }
    RectF textBox = box;
    if (pressed) textBox.Y += 1;
    // Alignment 4 centres the text both ways in MakeFormat (4 / 3 = 1 horizontally, 4 % 3 = 1
    // vertically); the caption never wraps.
    DrawTextIn(c.g, control.Setting(ButtonExProperty::Text)->text, control.Setting(ButtonExProperty::Font)->font,
               control.Setting(ButtonExProperty::TextColour)->colour, textBox, 4, false);
}

void PaintSuperbutton(PaintContext& c, Control& control, const RECT& r)
{
    RectF box = ToRectF(r);
    bool hover = IsHover(c, &control), pressed = IsPressed(c, &control);
    // Pressed takes precedence over hover, and either over the resting colour.
    int colourSetting = pressed ? SuperbuttonExProperty::PressedColour
                        : hover ? SuperbuttonExProperty::HoverColour
                                : SuperbuttonExProperty::Colour;
    SolidBrush fill(ToColor(control.Setting(colourSetting)->colour));
    REAL radius = REAL(control.Number(SuperbuttonExProperty::CornerRadius));
    FillRound(c.g, fill, box, radius);
    // StrokeRound draws nothing when the border colour has zero opacity.
    StrokeRound(c.g, ToColor(control.Setting(SuperbuttonExProperty::BorderColour)->colour), box, radius);
    RectF textBox = box;
    if (pressed) textBox.Y += 1;
    DrawTextIn(c.g, control.Setting(SuperbuttonExProperty::Text)->text,
               control.Setting(SuperbuttonExProperty::Font)->font,
               control.Setting(SuperbuttonExProperty::TextColour)->colour, textBox,
               control.Number(SuperbuttonExProperty::Alignment), false);
}

void PaintChoicebox(PaintContext& c, Control& control, const RECT& r)
{
    // The switch is a fixed 43 x 18 pill at the control's left edge, centred vertically; only the
    // caption uses the rest of the width.
    const REAL sw = 43, sh = 18;
    bool checked = control.Number(ChoiceboxExProperty::Checked) != 0;
    bool hover = IsHover(c, &control);
    RectF sw_box(REAL(r.left), REAL(r.top) + (REAL(r.bottom - r.top) - sh) / 2, sw, sh);
    Color fill = checked ? Color(240, 40, 192, 90) : Color(160, 0, 0, 0);
    // Hover lightens each colour channel by 18 through Shade, keeping the alpha.
    if (hover) fill = Shade(fill, 18);
    SolidBrush brush(fill);
    FillRound(c.g, brush, sw_box, sh / 2);
    StrokeRound(c.g, Color(BYTE(checked ? 110 : 80), 255, 255, 255), sw_box, sh / 2);
    const REAL knob = 14;
    // The 14 px knob sits 2 px inside the pill: at the right end when checked, at the left when
    // not.
    REAL knobX = checked ? sw_box.X + sw - 2 - knob : sw_box.X + 2;
    SolidBrush knobBrush(Color(250, 255, 255, 255));
    c.g.FillEllipse(&knobBrush, knobX, sw_box.Y + 2, knob, knob);
    // The on/off sign uses the control's face but always at 11 px bold.
    FontSpec sign = control.Setting(ChoiceboxExProperty::Font)->font;
    sign.size = 11;
    sign.style = kFontBold;
    // The sign's box lies on the side away from the knob; its width is 43 - 14 - 5 = 24 px in both
    // states.
    RectF signBox = checked ? RectF(sw_box.X + 3, sw_box.Y, sw - knob - 5, sh)
                            : RectF(sw_box.X + knob + 2, sw_box.Y, sw - knob - 5, sh);
    Colour white;
    white.red = white.green = white.blue = 255;
    white.opacity = 254;
    DrawTextIn(c.g, checked ? "开" : "关", sign, white, signBox, 4, false);
    // The caption starts after the switch plus the Gap setting, with a negative gap treated as 0.
    REAL captionLeft = sw_box.X + sw + REAL(std::max(0, control.Number(ChoiceboxExProperty::Gap)));
    // The caption's box runs kCaptionOverflow past the control's right edge, the same amount
    // PaintExtent adds, so the repaint area covers it; a gap wider than that gives a zero width.
    RectF caption(captionLeft, REAL(r.top), std::max(REAL(0), REAL(r.right + kCaptionOverflow) - captionLeft),
                  REAL(r.bottom - r.top));
    // Alignment 1 puts the caption at the near edge horizontally (1 / 3 = 0) and centres it
    // vertically (1 % 3 = 1).
    DrawTextIn(c.g, control.Setting(ChoiceboxExProperty::Text)->text,
               control.Setting(ChoiceboxExProperty::Font)->font,
               control.Setting(ChoiceboxExProperty::TextColour)->colour, caption, 1, false);
}

}  // namespace kit
