// The class table: every class's own properties with their types and defaults, its events, and whether it
// holds other controls.
#include "platform/kit/control_classes.h"

namespace {

using S = SettingType;

const char kWhite[] = "colour 255 255 255 254";
const char kDefaultFont[] = "font \"微软雅黑\" 12 regular";
const char kShown[] = "bool 1";

std::vector<ClassSchema> MakeClassTable()
{
    using C = ControlClass;
    return {
        {C::Window, "Window",
         {{WindowProperty::Title, S::Text, "title", ""},
          {WindowProperty::Border, S::Integer, "border", ""},
          {WindowProperty::Background, S::Colour, "background", "colour 0 0 0 255"},
          {WindowProperty::Icon, S::Picture, "icon", ""},
          {WindowProperty::MinimiseBox, S::Boolean, "minimise box", "bool 1"},
          {WindowProperty::MaximiseBox, S::Boolean, "maximise box", ""},
          {WindowProperty::CloseBox, S::Boolean, "close box", "bool 1"},
          {WindowProperty::Resizable, S::Boolean, "resizable", ""},
          {WindowProperty::Topmost, S::Boolean, "topmost", ""},
          {WindowProperty::TaskBarButton, S::Boolean, "task-bar button", "bool 1"},
          {WindowProperty::Placement, S::Integer, "placement", "int 1"}},
         {ControlEvent::Created}, true, 0},
        {C::WindowEx, "WindowEx",
         {{WindowExProperty::Material, S::Picture, "material", ""},
          {WindowExProperty::Movable, S::Boolean, "movable", "bool 1"},
          {WindowExProperty::Resizable, S::Boolean, "resizable", ""},
          {WindowExProperty::SkinImage, S::Block, "skin picture", ""},
          {WindowExProperty::Fit, S::Integer, "fit", ""},
          {WindowExProperty::Visible, S::Boolean, "visible", kShown}},
         {}, false, WindowExProperty::Visible},
        {C::ShapeframeEx, "ShapeframeEx",
         {{ShapeframeExProperty::Material, S::Picture, "material", ""},
          {ShapeframeExProperty::PanelColour, S::Colour, "panel colour", ""},
          {ShapeframeExProperty::Visible, S::Boolean, "visible", kShown}},
         {}, true, ShapeframeExProperty::Visible},
        {C::LabelEx, "LabelEx",
         {{LabelExProperty::Text, S::Text, "text", ""},
          {LabelExProperty::Alignment, S::Integer, "alignment", ""},
          {LabelExProperty::Wrapping, S::Boolean, "wrapping", "bool 1"},
          {LabelExProperty::Font, S::Font, "font", kDefaultFont},
          {LabelExProperty::Background, S::Colour, "background", ""},
          {LabelExProperty::TextColour, S::Colour, "text colour", kWhite},
          {LabelExProperty::Material, S::Picture, "material", ""},
          {LabelExProperty::Visible, S::Boolean, "visible", kShown}},
         {ControlEvent::Click}, false, LabelExProperty::Visible},
        {C::ButtonEx, "ButtonEx",
         {{ButtonExProperty::Text, S::Text, "text", ""},
          {ButtonExProperty::Font, S::Font, "font", kDefaultFont},
          {ButtonExProperty::Material, S::Picture, "material", ""},
          {ButtonExProperty::TextColour, S::Colour, "text colour", kWhite},
          {ButtonExProperty::Visible, S::Boolean, "visible", kShown}},
         {ControlEvent::Click}, false, ButtonExProperty::Visible},
        {C::SuperbuttonEx, "SuperbuttonEx",
         {{SuperbuttonExProperty::Text, S::Text, "text", ""},
          {SuperbuttonExProperty::Font, S::Font, "font", kDefaultFont},
          {SuperbuttonExProperty::Material, S::Picture, "material", ""},
          {SuperbuttonExProperty::Colour, S::Colour, "colour", "colour 0 0 0 72"},
          {SuperbuttonExProperty::HoverColour, S::Colour, "hover colour", "colour 0 0 0 120"},
          {SuperbuttonExProperty::PressedColour, S::Colour, "pressed colour", "colour 0 0 0 168"},
          {SuperbuttonExProperty::CornerRadius, S::Integer, "corner radius", ""},
          {SuperbuttonExProperty::BorderColour, S::Colour, "border colour", ""},
          {SuperbuttonExProperty::Icon, S::Picture, "icon", ""},
          {SuperbuttonExProperty::Alignment, S::Integer, "alignment", "int 4"},
          {SuperbuttonExProperty::TextColour, S::Colour, "text colour", kWhite},
          {SuperbuttonExProperty::Visible, S::Boolean, "visible", kShown}},
         {ControlEvent::Click}, false, SuperbuttonExProperty::Visible},
        {C::ChoiceboxEx, "ChoiceboxEx",
         {{ChoiceboxExProperty::Text, S::Text, "text", ""},
          {ChoiceboxExProperty::Font, S::Font, "font", kDefaultFont},
          {ChoiceboxExProperty::Checked, S::Boolean, "checked", ""},
          {ChoiceboxExProperty::Material, S::Picture, "material", ""},
          {ChoiceboxExProperty::Gap, S::Integer, "gap", "int 6"},
          {ChoiceboxExProperty::TextColour, S::Colour, "text colour", kWhite},
          {ChoiceboxExProperty::Visible, S::Boolean, "visible", kShown}},
         {ControlEvent::Click}, false, ChoiceboxExProperty::Visible},
        {C::SliderbarEx, "SliderbarEx",
         {{SliderbarExProperty::Position, S::Integer, "position", ""},
          {SliderbarExProperty::Minimum, S::Integer, "minimum", ""},
          {SliderbarExProperty::Maximum, S::Integer, "maximum", "int 100"},
          {SliderbarExProperty::Material, S::Picture, "material", ""},
          {SliderbarExProperty::TrackColour, S::Colour, "track colour", "colour 0 0 0 51"},
          {SliderbarExProperty::FillColour, S::Colour, "fill colour", "colour 0 128 254 153"},
          {SliderbarExProperty::KnobColour, S::Colour, "knob colour", "colour 0 128 254 255"},
          {SliderbarExProperty::KnobSize, S::Integer, "knob size", "int 24"},
          {SliderbarExProperty::TrackThickness, S::Integer, "track thickness", "int 8"},
          {SliderbarExProperty::Orientation, S::Integer, "orientation", ""},
          {SliderbarExProperty::SmallStep, S::Integer, "small step", "int 1"},
          {SliderbarExProperty::PageStep, S::Integer, "page step", "int 10"},
          {SliderbarExProperty::Draggable, S::Boolean, "draggable", ""},
          {SliderbarExProperty::ShowFill, S::Boolean, "show fill", "bool 1"},
          {SliderbarExProperty::RoundEnds, S::Boolean, "round ends", "bool 1"},
          {SliderbarExProperty::Visible, S::Boolean, "visible", kShown}},
         {}, false, SliderbarExProperty::Visible},
        {C::ProgressbarEx, "ProgressbarEx",
         {{ProgressbarExProperty::Position, S::Integer, "position", ""},
          {ProgressbarExProperty::Minimum, S::Integer, "minimum", ""},
          {ProgressbarExProperty::Maximum, S::Integer, "maximum", "int 100"},
          {ProgressbarExProperty::Material, S::Picture, "material", ""},
          {ProgressbarExProperty::TrackColour, S::Colour, "track colour", "colour 0 0 0 128"},
          {ProgressbarExProperty::Visible, S::Boolean, "visible", kShown}},
         {}, false, ProgressbarExProperty::Visible},
        {C::EditboxEx, "EditboxEx",
         {{EditboxExProperty::Text, S::Text, "text", ""},
          {EditboxExProperty::MultiLine, S::Boolean, "multi-line", ""},
          {EditboxExProperty::VerticalScrollBar, S::Boolean, "vertical scroll bar", ""},
          {EditboxExProperty::HorizontalScrollBar, S::Boolean, "horizontal scroll bar", ""},
          {EditboxExProperty::ReadOnly, S::Boolean, "read-only", ""},
          {EditboxExProperty::Password, S::Boolean, "password", ""},
          {EditboxExProperty::MaximumLength, S::Integer, "maximum length", ""},
          {EditboxExProperty::Font, S::Font, "font", kDefaultFont},
          {EditboxExProperty::Material, S::Picture, "material", ""},
          {EditboxExProperty::BoxColour, S::Colour, "box colour", "colour 0 0 0 51"},
          {EditboxExProperty::BorderColour, S::Colour, "border colour", ""},
          {EditboxExProperty::InnerMargin, S::Integer, "inner margin", "int 4"},
          {EditboxExProperty::TextColour, S::Colour, "text colour", kWhite},
          {EditboxExProperty::Visible, S::Boolean, "visible", kShown}},
         {}, false, EditboxExProperty::Visible},
        {C::PictureEx, "PictureEx",
         {{PictureExProperty::Picture, S::Picture, "picture", ""},
          {PictureExProperty::Fit, S::Integer, "fit", ""},
          {PictureExProperty::Opacity, S::Integer, "opacity", "int 255"},
          {PictureExProperty::FillColour, S::Colour, "fill colour", ""},
          {PictureExProperty::CornerRadius, S::Integer, "corner radius", ""},
          {PictureExProperty::BorderColour, S::Colour, "border colour", ""},
          {PictureExProperty::Visible, S::Boolean, "visible", kShown}},
         {ControlEvent::Click}, false, PictureExProperty::Visible},
        {C::Zip, "Zip", {}, {ControlEvent::ZipProgress}, false, 0},
    };
}

}  // namespace

const std::vector<ClassSchema>& ClassSchemas()
{
    static const std::vector<ClassSchema> schemas = MakeClassTable();
    return schemas;
}

const ClassSchema* FindClassSchema(const Text& className)
{
    for (const ClassSchema& schema : ClassSchemas())
        if (className == schema.name) return &schema;
    return nullptr;
}

const ClassSchema& SchemaOf(ControlClass kind)
{
    for (const ClassSchema& schema : ClassSchemas())
        if (schema.kind == kind) return schema;
    return ClassSchemas().front();
}

const SettingSchema* FindSettingSchema(const ClassSchema& schema, int number)
{
    for (const SettingSchema& setting : schema.settings)
        if (setting.number == number) return &setting;
    return nullptr;
}
