// The control kit: its start and end, the window definition and its handlers, the live window and its
// controls as the definition makes them, and what the kit's tests may look at.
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

// For each event binding, searches the table up to its null name, and the first entry with a
// matching name wins. The key is (control name, event), so a repeated pair keeps the last binding.
// A null table binds nothing.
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

// Each picture setting that names a material must name one known for the class; empty or absent
// settings pass.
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

// The live controls of a new window from the definition's records, each under its parent, positions within
// their ranges. False when a parent is missing.
bool MakeControls(WindowInstance& instance, const WindowDefinition& definition)
{
    // Records are taken in definition order, and Find sees only controls added so far, so a
    // parent's record must come before its children's.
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
        // A record whose parent is the window's own name lies directly on the window.
        if (record.parent != definition.window.name) {
            control->parent = instance.Find(record.parent);
            // The half-built instance is returned as failed, and the caller drops it.
            if (!control->parent) return false;
            control->parent->children.push_back(control.get());
        } else {
            instance.roots.push_back(control.get());
        }
        // Only bars and sliders have a position, and it is clamped from the start.
        if (HasPosition(*control)) ClampPosition(*control);
        instance.controls.push_back(std::move(control));
    }
    return true;
}

// Where the placement state puts a new window; the stored left and top serve only the normal state.
RECT StartPlace(const ControlRecord& window, int32_t placement)
{
    // Minimised and normal both use the stored left and top. Maximised starts at 0,0 with the
    // definition's size, and its covering of the screen is applied later in MakeNativeParts.
    RECT place = {window.left, window.top, 0, 0};
    if (placement == Placement::Centred) {
        int left = 0, top = 0;
        CentredPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), window.width, window.height,
                     left, top);
        place.left = left;
        place.top = top;
    } else if (placement == Placement::Maximised) {
        place.left = place.top = 0;
    }
    place.right = place.left + window.width;
    place.bottom = place.top + window.height;
    return place;
}

// The native parts of a new window: its edit boxes, shown as their frames are, then the placement that
// covers the screen. False when an edit box cannot be made.
bool MakeNativeParts(WindowInstance& live, int32_t placement)
{
    // Every edit box gets a native edit; the first one that cannot be made fails the whole window.
    for (const std::unique_ptr<Control>& control : live.controls)
        if (control->kind == ControlClass::EditboxEx && !CreateNativeEdit(live, *control)) return false;
    SyncNativeVisibility(live);
    // Maximised is applied only now, once the window and its edits exist.
    if (placement == Placement::Maximised) ApplyPlacement(live, Placement::Maximised);
    InvalidateAll(live);
    return true;
}

}  // namespace

KitState& State()
{
    // Made on the first call and kept until the program ends.
    static KitState state;
    return state;
}

KitStartFigures& StartFigures()
{
    static KitStartFigures figures;
    return figures;
}

double SecondsNow()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // The performance count divided by its frequency, in seconds.
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// Measures only while the first paint has not ended; start_ stays 0 otherwise, and the destructor
// then adds nothing.
StartClock::StartClock(double KitStartFigures::*figure) : figure_(figure)
{
    if (StartFigures().firstPaintEnd == 0) start_ = SecondsNow();
}

StartClock::~StartClock()
{
    KitStartFigures& figures = StartFigures();
    // Adds milliseconds: a scope of 0.0025 seconds adds 2.5 to the figure.
    if (start_ != 0 && figures.firstPaintEnd == 0) figures.*figure_ += (SecondsNow() - start_) * 1000.0;
}

WindowInstance* LiveWindow()
{
    KitState& state = State();
    // An instance whose hwnd is null is held but no longer counts as live.
    return state.window && state.window->hwnd ? state.window.get() : nullptr;
}

WindowInstance* InstanceOf(HWND hwnd)
{
    KitState& state = State();
    // There is at most one window, so any other handle gives nullptr.
    if (state.window && state.window->hwnd == hwnd) return state.window.get();
    return nullptr;
}

