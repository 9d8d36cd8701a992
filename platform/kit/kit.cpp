// The control kit: the window definition, the live controls and their numbered properties, and events.
#include "platform/kit/kit.h"

#include <algorithm>

#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_test_hooks.h"
#include "platform/runtime.h"

namespace kit {

namespace {

// Bars and sliders share the numbers of their position and its range.
static_assert(ProgressbarExProperty::Position == SliderbarExProperty::Position &&
                  ProgressbarExProperty::Minimum == SliderbarExProperty::Minimum &&
                  ProgressbarExProperty::Maximum == SliderbarExProperty::Maximum,
              "a bar and a slider keep their position and range under the same numbers");

bool HasPosition(const Control& control)
{
    return control.kind == ControlClass::ProgressbarEx || control.kind == ControlClass::SliderbarEx;
}

// The settings that move a bar's or a slider's position back into its range when they change.
bool IsPositionOf(const Control& control, int number)
{
    return HasPosition(control) && number >= ProgressbarExProperty::Position &&
           number <= ProgressbarExProperty::Maximum;
}

void ClampPosition(Control& control)
{
    SettingValue* position = control.Setting(ProgressbarExProperty::Position);
    int32_t low = control.Number(ProgressbarExProperty::Minimum), high = control.Number(ProgressbarExProperty::Maximum);
    if (high < low) high = low;
    position->number = std::min(std::max(position->number, low), high);
}

int VisibleSettingOf(ControlClass kind)
{
    return SchemaOf(kind).visibleSetting;
}

void BindHandlers(const ControlRecord& record, const HandlerBinding* table,
                  std::map<std::pair<Text, int>, EventHandler>& out)
{
    for (const EventBinding& binding : record.events) {
        for (const HandlerBinding* h = table; h && h->name; ++h) {
            if (binding.handler == h->name) {
                out[{record.name, binding.event}] = h->handler;
                break;
            }
        }
    }
}

bool MaterialsKnown(const ControlRecord& record)
{
    const ClassSchema& schema = SchemaOf(record.kind);
    for (const SettingSchema& s : schema.settings) {
        if (s.type != SettingType::Picture) continue;
        const SettingValue* value = record.Setting(s.number);
        if (value && !value->text.empty() && !IsKnownMaterial(record.kind, value->text)) return false;
    }
    return true;
}

void ShowChanged(WindowInstance& instance, Control& control)
{
    InvalidateControl(instance, &control);
    SyncNativeVisibility(instance);
    if (instance.hover && !IsShown(instance.hover)) instance.hover = nullptr;
}

bool WriteWindowNumber(WindowInstance& instance, int property, int32_t value)
{
    HWND hwnd = instance.hwnd;
    RECT r;
    GetWindowRect(hwnd, &r);
    switch (property) {
    case CommonProperty::Left:
    case CommonProperty::Top:
        SetWindowPos(hwnd, nullptr, property == CommonProperty::Left ? value : r.left,
                     property == CommonProperty::Top ? value : r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
        EnableWindow(hwnd, value ? FALSE : TRUE);
        return true;
    case WindowProperty::Placement: {
        int32_t state = std::min(std::max(value, Placement::Normal), Placement::Maximised);
        instance.settings[OwnSettingIndex(WindowProperty::Placement)].number = state;
        if (IsWindowVisible(hwnd)) ApplyPlacement(instance, state);
        return true;
    }
    default:
        break;
    }
    if (property >= CommonProperty::FirstOwn && OwnSettingIndex(property) < instance.settings.size()) {
        SettingValue& setting = instance.settings[OwnSettingIndex(property)];
        if (setting.type == SettingType::Integer || setting.type == SettingType::Boolean) {
            setting.number = setting.type == SettingType::Boolean ? (value != 0) : value;
            return true;
        }
        if (setting.type == SettingType::Colour) {
            setting.colour = Colour::FromPacked(static_cast<uint32_t>(value));
            InvalidateAll(instance);
            return true;
        }
    }
    return false;
}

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
    case CommonProperty::Disabled: value.number = IsWindowEnabled(instance.hwnd) ? 0 : 1; return value;
    case CommonProperty::MousePointer: value.number = instance.record->mousePointer; return value;
    default: break;
    }
    if (property >= CommonProperty::FirstOwn && OwnSettingIndex(property) < instance.settings.size()) {
        const SettingValue& setting = instance.settings[OwnSettingIndex(property)];
        value.number = setting.type == SettingType::Colour ? static_cast<int32_t>(setting.colour.Packed())
                                                           : setting.number;
        value.text = setting.text;
    }
    return value;
}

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
    int length = GetWindowTextLengthW(control.edit);
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(control.edit, &wide[0], length + 1);
    wide.resize(static_cast<size_t>(std::max(got, 0)));
    return FromWide(wide);
}

}  // namespace

