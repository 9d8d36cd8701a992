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
// Numbers 0..7 are common to every class (CommonProperty); a record may set the tag, disabled and mouse
// pointer ones, the geometry comes from its head line. Each class's own numbers: control_classes.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/control_classes.h"
#include "platform/text.h"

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
    // Every own setting of the class, at OwnSettingIndex(number), defaults filled in where the record says nothing.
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