SettingValue* Control::Setting(int number)
{
    // Only the class's own properties are stored; a common number, or one beyond the stored
    // settings, gives nullptr.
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
    // A setting that is not there reads as 0.
    return value ? value->number : 0;
}

bool Control::OwnVisible() const
{
    int visible = SchemaOf(kind).visibleSetting;
    // A class whose schema has no visibility setting never counts as visible.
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
    // Walks up through the parents; a hidden frame anywhere above hides the control. A null
    // control is never shown.
    for (const Control* c = control; c; c = c->parent)
        if (!c->OwnVisible()) return false;
    return control != nullptr;
}

RECT ControlRect(const Control* control)
{
    RECT r = {control->left, control->top, control->left + control->width, control->top + control->height};
    // Adds each ancestor's offset: a child at (5, 5) in a frame at (100, 40) on the window lies at
    // (105, 45).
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
        // A slider takes the mouse only when it can be dragged.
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
    // nullptr when the pair was never bound.
    return found == handlers.end() ? nullptr : found->second;
}

bool HasPosition(const Control& control)
{
    return control.kind == ControlClass::ProgressbarEx || control.kind == ControlClass::SliderbarEx;
}

void ClampPosition(Control& control)
{
    // The progress bar's numbers serve sliders too, as the static_assert above guarantees.
    SettingValue* position = control.Setting(ProgressbarExProperty::Position);
    int32_t low = control.Number(ProgressbarExProperty::Minimum);
    int32_t high = control.Number(ProgressbarExProperty::Maximum);
    // An inverted range collapses to its minimum: with minimum 10 and maximum 5, any position
    // becomes 10.
    if (high < low) high = low;
    position->number = std::min(std::max(position->number, low), high);
}

}  // namespace kit

using namespace kit;

// ---- the run time's side ----------------------------------------------------------------------------

bool KitStart()
{
    KitState& state = State();
    // A second start does nothing and reports success.
    if (state.started) return true;
    if (!StartGraphics()) return false;
    if (!RegisterWindowClass()) {
        // Graphics are stopped again, so a failed start leaves nothing running and can be tried
        // again.
        StopGraphics();
        return false;
    }
    state.started = true;
    return true;
}

void KitShutdown()
{
    KitState& state = State();
    // The live window is destroyed first; then both its instance and the retired ones are freed.
    if (WindowInstance* live = LiveWindow()) DestroyWindow(live->hwnd);
    state.window.reset();
    state.retired.clear();
    if (state.started) {
        UnregisterWindowClass();
        StopGraphics();
        state.started = false;
    }
}

// Parses into a local definition and checks every material first. The kit's definition and
// handlers are replaced only when everything passes, so a failed load keeps the previous ones.
bool KitLoadDefinitionFrom(const unsigned char* bytes, size_t size, const HandlerBinding* handlers)
{
    KitState& state = State();
    WindowDefinition definition;
    if (!ParseWindowDefinition(bytes, size, definition, nullptr)) return false;
    if (!MaterialsKnown(definition.window)) return false;
    for (const ControlRecord& record : definition.controls)
        if (!MaterialsKnown(record)) return false;
    if (LiveWindow()) return false;  // the live window still uses the old records
    state.definition = std::move(definition);
    // Handlers are rebuilt from nothing, so bindings of an earlier definition do not remain.
    state.handlers.clear();
    BindHandlers(state.definition.window, handlers, state.handlers);
    for (const ControlRecord& record : state.definition.controls) BindHandlers(record, handlers, state.handlers);
    state.loaded = true;
    return true;
}

bool KitLoadDefinition(const EmbeddedPayload& block, const HandlerBinding* handlers)
{
    // Only a one-dimensional block with a byte count of zero or more is read.
    if (block.dimensions != 1 || block.byteCount < 0) return false;
    return KitLoadDefinitionFrom(block.Bytes(), static_cast<size_t>(block.byteCount), handlers);
}