KitState& State()
{
    static KitState state;
    return state;
}

SettingValue* Control::Setting(int number)
{
    if (number < CommonProperty::FirstOwn || OwnSettingIndex(number) >= settings.size()) return nullptr;
    return &settings[OwnSettingIndex(number)];
}

const SettingValue* Control::Setting(int number) const
{
    if (number < CommonProperty::FirstOwn || OwnSettingIndex(number) >= settings.size()) return nullptr;
    return &settings[OwnSettingIndex(number)];
}

int32_t Control::Number(int number) const
{
    const SettingValue* value = Setting(number);
    return value ? value->number : 0;
}

bool Control::OwnVisible() const
{
    int visible = VisibleSettingOf(kind);
    return visible != 0 && Number(visible) != 0;
}

Control* WindowInstance::Find(const Text& name) const
{
    for (const std::unique_ptr<Control>& control : controls)
        if (control->Name() == name) return control.get();
    return nullptr;
}

bool IsShown(const Control* control)
{
    for (const Control* c = control; c; c = c->parent)
        if (!c->OwnVisible()) return false;
    return control != nullptr;
}

RECT ControlRect(const Control* control)
{
    RECT r = {control->left, control->top, control->left + control->width, control->top + control->height};
    for (const Control* p = control->parent; p; p = p->parent) OffsetRect(&r, p->left, p->top);
    return r;
}

bool TakesMouse(const Control* control)
{
    switch (control->kind) {
    case ControlClass::ButtonEx:
    case ControlClass::SuperbuttonEx:
    case ControlClass::ChoiceboxEx:
        return true;
    case ControlClass::EditboxEx:
        return true;
    case ControlClass::SliderbarEx:
        return control->Number(SliderbarExProperty::Draggable) != 0;
    default:
        break;
    }
    // A passive control takes the mouse only when one of its events has a handler.
    for (const EventBinding& binding : control->record->events)
        if (HandlerOf(control->Name(), binding.event)) return true;
    return false;
}

EventHandler HandlerOf(const Text& control, int event)
{
    const std::map<std::pair<Text, int>, EventHandler>& handlers = State().handlers;
    auto found = handlers.find({control, event});
    return found == handlers.end() ? nullptr : found->second;
}

}  // namespace kit

using namespace kit;

// ---- the run time's side ----------------------------------------------------------------------------

bool KitStart()
{
    KitState& state = State();
    if (state.started) return true;
    if (!StartGraphics()) return false;
    if (!RegisterWindowClass()) {
        StopGraphics();
        return false;
    }
    state.started = true;
    return true;
}

void KitShutdown()
{
    KitState& state = State();
    if (state.window && state.window->hwnd) DestroyWindow(state.window->hwnd);
    state.window.reset();
    state.retired.clear();
    if (state.started) {
        UnregisterWindowClass();
        StopGraphics();
        state.started = false;
    }
}

bool KitLoadDefinitionFrom(const unsigned char* bytes, size_t size, const HandlerBinding* handlers)
{
    KitState& state = State();
    WindowDefinition definition;
    if (!ParseWindowDefinition(bytes, size, definition, nullptr)) return false;
    if (!MaterialsKnown(definition.window)) return false;
    for (const ControlRecord& record : definition.controls)
        if (!MaterialsKnown(record)) return false;
    if (state.window && state.window->hwnd) return false;  // the live window still uses the old records
    state.definition = std::move(definition);
    state.handlers.clear();
    BindHandlers(state.definition.window, handlers, state.handlers);
    for (const ControlRecord& record : state.definition.controls) BindHandlers(record, handlers, state.handlers);
    state.loaded = true;
    return true;
}

bool KitLoadDefinition(const EmbeddedPayload& block, const HandlerBinding* handlers)
{
    if (block.dimensions != 1 || block.byteCount < 0) return false;
    return KitLoadDefinitionFrom(block.Bytes(), static_cast<size_t>(block.byteCount), handlers);
}

