#pragma once
// The control classes of the kit: what each is called in the window definition, its properties by number
// and by name, their types and defaults, the events it raises, whether it may hold other controls.
//
// Every property has its name here, once; the kit, the handlers and the tests use the names. Properties 0..7
// are common to every class; a class's own properties start at 8 and run without gaps.
#include <cstdint>
#include <vector>

#include "platform/text.h"

enum class ControlClass {
    Window,  // the top-level window itself
    WindowEx,
    ShapeframeEx,
    LabelEx,
    ButtonEx,
    SuperbuttonEx,
    ChoiceboxEx,
    SliderbarEx,
    ProgressbarEx,
    EditboxEx,
    PictureEx,
    Zip,  // the non-visual ZIP object
};

// ---- property names ---------------------------------------------------------------------------------------
namespace CommonProperty {
constexpr int Left = 0, Top = 1, Width = 2, Height = 3, Tag = 4, Visible = 5, Disabled = 6, MousePointer = 7;
constexpr int FirstOwn = 8;  // the number of a class's first own property
}  // namespace CommonProperty

namespace WindowProperty {
constexpr int Title = 8, Border = 9, Background = 10, Icon = 11, MinimiseBox = 12, MaximiseBox = 13,
              CloseBox = 14, Resizable = 15, Topmost = 16, TaskBarButton = 17, Placement = 18;
}  // namespace WindowProperty

// The values of WindowProperty::Placement.
namespace Placement {
constexpr int32_t Normal = 0, Centred = 1, Minimised = 2, Maximised = 3;
}  // namespace Placement

namespace WindowExProperty {
constexpr int Material = 8, Movable = 9, Resizable = 10, SkinImage = 11, Fit = 12, Visible = 13;
}  // namespace WindowExProperty

namespace ShapeframeExProperty {
constexpr int Material = 8, PanelColour = 9, Visible = 10;
}  // namespace ShapeframeExProperty

namespace LabelExProperty {
constexpr int Text = 8, Alignment = 9, Wrapping = 10, Font = 11, Background = 12, TextColour = 13, Material = 14,
              Visible = 15;
}  // namespace LabelExProperty

namespace ButtonExProperty {
constexpr int Text = 8, Font = 9, Material = 10, TextColour = 11, Visible = 12;
}  // namespace ButtonExProperty

namespace SuperbuttonExProperty {
constexpr int Text = 8, Font = 9, Material = 10, Colour = 11, HoverColour = 12, PressedColour = 13,
              CornerRadius = 14, BorderColour = 15, Icon = 16, Alignment = 17, TextColour = 18, Visible = 19;
}  // namespace SuperbuttonExProperty

namespace ChoiceboxExProperty {
constexpr int Text = 8, Font = 9, Checked = 10, Material = 11, Gap = 12, TextColour = 13, Visible = 14;
}  // namespace ChoiceboxExProperty

namespace SliderbarExProperty {
constexpr int Position = 8, Minimum = 9, Maximum = 10, Material = 11, TrackColour = 12, FillColour = 13,
              KnobColour = 14, KnobSize = 15, TrackThickness = 16, Orientation = 17, SmallStep = 18, PageStep = 19,
              Draggable = 20, ShowFill = 21, RoundEnds = 22, Visible = 23;
}  // namespace SliderbarExProperty

namespace ProgressbarExProperty {
constexpr int Position = 8, Minimum = 9, Maximum = 10, Material = 11, TrackColour = 12, Visible = 13;
}  // namespace ProgressbarExProperty

namespace EditboxExProperty {
constexpr int Text = 8, MultiLine = 9, VerticalScrollBar = 10, HorizontalScrollBar = 11, ReadOnly = 12,
              Password = 13, MaximumLength = 14, Font = 15, Material = 16, BoxColour = 17, BorderColour = 18,
              InnerMargin = 19, TextColour = 20, Visible = 21;
}  // namespace EditboxExProperty

namespace PictureExProperty {
constexpr int Picture = 8, Fit = 9, Opacity = 10, FillColour = 11, CornerRadius = 12, BorderColour = 13,
              Visible = 14;
}  // namespace PictureExProperty

// ---- event names -----------------------------------------------------------------------------------------
namespace ControlEvent {
constexpr int Created = 0;      // the window: it and its controls exist, not yet shown
constexpr int Click = 0;        // buttons, check boxes, labels and pictures
constexpr int ZipProgress = 1;  // the ZIP object: the extraction's progress, argument 0..100
}  // namespace ControlEvent

// ---- values and the class table ---------------------------------------------------------------------------
enum class SettingType { Integer, Boolean, Text, Colour, Font, Picture, Block };

struct Colour {
    uint8_t red = 0, green = 0, blue = 0, opacity = 0;
    bool operator==(const Colour& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && opacity == o.opacity;
    }
    // 0xAARRGGBB
    uint32_t Packed() const
    {
        return (uint32_t(opacity) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    }
    static Colour FromPacked(uint32_t argb)
    {
        Colour c;
        c.opacity = uint8_t(argb >> 24);
        c.red = uint8_t(argb >> 16);
        c.green = uint8_t(argb >> 8);
        c.blue = uint8_t(argb);
        return c;
    }
};

enum FontStyleBits { kFontBold = 1, kFontItalic = 2 };

struct FontSpec {
    Text face;
    int size = 12;   // em height in pixels
    int style = 0;   // FontStyleBits
    bool halo = false;
    Colour haloColour;
};

struct SettingValue {
    SettingType type = SettingType::Integer;
    int32_t number = 0;  // Integer, Boolean (0 or 1)
    Text text;           // Text; Picture: the material name ("" none); Block: the bytes
    Colour colour;
    FontSpec font;
};

struct SettingSchema {
    int number;
    SettingType type;
    const char* name;          // for messages
    const char* defaultValue;  // written as in the definition itself; "" for the type's own default
};

struct ClassSchema {
    ControlClass kind;
    const char* name;                     // as written in the definition
    std::vector<SettingSchema> settings;  // own settings, numbers 8 upward without gaps
    std::vector<int> events;              // event numbers the class raises
    bool container;                       // may be a parent of other controls
    int visibleSetting;                   // number of the class's own visibility setting, 0 when none
};

const std::vector<ClassSchema>& ClassSchemas();
const ClassSchema* FindClassSchema(const Text& className);
const ClassSchema& SchemaOf(ControlClass kind);
const SettingSchema* FindSettingSchema(const ClassSchema& schema, int number);
// The place of an own setting in a record's list of own settings (number 8 is the first).
inline size_t OwnSettingIndex(int number)
{
    return static_cast<size_t>(number - CommonProperty::FirstOwn);
}
