// The materials by class: which material names each class knows, how far a control may paint, and the
// painting of one control by its class.

#include "platform/kit/paint_tools.h"

namespace kit {

using namespace Gdiplus;

bool IsHover(const PaintContext& c, const Control* control)
{
    return c.instance.hover == control;
}

bool IsPressed(const PaintContext& c, const Control* control)
{
    return c.instance.pressed == control && c.instance.hover == control;
}

// The part of the window a control may paint: its box, plus room for a halo or an overlong caption.
RECT PaintExtent(const Control& control)
{
    RECT r = ControlRect(&control);
    if (control.kind == ControlClass::LabelEx) InflateRect(&r, kHaloMargin, kHaloMargin);
    if (control.kind == ControlClass::ChoiceboxEx) r.right += kCaptionOverflow;
    return r;
}

void PaintControl(PaintContext& c, Control& control)
{
    RECT r = ControlRect(&control);
    switch (control.kind) {
    case ControlClass::PictureEx: PaintPicture(c, control, r); break;
    case ControlClass::ShapeframeEx: PaintFrame(c, control, r); break;
    case ControlClass::LabelEx: PaintLabel(c, control, r); break;
    case ControlClass::ButtonEx: PaintButton(c, control, r); break;
    case ControlClass::SuperbuttonEx: PaintSuperbutton(c, control, r); break;
    case ControlClass::ChoiceboxEx: PaintChoicebox(c, control, r); break;
    case ControlClass::SliderbarEx: PaintSlider(c, control, r); break;
    case ControlClass::ProgressbarEx: PaintProgress(c, control, r); break;
    case ControlClass::EditboxEx: PaintEditBox(c, control, r); break;
    default: break;  // the skin is the face itself (see RenderRect); the ZIP object is never drawn
    }
}

bool IsKnownMaterial(ControlClass kind, const Text& material)
{
    struct Entry {
        ControlClass kind;
        const char* name;
    };
    static const Entry kMaterials[] = {
        {ControlClass::WindowEx, "窗口皮肤"},
        {ControlClass::PictureEx, "黑色边框"},
        {ControlClass::PictureEx, "zuo5"},
        {ControlClass::ShapeframeEx, "默认颜色外形框"},
        {ControlClass::ButtonEx, "默认颜色按钮.ex"},
        {ControlClass::ButtonEx, "文件夹按钮"},
        {ControlClass::SuperbuttonEx, "半透明超级按钮"},
        {ControlClass::ChoiceboxEx, "半透明选择框"},
        {ControlClass::SliderbarEx, "半透明滑块条"},
        {ControlClass::ProgressbarEx, "默认颜色进度条"},
        {ControlClass::EditboxEx, "半透明编辑框"},
    };
    for (const Entry& entry : kMaterials)
        if (entry.kind == kind && material == entry.name) return true;
    return false;
}

}  // namespace kit