KitCreateResult KitCreateWindow(const Text& windowName)
{
    KitState& state = State();
    if (!state.started || !state.loaded) return KitCreateResult::Failed;
    const WindowDefinition& definition = state.definition;
    if (definition.window.name != windowName) return KitCreateResult::NoSuchWindow;
    if (state.window && state.window->hwnd) return KitCreateResult::Failed;
    if (state.window) state.retired.push_back(std::move(state.window));

    auto instance = std::make_unique<WindowInstance>();
    instance->record = &definition.window;
    instance->settings = definition.window.settings;
    SettingValue& placement = instance->settings[OwnSettingIndex(WindowProperty::Placement)];
    placement.number = std::min(std::max(placement.number, Placement::Normal), Placement::Maximised);

    for (const ControlRecord& record : definition.controls) {
        auto control = std::make_unique<Control>();
        control->record = &record;
        control->kind = record.kind;
        control->left = record.left;
        control->top = record.top;
        control->width = record.width;
        control->height = record.height;
        control->tag = record.tag;
        control->disabled = record.disabled;
        control->mousePointer = record.mousePointer;
        control->settings = record.settings;
        if (record.parent != definition.window.name) {
            control->parent = instance->Find(record.parent);
            if (!control->parent) return KitCreateResult::Failed;
            control->parent->children.push_back(control.get());
        } else {
            instance->roots.push_back(control.get());
        }
        if (HasPosition(*control)) ClampPosition(*control);
        instance->controls.push_back(std::move(control));
    }

    // Where the placement state puts the window; the stored left and top serve only the normal state.
    int width = definition.window.width, height = definition.window.height;
    RECT place = {definition.window.left, definition.window.top, 0, 0};
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (placement.number == Placement::Centred) {
        int left = 0, top = 0;
        CentredPlace(screenWidth, screenHeight, width, height, left, top);
        place.left = left;
        place.top = top;
    } else if (placement.number == Placement::Maximised) {
        place.left = place.top = 0;
    }
    place.right = place.left + width;
    place.bottom = place.top + height;

    WindowInstance* live = instance.get();
    state.window = std::move(instance);
    HWND hwnd = CreateInstanceWindow(*live, place);
    if (!hwnd) {
        state.window.reset();
        return KitCreateResult::Failed;
    }
    for (const std::unique_ptr<Control>& control : live->controls) {
        if (control->kind == ControlClass::EditboxEx && !CreateNativeEdit(*live, *control)) {
            DestroyWindow(hwnd);
            return KitCreateResult::Failed;
        }
    }
    SyncNativeVisibility(*live);
    if (placement.number == Placement::Maximised) ApplyPlacement(*live, Placement::Maximised);
    InvalidateAll(*live);

    if (EventHandler created = HandlerOf(definition.window.name, ControlEvent::Created)) created(0);
    return KitCreateResult::Created;
}

bool KitShowWindow(const Text& windowName)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd || state.window->record->name != windowName) return false;
    WindowInstance& instance = *state.window;
    int32_t placement = instance.settings[OwnSettingIndex(WindowProperty::Placement)].number;
    ShowWindow(instance.hwnd, placement == Placement::Minimised ? SW_SHOWMINIMIZED : SW_SHOW);
    return true;
}

int KitWindowCount()
{
    KitState& state = State();
    return state.window && state.window->hwnd ? 1 : 0;
}

// ---- the handlers' side ------------------------------------------------------------------------------

PropertyValue ReadControlProperty(const Text& name, int property)
{
    PropertyValue value;
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return value;
    WindowInstance& instance = *state.window;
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

void WriteControlProperty(const Text& name, int property, int32_t value)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return;
    WindowInstance& instance = *state.window;
    if (name == instance.record->name) {
        WriteWindowNumber(instance, property, value);
        return;
    }
    Control* control = instance.Find(name);
    if (!control) return;
    int visibleSetting = VisibleSettingOf(control->kind);
    if (property >= CommonProperty::Left && property <= CommonProperty::Height) {
        InvalidateControl(instance, control);
        int32_t* fields[4] = {&control->left, &control->top, &control->width, &control->height};
        *fields[property - CommonProperty::Left] = property >= CommonProperty::Width ? std::max(value, 0) : value;
        for (const std::unique_ptr<Control>& c : instance.controls)
            if (c->edit) LayoutNativeEdit(instance, *c);
        InvalidateControl(instance, control);
        return;
    }
    if (property == CommonProperty::Visible) property = visibleSetting;
    if (property == CommonProperty::Disabled) {
        control->disabled = value != 0;
        if (control->edit) EnableWindow(control->edit, control->disabled ? FALSE : TRUE);
        InvalidateControl(instance, control);
        return;
    }
    if (property == CommonProperty::MousePointer) {
        control->mousePointer = value;
        return;
    }
    SettingValue* setting = control->Setting(property);
    if (!setting) return;
    switch (setting->type) {
    case SettingType::Integer:
    case SettingType::Boolean: {
        int32_t stored = setting->type == SettingType::Boolean ? (value != 0 ? 1 : 0) : value;
        int32_t before = setting->number;
        setting->number = stored;
        if (IsPositionOf(*control, property)) ClampPosition(*control);
        if (setting->number == before) return;
        if (property == visibleSetting) {
            ShowChanged(instance, *control);
            return;
        }
        if (control->kind == ControlClass::EditboxEx && property == EditboxExProperty::ReadOnly && control->edit)
            SendMessageW(control->edit, EM_SETREADONLY, setting->number ? TRUE : FALSE, 0);
        if (control->kind == ControlClass::EditboxEx && property == EditboxExProperty::MaximumLength && control->edit)
            SendMessageW(control->edit, EM_SETLIMITTEXT, setting->number > 0 ? setting->number : 0, 0);
        if (control->kind == ControlClass::LabelEx) DropTextCache(*control);
        InvalidateControl(instance, control);
        return;
    }
    case SettingType::Colour:
        setting->colour = Colour::FromPacked(static_cast<uint32_t>(value));
        DropTextCache(*control);
        if (control->edit) InvalidateRect(control->edit, nullptr, TRUE);
        InvalidateControl(instance, control);
        return;
    default:
        return;
    }
}

