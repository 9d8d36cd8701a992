#pragma once
// The window definition: a small text format of our own, in code page 936, that describes the installer
// window, its controls, their settings and their event bindings.
//
//   QUELLORIN WINDOW DEFINITION 1
//   window NAME LEFT TOP WIDTH HEIGHT
//     NUMBER TYPE VALUE...          settings of the record's class, numbers rising
//     event NUMBER HANDLER          event bindings, numbers rising
//   control NAME CLASS PARENT LEFT TOP WIDTH HEIGHT
//     ...
//   end COUNT
//
// Types and values: int N, bool 0|1, text "...", colour R G B OPACITY, picture "MATERIAL",
// font "FACE" SIZE regular|bold|italic|bold-italic [halo R G B OPACITY]. Quoted texts take the escapes
// \\ \" \r \n \t \xHH. Blank lines and lines whose first non-blank is '#' are skipped.
// Numbers 0..7 are common to every class (left, top, width, height, tag, visible, disabled, mouse pointer);
// a record may set 4 (tag), 6 (disabled) and 7 (mouse pointer), the geometry comes from its head line.
#include <cstddef>
#include <cstdint>
#include <string>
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
    const char* name;  // for reading the definition and for messages
};

struct ClassSchema {
    ControlClass kind;
    const char* name;  // as written in the definition
    std::vector<SettingSchema> settings;  // own settings, numbers 8 upward without gaps
    std::vector<int> events;              // event numbers the class raises
    bool container;                       // may be a parent of other controls
    int visibleSetting;                   // number of the class's own visibility setting, 0 when none
};

const ClassSchema* FindClassSchema(const Text& className);
const ClassSchema& SchemaOf(ControlClass kind);
const SettingSchema* FindSettingSchema(const ClassSchema& schema, int number);

struct EventBinding {
    int event = 0;
    Text handler;
};

struct ControlRecord {
    Text name;
    ControlClass kind = ControlClass::Window;
    Text parent;  // empty for the window itself
    int32_t left = 0, top = 0, width = 0, height = 0;
    Text tag;
    bool disabled = false;
    int32_t mousePointer = 0;
    // Every own setting of the class, index = number - 8, defaults filled in where the record says nothing.
    std::vector<SettingValue> settings;
    std::vector<EventBinding> events;

    const SettingValue* Setting(int number) const;
    SettingValue* Setting(int number);
};

struct WindowDefinition {
    ControlRecord window;
    std::vector<ControlRecord> controls;  // in definition order; a parent always comes before its children

    const ControlRecord* Find(const Text& name) const;  // the window or a control
};

// Reads a whole definition. False, with a short reason in error (ASCII plus the line number), when anything
// is malformed: a bad first line, an unknown class or setting, a number out of range or not a number, a
// setting out of order or of the wrong type, a parent that is not the window or a frame defined earlier,
// a name used twice, a missing end line, an end count that differs from the records, text after the end.
bool ParseWindowDefinition(const unsigned char* bytes, size_t size, WindowDefinition& out, std::string* error);
