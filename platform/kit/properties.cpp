// The handlers' side of the kit: reading and writing properties by number, inserting into edit boxes, and
// raising events.
#include <algorithm>

#include "platform/kit/kit_internal.h"

namespace kit {

namespace {

// The settings that move a bar's or a slider's position back into its range when they change.
bool IsPositionOf(const Control& control, int number)
{
    // True only for controls that HasPosition accepts and for a number from
    // ProgressbarExProperty::Position through ProgressbarExProperty::Maximum inclusive, so
    // WriteOwnNumber runs ClampPosition after any write in that span.
    return HasPosition(control) && number >= ProgressbarExProperty::Position &&
           number <= ProgressbarExProperty::Maximum;
}

// Runs after a control's visibility setting changes: it repaints the control's area and calls
// SyncNativeVisibility.
void ShowChanged(WindowInstance& instance, Control& control)
{
    InvalidateControl(instance, &control);
    SyncNativeVisibility(instance);
    // The hover pointer is cleared once the hovered control is no longer shown, so later mouse
    // handling does not act on a control that cannot be seen.
    if (instance.hover && !IsShown(instance.hover)) instance.hover = nullptr;
}

// Applies a numeric property to the top-level window itself. It returns false, changing nothing,
// when the number is neither a handled common property nor an own integer, boolean or colour
// setting.
bool WriteWindowNumber(WindowInstance& instance, int property, int32_t value)
{
    HWND hwnd = instance.hwnd;
    RECT r;
    // The current screen rectangle supplies whatever is not being written; e.g. writing Left = 50
    // to a window at (10, 20) moves it to (50, 20).
    GetWindowRect(hwnd, &r);
    switch (property) {
    case CommonProperty::Left:
    case CommonProperty::Top:
        SetWindowPos(hwnd, nullptr, property == CommonProperty::Left ? value : r.left,
                     property == CommonProperty::Top ? value : r.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    case CommonProperty::Width:
    case CommonProperty::Height:
        SetWindowPos(hwnd, nullptr, 0, 0, property == CommonProperty::Width ? value : r.right - r.left,
                     property == CommonProperty::Height ? value : r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    case CommonProperty::Visible:
        ShowWindow(hwnd, value ? SW_SHOW : SW_HIDE);
        return true;
    case CommonProperty::Disabled:
        // The property means disabled, so a non-zero value disables: a value of 1 passes FALSE to
        // EnableWindow.
        EnableWindow(hwnd, value ? FALSE : TRUE);
        return true;
    case WindowProperty::Placement: {
        // The value is clamped to Placement::Normal..Placement::Maximised and then stored, and
        // ReadWindowProperty reports the stored number; a hidden window only records it, because
        // ApplyPlacement runs only while the window is visible.
        int32_t state = std::min(std::max(value, Placement::Normal), Placement::Maximised);
        instance.settings[OwnSettingIndex(WindowProperty::Placement)].number = state;
        if (IsWindowVisible(hwnd)) ApplyPlacement(instance, state);
        return true;
    }
    default:
        break;
    }
    // Other numbers map to own settings through OwnSettingIndex; the bound check against
    // settings.size() keeps unknown numbers from indexing past the table. Text, font, picture and
    // block settings are not written here.
    if (property >= CommonProperty::FirstOwn && OwnSettingIndex(property) < instance.settings.size()) {
        SettingValue& setting = instance.settings[OwnSettingIndex(property)];
        if (setting.type == SettingType::Integer || setting.type == SettingType::Boolean) {
            // A boolean is stored as 0 or 1, so writing 5 stores 1.
            setting.number = setting.type == SettingType::Boolean ? (value != 0) : value;
            return true;
        }
        if (setting.type == SettingType::Colour) {
            // The integer is read as a packed colour, and InvalidateAll repaints the whole window.
            setting.colour = Colour::FromPacked(static_cast<uint32_t>(value));
            InvalidateAll(instance);
            return true;
        }
    }
    return false;
}

// Geometry, visibility and the disabled state come from the live HWND rather than from stored
// values; tag and mouse pointer come from the record. An unknown number gives a default
// PropertyValue.
PropertyValue ReadWindowProperty(const WindowInstance& instance, int property)
{
    PropertyValue value;
    RECT r;
    GetWindowRect(instance.hwnd, &r);
    switch (property) {
    case CommonProperty::Left: value.number = r.left; return value;
    case CommonProperty::Top: value.number = r.top; return value;
    case CommonProperty::Width: value.number = r.right - r.left; return value;
    case CommonProperty::Height: value.number = r.bottom - r.top; return value;
    case CommonProperty::Tag: value.text = instance.record->tag; return value;
    case CommonProperty::Visible: value.number = IsWindowVisible(instance.hwnd) ? 1 : 0; return value;
    // Reads as disabled: 1 when the window is not enabled.
    case CommonProperty::Disabled: value.number = IsWindowEnabled(instance.hwnd) ? 0 : 1; return value;
    case CommonProperty::MousePointer: value.number = instance.record->mousePointer; return value;
    default: break;
    }
    if (property >= CommonProperty::FirstOwn && OwnSettingIndex(property) < instance.settings.size()) {
        const SettingValue& setting = instance.settings[OwnSettingIndex(property)];
        // A colour is returned in the same packed int32 form that WriteWindowNumber accepts; the
        // text is copied for every own setting, whatever its type.
        value.number = setting.type == SettingType::Colour ? static_cast<int32_t>(setting.colour.Packed())
                                                           : setting.number;
        value.text = setting.text;
    }
    return value;
}

// With a native edit window the text goes straight into it and the stored Text setting is left as
// it was; without one, only the stored setting changes, and that is what EditText reads back in
// this case.
void SetEditText(Control& control, const Text& text)
{
    if (control.edit) {
        SetWindowTextW(control.edit, ToWide(text).c_str());
    } else {
        control.Setting(EditboxExProperty::Text)->text = text;
    }
}

Text EditText(const Control& control)
{
    if (!control.edit) return control.Setting(EditboxExProperty::Text)->text;
    // The buffer holds length + 1 characters for the terminating NUL that GetWindowTextW writes.
    // It is then cut to the count actually copied, with a negative count taken as 0, so the result
    // never ends in padding NULs.
    int length = GetWindowTextLengthW(control.edit);
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(control.edit, &wide[0], length + 1);
    wide.resize(static_cast<size_t>(std::max(got, 0)));
    return FromWide(wide);
}

// Left, top, width or height of a control: the edit boxes follow, old and new place are drawn again.
void WriteGeometry(WindowInstance& instance, Control& control, int property, int32_t value)
{
    InvalidateControl(instance, &control);
    // The array is indexed by property - CommonProperty::Left, which needs Left, Top, Width and
    // Height to be consecutive in that order. Width and height are floored at 0, so writing a
    // width of -5 stores 0.
    int32_t* fields[4] = {&control.left, &control.top, &control.width, &control.height};
    *fields[property - CommonProperty::Left] = property >= CommonProperty::Width ? std::max(value, 0) : value;
    // Every control that has an edit window is laid out again, not only the one being written.
    for (const std::unique_ptr<Control>& c : instance.controls)
        if (c->edit) LayoutNativeEdit(instance, *c);
    InvalidateControl(instance, &control);
}

// An own integer or boolean setting: stored (booleans as 0 or 1, positions within their range); when the
// value changed, what shows it follows.
void WriteOwnNumber(WindowInstance& instance, Control& control, int property, SettingValue& setting, int32_t value)
{
    // The old value decides whether anything more than storing is needed. Clamping runs before the
    // comparison, so with a maximum of 100 and a position of 100, writing 150 clamps back to 100
    // and nothing further happens.
    int32_t before = setting.number;
    setting.number = setting.type == SettingType::Boolean ? (value != 0 ? 1 : 0) : value;
    if (IsPositionOf(control, property)) ClampPosition(control);
    if (setting.number == before) return;
    // A change to the class's visibility setting only needs ShowChanged, so it returns before the
    // edit-box messages and the ordinary repaint.
    if (property == SchemaOf(control.kind).visibleSetting) {
        ShowChanged(instance, control);
        return;
    }
    // The native edit window keeps its own read-only flag and text limit, so both are pushed to
    // it. A maximum of zero or less is sent as 0, which EM_SETLIMITTEXT takes as its default
    // limit.
    if (control.kind == ControlClass::EditboxEx && control.edit) {
        if (property == EditboxExProperty::ReadOnly)
            SendMessageW(control.edit, EM_SETREADONLY, setting.number ? TRUE : FALSE, 0);
        if (property == EditboxExProperty::MaximumLength)
            SendMessageW(control.edit, EM_SETLIMITTEXT, setting.number > 0 ? setting.number : 0, 0);
    }
    // The LabelEx text cache is dropped so that the repaint rebuilds it.
    if (control.kind == ControlClass::LabelEx) DropTextCache(control);
    InvalidateControl(instance, &control);
}

}  // namespace

}  // namespace kit

using namespace kit;

// The window's own name is routed to ReadWindowProperty, and any other name to a control in the
// live window. With no live window, an unknown name or an unknown number, a default PropertyValue
// comes back. Own settings are read by their type; a font gives its size as the number and its
// face as the text.
PropertyValue ReadControlProperty(const Text& name, int property)
{
    PropertyValue value;
    WindowInstance* live = LiveWindow();
    if (!live) return value;
    WindowInstance& instance = *live;
    if (name == instance.record->name) return ReadWindowProperty(instance, property);
    Control* control = instance.Find(name);
    if (!control) return value;
    switch (property) {
    case CommonProperty::Left: value.number = control->left; return value;
    case CommonProperty::Top: value.number = control->top; return value;
    case CommonProperty::Width: value.number = control->width; return value;
    case CommonProperty::Height: value.number = control->height; return value;
    case CommonProperty::Tag: value.text = control->tag; return value;
    case CommonProperty::Visible: value.number = control->OwnVisible() ? 1 : 0; return value;
    case CommonProperty::Disabled: value.number = control->disabled ? 1 : 0; return value;
    case CommonProperty::MousePointer: value.number = control->mousePointer; return value;
    default: break;
    }
    // EditboxEx text is read through EditText so that typing in the native edit window is seen,
    // not only the stored setting.
    if (control->kind == ControlClass::EditboxEx && property == EditboxExProperty::Text) {
        value.text = EditText(*control);
        return value;
    }
    const SettingValue* setting = control->Setting(property);
    if (!setting) return value;
    switch (setting->type) {
    case SettingType::Integer:
    case SettingType::Boolean:
        value.number = setting->number;
        break;
    case SettingType::Colour:
        value.number = static_cast<int32_t>(setting->colour.Packed());
        break;
    case SettingType::Font:
        value.number = setting->font.size;
        value.text = setting->font.face;
        break;
    case SettingType::Text:
    case SettingType::Picture:
    case SettingType::Block:
        value.text = setting->text;
        break;
    }
    return value;
}

// A write to the window's name goes to WriteWindowNumber, and its result is dropped. Geometry,
// disabled and mouse pointer are control fields; any other number must name an integer, boolean or
// colour setting of the class, and anything else is ignored.
void WriteControlProperty(const Text& name, int property, int32_t value)
{
    WindowInstance* live = LiveWindow();
    if (!live) return;
    if (name == live->record->name) {
        WriteWindowNumber(*live, property, value);
        return;
    }
    Control* control = live->Find(name);
    if (!control) return;
    // Relies on Left..Height being one contiguous range, as the indexing in WriteGeometry does.
    if (property >= CommonProperty::Left && property <= CommonProperty::Height) {
        WriteGeometry(*live, *control, property, value);
        return;
    }
    if (property == CommonProperty::Disabled) {
        control->disabled = value != 0;
        // The native edit window is enabled or disabled along with the control.
        if (control->edit) EnableWindow(control->edit, control->disabled ? FALSE : TRUE);
        InvalidateControl(*live, control);
        return;
    }
    if (property == CommonProperty::MousePointer) {
        // The value is only stored; no repaint follows.
        control->mousePointer = value;
        return;
    }
    // Visibility goes to the class's own visibility property.
    if (property == CommonProperty::Visible) property = SchemaOf(control->kind).visibleSetting;
    SettingValue* setting = control->Setting(property);
    if (!setting) return;
    switch (setting->type) {
    case SettingType::Integer:
    case SettingType::Boolean:
        WriteOwnNumber(*live, *control, property, *setting, value);
        return;
    case SettingType::Colour:
        // After a colour change the text cache is dropped and both the edit window and the control
        // are repainted.
        setting->colour = Colour::FromPacked(static_cast<uint32_t>(value));
        DropTextCache(*control);
        if (control->edit) InvalidateRect(control->edit, nullptr, TRUE);
        InvalidateControl(*live, control);
        return;
    default:
        return;
    }
}

// For the window itself, Tag is ignored and only own Text settings are stored, with Title also
// changing the caption. For controls, the order is Tag, then EditboxEx text through SetEditText,
// then Text or Picture settings. A picture text must be empty or accepted by IsKnownMaterial for
// the control's class.
void WriteControlProperty(const Text& name, int property, const Text& text)
{
    WindowInstance* live = LiveWindow();
    if (!live) return;
    WindowInstance& instance = *live;
    if (name == instance.record->name) {
        if (property == CommonProperty::Tag) return;
        if (property >= CommonProperty::FirstOwn && OwnSettingIndex(property) < instance.settings.size()) {
            SettingValue& setting = instance.settings[OwnSettingIndex(property)];
            if (setting.type != SettingType::Text) return;
            setting.text = text;
            if (property == WindowProperty::Title) SetWindowTextW(instance.hwnd, ToWide(text).c_str());
        }
        return;
    }
    Control* control = instance.Find(name);
    if (!control) return;
    if (property == CommonProperty::Tag) {
        control->tag = text;
        return;
    }
    if (control->kind == ControlClass::EditboxEx && property == EditboxExProperty::Text) {
        SetEditText(*control, text);
        return;
    }
    SettingValue* setting = control->Setting(property);
    if (!setting || (setting->type != SettingType::Text && setting->type != SettingType::Picture)) return;
    if (setting->type == SettingType::Picture && !text.empty() && !IsKnownMaterial(control->kind, text)) return;
    // An unchanged text returns before the cache drop and the repaint.
    if (setting->text == text) return;
    setting->text = text;
    DropTextCache(*control);
    InvalidateControl(instance, control);
}

// Only Block settings accept a payload. The bytes are stored in the setting's text, and for a
// WindowEx SkinImage the same bytes and size also go to SetSkinImage.
void WriteControlProperty(const Text& name, int property, const EmbeddedPayload& block)
{
    WindowInstance* live = LiveWindow();
    if (!live) return;
    WindowInstance& instance = *live;
    Control* control = instance.Find(name);
    if (!control) return;
    SettingValue* setting = control->Setting(property);
    if (!setting || setting->type != SettingType::Block) return;
    // Only a one-dimensional payload with a positive byte count is copied; e.g. dimensions 1 with
    // byteCount 300 stores 300 bytes, while dimensions 2 stores an empty text.
    size_t size = block.dimensions == 1 && block.byteCount > 0 ? static_cast<size_t>(block.byteCount) : 0;
    setting->text.assign(reinterpret_cast<const char*>(block.Bytes()), size);
    if (control->kind == ControlClass::WindowEx && property == WindowExProperty::SkinImage)
        SetSkinImage(instance, *control, block.Bytes(), size);
}

// Inserts text into an EditboxEx and returns the new length in UTF-16 units. It returns 0 when
// there is no live window or the name is not an EditboxEx.
int32_t exui_charuwenben_EditboxEx(const Text& editBox, int32_t position, const Text& text)
{
    WindowInstance* live = LiveWindow();
    if (!live) return 0;
    Control* control = live->Find(editBox);
    if (!control || control->kind != ControlClass::EditboxEx) return 0;
    if (!control->edit) {
        Text& stored = control->Setting(EditboxExProperty::Text)->text;
        std::wstring wide = ToWide(stored);
        // Without a native edit window, a negative position appends and a position past the end is
        // cut to the end; e.g. inserting into "abc" at 10 inserts at 3.
        size_t at = position < 0 ? wide.size() : std::min(wide.size(), static_cast<size_t>(position));
        wide.insert(at, ToWide(text));
        stored = FromWide(wide);
        return static_cast<int32_t>(wide.size());
    }
    HWND edit = control->edit;
    int length = GetWindowTextLengthW(edit);
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    int at;
    // -1 appends, -2 inserts at the end of the current selection, and any other number is clamped
    // to 0..length, so -5 inserts at the start.
    if (position == -1) at = length;
    else if (position == -2) at = static_cast<int>(selEnd);
    else at = std::min(std::max(position, 0), length);
    std::wstring wide = ToWide(text);
    // Collapsing the selection to the insertion point makes EM_REPLACESEL insert without replacing
    // anything; FALSE means the insertion cannot be undone.
    SendMessageW(edit, EM_SETSEL, at, at);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
    // This runs only for explicit positions, because with -1 or -2 the caret stays after the
    // inserted text. Ends at or after the insertion point move by its length; e.g. selection 2..5
    // with three characters inserted at 4 becomes 2..8.
    if (position >= 0) {
        // Keep the user's selection on the same characters.
        int shift = static_cast<int>(wide.size());
        int start = static_cast<int>(selStart), end = static_cast<int>(selEnd);
        SendMessageW(edit, EM_SETSEL, start >= at ? start + shift : start, end >= at ? end + shift : end);
    }
    return GetWindowTextLengthW(edit);
}

// Calls the handler that HandlerOf finds for this control and event; when none is bound, nothing
// happens.
void RaiseControlEvent(const Text& control, int event, int32_t argument)
{
    if (EventHandler handler = HandlerOf(control, event)) handler(argument);
}
