#pragma once
// The skinned control kit: the installer window and its controls, built from the window definition,
// drawn with GDI+ into one back buffer, addressed by their definition names and numbered properties.
#include <cstdint>

#include "platform/embedded_block.h"
#include "platform/kit/control_classes.h"
#include "platform/text.h"

// ---- handlers the definition binds -------------------------------------------------------------------
// A handler of the program; argument is the event's integer argument (0 for clicks and creation).
using EventHandler = void (*)(int32_t argument);
// One entry of the table of handlers by name that the program hands the kit (through the run time), ended
// by {nullptr, nullptr}. A name the definition binds that the table does not list stays without a handler.
struct HandlerBinding {
    const char* name;
    EventHandler handler;
};

// ---- used by the run time ----------------------------------------------------------------------------
// Registers the window classes and starts GDI+. False when the kit cannot start.
bool KitStart();
// Releases what the kit holds (windows, GDI+). Safe to call more than once.
void KitShutdown();
// Reads the whole window definition and binds its events to the handlers of the table.
// False when the block cannot be read (missing, damaged, inconsistent).
bool KitLoadDefinition(const EmbeddedPayload& block, const HandlerBinding* handlers);

enum class KitCreateResult { Created, NoSuchWindow, Failed };
// Creates the named window, not yet visible, at the place its placement state gives (Placement::Centred:
// centred on the primary screen), creates every control under its parent, shows or hides each as the
// definition says, then raises the window's creation event (ControlEvent::Created) on this thread.
KitCreateResult KitCreateWindow(const Text& windowName);
// Shows the window (SW_SHOW) if it still exists; false when it does not.
bool KitShowWindow(const Text& windowName);
// Number of installer windows that exist now.
int KitWindowCount();
// The named window's native window (an HWND) while it exists, or null.
void* KitNativeWindow(const Text& windowName);

// ---- used by the handlers (UI thread only) -----------------------------------------------------------
// A property value: integers and booleans in number (booleans non-zero when true), texts in text.
struct PropertyValue {
    int32_t number = 0;
    Text text;
};
// Properties by number: CommonProperty for every class, then each class's own (control_classes.h), for
// example LabelExProperty::Text or, for the window itself, WindowProperty::Placement.
PropertyValue ReadControlProperty(const Text& control, int property);
void WriteControlProperty(const Text& control, int property, int32_t value);
void WriteControlProperty(const Text& control, int property, const Text& text);
void WriteControlProperty(const Text& control, int property, const EmbeddedPayload& block);
// Inserts text into an edit box at a character position: -1 after the last character, -2 at the caret,
// otherwise that character index. Returns the new length in characters.
int32_t exui_charuwenben_EditboxEx(const Text& editBox, int32_t position, const Text& text);
// Raises an event of a control (for example the ZIP object's ControlEvent::ZipProgress) on the UI thread:
// calls its bound handler, if any, with the argument.
void RaiseControlEvent(const Text& control, int event, int32_t argument);