KitCreateResult KitCreateWindow(const Text& windowName)
{
    KitState& state = State();
    if (!state.started || !state.loaded) return KitCreateResult::Failed;
    const WindowDefinition& definition = state.definition;
    if (definition.window.name != windowName) return KitCreateResult::NoSuchWindow;
    if (LiveWindow()) return KitCreateResult::Failed;
    // An instance that is held but no longer live is moved to retired rather than freed here.
    if (state.window) state.retired.push_back(std::move(state.window));

    auto instance = std::make_unique<WindowInstance>();
    instance->record = &definition.window;
    instance->settings = definition.window.settings;
    SettingValue& placement = instance->settings[OwnSettingIndex(WindowProperty::Placement)];
    // The placement is kept between Normal and Maximised, and that value is used from here on.
    placement.number = std::min(std::max(placement.number, Placement::Normal), Placement::Maximised);
    if (!MakeControls(*instance, definition)) return KitCreateResult::Failed;
    const RECT place = StartPlace(definition.window, placement.number);

    WindowInstance* live = instance.get();
    // The instance is already in the state while CreateInstanceWindow runs.
    state.window = std::move(instance);
    HWND hwnd = CreateInstanceWindow(*live, place);
    if (!hwnd) {
        state.window.reset();
        return KitCreateResult::Failed;
    }
    // If an edit cannot be made, the new native window is destroyed and creation fails.
    if (!MakeNativeParts(*live, placement.number)) {
        DestroyWindow(hwnd);
        return KitCreateResult::Failed;
    }
    // The creation handler runs with argument 0, after every part exists and before the window is
    // shown.
    if (EventHandler created = HandlerOf(definition.window.name, ControlEvent::Created)) created(0);
    return KitCreateResult::Created;
}

bool KitShowWindow(const Text& windowName)
{
    WindowInstance* live = LiveWindow();
    if (!live || live->record->name != windowName) return false;
    int32_t placement = live->settings[OwnSettingIndex(WindowProperty::Placement)].number;
    // A minimised placement shows the window minimised; every other placement uses SW_SHOW, with
    // Maximised already applied at creation.
    ShowWindow(live->hwnd, placement == Placement::Minimised ? SW_SHOWMINIMIZED : SW_SHOW);
    return true;
}

int KitWindowCount()
{
    // There is at most one window at a time.
    return LiveWindow() ? 1 : 0;
}

void* KitNativeWindow(const Text& windowName)
{
    WindowInstance* live = LiveWindow();
    return live && live->record->name == windowName ? live->hwnd : nullptr;
}

// ---- for the kit's own tests --------------------------------------------------------------------------

const WindowDefinition* KitDefinition()
{
    // Stays null until a definition has loaded.
    return State().loaded ? &State().definition : nullptr;
}

HWND KitWindowHandle()
{
    KitState& state = State();
    // Gives the held instance's handle even when it is no longer live, which may be null.
    return state.window ? state.window->hwnd : nullptr;
}

bool KitControlShown(const Text& name)
{
    WindowInstance* live = LiveWindow();
    // A name with no control gives false, because IsShown is false for null.
    return live && IsShown(live->Find(name));
}

bool KitControlRect(const Text& name, RECT& rect)
{
    WindowInstance* live = LiveWindow();
    Control* control = live ? live->Find(name) : nullptr;
    if (!control) return false;
    rect = ControlRect(control);
    return true;
}

HWND KitNativeEdit(const Text& name)
{
    WindowInstance* live = LiveWindow();
    Control* control = live ? live->Find(name) : nullptr;
    return control ? control->edit : nullptr;
}

void KitCentredPlace(int screenWidth, int screenHeight, int width, int height, int& left, int& top)
{
    CentredPlace(screenWidth, screenHeight, width, height, left, top);
}

const KitStartFigures& KitStartTimes()
{
    return StartFigures();
}

std::wstring KitResolvedFaceName(const Text& face)
{
    return ResolvedFaceName(face);
}