void WriteControlProperty(const Text& name, int property, const Text& text)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return;
    WindowInstance& instance = *state.window;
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
    if (setting->text == text) return;
    setting->text = text;
    DropTextCache(*control);
    InvalidateControl(instance, control);
}

void WriteControlProperty(const Text& name, int property, const EmbeddedPayload& block)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return;
    WindowInstance& instance = *state.window;
    Control* control = instance.Find(name);
    if (!control) return;
    SettingValue* setting = control->Setting(property);
    if (!setting || setting->type != SettingType::Block) return;
    size_t size = block.dimensions == 1 && block.byteCount > 0 ? static_cast<size_t>(block.byteCount) : 0;
    setting->text.assign(reinterpret_cast<const char*>(block.Bytes()), size);
    if (control->kind == ControlClass::WindowEx && property == WindowExProperty::SkinImage)
        SetSkinImage(instance, *control, block.Bytes(), size);
}

int32_t exui_charuwenben_EditboxEx(const Text& editBox, int32_t position, const Text& text)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return 0;
    Control* control = state.window->Find(editBox);
    if (!control || control->kind != ControlClass::EditboxEx) return 0;
    if (!control->edit) {
        Text& stored = control->Setting(EditboxExProperty::Text)->text;
        std::wstring wide = ToWide(stored);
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
    if (position == -1) at = length;
    else if (position == -2) at = static_cast<int>(selEnd);
    else at = std::min(std::max(position, 0), length);
    std::wstring wide = ToWide(text);
    SendMessageW(edit, EM_SETSEL, at, at);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
    if (position >= 0) {
        // Keep the user's selection on the same characters.
        int shift = static_cast<int>(wide.size());
        int start = static_cast<int>(selStart), end = static_cast<int>(selEnd);
        SendMessageW(edit, EM_SETSEL, start >= at ? start + shift : start, end >= at ? end + shift : end);
    }
    return GetWindowTextLengthW(edit);
}

void RaiseControlEvent(const Text& control, int event, int32_t argument)
{
    if (EventHandler handler = HandlerOf(control, event)) handler(argument);
}

// ---- for the kit's own tests --------------------------------------------------------------------------

const WindowDefinition* KitDefinition()
{
    return State().loaded ? &State().definition : nullptr;
}

HWND KitWindowHandle()
{
    KitState& state = State();
    return state.window ? state.window->hwnd : nullptr;
}

bool KitControlShown(const Text& name)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return false;
    return IsShown(state.window->Find(name));
}

bool KitControlRect(const Text& name, RECT& rect)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return false;
    Control* control = state.window->Find(name);
    if (!control) return false;
    rect = ControlRect(control);
    return true;
}

HWND KitNativeEdit(const Text& name)
{
    KitState& state = State();
    if (!state.window || !state.window->hwnd) return nullptr;
    Control* control = state.window->Find(name);
    return control ? control->edit : nullptr;
}

void KitCentredPlace(int screenWidth, int screenHeight, int width, int height, int& left, int& top)
{
    CentredPlace(screenWidth, screenHeight, width, height, left, top);
}

std::wstring KitResolvedFaceName(const Text& face)
{
    return ResolvedFaceName(face);
}
