// The installer window: one borderless top-level window whose controls are virtual (drawn into the back
// buffer, hit-tested from the topmost down), except the edit boxes (edit_box.cpp). The window procedure
// hands each message to a handler of its own; mouse input makes hover, press and click.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/kit/kit_internal.h"
#include "platform/runtime.h"

namespace kit {

namespace {

const wchar_t kWindowClass[] = L"QuellorinInstallerWindow";

bool IsMaximisedNow(const WindowInstance& instance)
{
    return IsZoomed(instance.hwnd) || instance.coversScreen;
}

bool Movable(const WindowInstance& instance)
{
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (control->kind == ControlClass::WindowEx && IsShown(control.get()) &&
            control->Number(WindowExProperty::Movable) == 0)
            return false;
    }
    return true;
}

Control* HitIn(const std::vector<Control*>& list, POINT point)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Control* control = *it;
        if (!control->OwnVisible()) continue;
        if (Control* child = HitIn(control->children, point)) return child;
        RECT r = ControlRect(control);
        if (PtInRect(&r, point) && TakesMouse(control)) return control;
    }
    return nullptr;
}

void SetHover(WindowInstance& instance, Control* hover)
{
    if (instance.hover == hover) return;
    if (instance.hover) InvalidateControl(instance, instance.hover);
    instance.hover = hover;
    if (hover) InvalidateControl(instance, hover);
}

// A step indicator the user may drag takes the position under the pointer.
void SlideTo(WindowInstance& instance, Control* slider, int x)
{
    RECT r = ControlRect(slider);
    int32_t low = slider->Number(SliderbarExProperty::Minimum);
    int32_t high = std::max(low, slider->Number(SliderbarExProperty::Maximum));
    int width = std::max(1, static_cast<int>(r.right - r.left));
    int offset = std::min(std::max(x - static_cast<int>(r.left), 0), width);
    int32_t position = low + static_cast<int32_t>((int64_t(offset) * (high - low) + width / 2) / width);
    SettingValue* setting = slider->Setting(SliderbarExProperty::Position);
    if (setting->number == position) return;
    setting->number = position;
    InvalidateControl(instance, slider);
}

void OnMouseMove(WindowInstance& instance, POINT point)
{
    if (!instance.tracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, instance.hwnd, 0};
        instance.tracking = TrackMouseEvent(&track) != FALSE;
    }
    if (instance.pressed && instance.pressed->scrollDragging) {
        DragStripTo(instance.pressed, point.y);
        return;
    }
    if (instance.pressed && instance.pressed->kind == ControlClass::SliderbarEx) {
        SlideTo(instance, instance.pressed, point.x);
        return;
    }
    Control* hit = HitTest(instance, point);
    if (instance.pressed && hit != instance.pressed) hit = nullptr;
    SetHover(instance, hit);
}

void OnButtonDown(WindowInstance& instance, POINT point)
{
    Control* hit = HitTest(instance, point);
    if (!hit || hit->disabled) return;
    if (hit->kind == ControlClass::EditboxEx) {
        ScrollStrip g = ScrollStripOf(hit);
        if (!g.scrollable || !PtInRect(&g.track, point)) {
            SetFocus(hit->edit);  // the box's margin around the edit
            return;
        }
        if (PtInRect(&g.thumb, point)) {
            hit->scrollDragging = true;
            hit->scrollDragOffset = point.y - g.thumb.top;
        } else {
            SendMessageW(hit->edit, EM_SCROLL, point.y < g.thumb.top ? SB_PAGEUP : SB_PAGEDOWN, 0);
            return;
        }
    } else if (hit->kind == ControlClass::SliderbarEx) {
        SetFocus(instance.hwnd);
        SlideTo(instance, hit, point.x);
    } else {
        SetFocus(instance.hwnd);
    }
    instance.pressed = hit;
    SetHover(instance, hit);
    InvalidateControl(instance, hit);
    SetCapture(instance.hwnd);
}

void OnButtonUp(WindowInstance& instance, POINT point)
{
    Control* pressed = instance.pressed;
    if (!pressed) return;
    bool wasScrollDrag = pressed->scrollDragging;
    pressed->scrollDragging = false;
    instance.pressed = nullptr;
    if (GetCapture() == instance.hwnd) ReleaseCapture();
    InvalidateControl(instance, pressed);
    if (wasScrollDrag) return;
    // A click: down and up on the same control, which is still shown and enabled.
    Control* hit = HitTest(instance, point);
    SetHover(instance, hit);
    if (hit != pressed || !IsShown(hit) || hit->disabled) return;
    if (hit->kind == ControlClass::ChoiceboxEx) {
        SettingValue* checked = hit->Setting(ChoiceboxExProperty::Checked);
        checked->number = checked->number ? 0 : 1;
        InvalidateControl(instance, hit);
    }
    if (EventHandler handler = HandlerOf(hit->Name(), ControlEvent::Click)) handler(0);
    // The handler may have run nested loops; nothing of the instance is touched after it.
}

void OnPaint(WindowInstance& instance)
{
    StartClock clock(&KitStartFigures::firstPaint);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(instance.hwnd, &ps);
    PaintWindow(instance, dc, ps.rcPaint);
    EndPaint(instance.hwnd, &ps);
    instance.lastPaintTick = GetTickCount();
}

void OnPaintMessage(WindowInstance& instance)
{
    OnPaint(instance);
    KitStartFigures& figures = StartFigures();
    if (figures.firstPaintEnd == 0) figures.firstPaintEnd = SecondsNow();
}

// A drag may start on the skin where no control takes the mouse, unless the window covers the screen or
// its skin is not movable.
LRESULT OnNcHitTest(WindowInstance& instance, WPARAM wParam, LPARAM lParam)
{
    LRESULT hit = DefWindowProcW(instance.hwnd, WM_NCHITTEST, wParam, lParam);
    if (hit != HTCLIENT) return hit;
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(instance.hwnd, &point);
    if (HitTest(instance, point) || instance.pressed) return HTCLIENT;
    if (IsMaximisedNow(instance) || !Movable(instance)) return HTCLIENT;
    return HTCAPTION;
}

// The arrow over the face; over an edit box the edit's own pointer shows.
bool OnSetCursor(WindowInstance& instance, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (reinterpret_cast<HWND>(wParam) != instance.hwnd) return false;
    if (LOWORD(lParam) != HTCLIENT && LOWORD(lParam) != HTCAPTION) return false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    result = TRUE;
    return true;
}

void OnMouseLeave(WindowInstance& instance)
{
    instance.tracking = false;
    if (!instance.pressed) SetHover(instance, nullptr);
}

void OnCaptureChanged(WindowInstance& instance, HWND capturing)
{
    if (!instance.pressed || capturing == instance.hwnd) return;
    instance.pressed->scrollDragging = false;
    InvalidateControl(instance, instance.pressed);
    instance.pressed = nullptr;
}

// The wheel turns the multi-line edit box under the pointer, whichever window has the focus. An edit that
// cannot use the wheel hands it back to this window; that one goes to the default procedure.
bool OnMouseWheel(WindowInstance& instance, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (instance.forwardingWheel) return false;
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(instance.hwnd, &point);
    Control* hit = HitTest(instance, point);
    if (!hit || !hit->edit || !hit->Number(EditboxExProperty::MultiLine)) return false;
    instance.forwardingWheel = true;
    result = SendMessageW(hit->edit, WM_MOUSEWHEEL, wParam, lParam);
    instance.forwardingWheel = false;
    return true;
}

// An edit box asks for its colours: its text colour on the pre-rendered background under it.
bool OnEditColours(WindowInstance& instance, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    Control* edit = EditControlOf(instance, reinterpret_cast<HWND>(lParam));
    if (!edit) return false;
    HDC dc = reinterpret_cast<HDC>(wParam);
    const Colour& colour = edit->Setting(EditboxExProperty::TextColour)->colour;
    SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
    SetBkMode(dc, TRANSPARENT);
    result = reinterpret_cast<LRESULT>(EditBackgroundBrush(instance, *edit));
    return true;
}

void OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND from = reinterpret_cast<HWND>(lParam);
    WORD code = HIWORD(wParam);
    if (from && (code == EN_VSCROLL || code == EN_HSCROLL || code == EN_CHANGE)) EditScrolled(from);
}

// The instance stays allocated (retired) until a safe moment: a handler lower on this thread's stack may
// still be on its way back through this procedure.
void OnDestroy(WindowInstance& instance)
{
    KitState& state = State();
    ReleaseInstanceResources(instance);
    instance.hwnd = nullptr;
    state.retired.push_back(std::move(state.window));
    NotifyInstallerWindowDestroyed();
}

// The window's own handling of a message; false leaves it to the default procedure.
bool HandleMessage(WindowInstance& instance, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_ERASEBKGND: result = 1; return true;
    case WM_PAINT: OnPaintMessage(instance); return true;
    case WM_TIMER:
        if (wParam != kPaintTimer) return false;
        ShowDeferred(instance);
        return true;
    case WM_SIZE:
        EnsureBackBuffer(instance);
        InvalidateAll(instance);
        return true;
    case WM_NCHITTEST: result = OnNcHitTest(instance, wParam, lParam); return true;
    case WM_SETCURSOR: return OnSetCursor(instance, wParam, lParam, result);
    case WM_MOUSEMOVE: OnMouseMove(instance, at); return true;
    case WM_MOUSELEAVE: OnMouseLeave(instance); return true;
    case WM_NCMOUSEMOVE:
        if (!instance.pressed) SetHover(instance, nullptr);
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(instance, at); return true;
    case WM_LBUTTONUP: OnButtonUp(instance, at); return true;
    case WM_CAPTURECHANGED: OnCaptureChanged(instance, reinterpret_cast<HWND>(lParam)); return true;
    case WM_MOUSEWHEEL: return OnMouseWheel(instance, wParam, lParam, result);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return OnEditColours(instance, wParam, lParam, result);
    case WM_COMMAND: OnCommand(wParam, lParam); return true;
    case WM_DESTROY: OnDestroy(instance); return true;
    default: return false;
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {  // the instance learns its window before any other message
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        static_cast<WindowInstance*>(create->lpCreateParams)->hwnd = hwnd;
    }
    WindowInstance* instance = InstanceOf(hwnd);
    LRESULT result = 0;
    if (instance && HandleMessage(*instance, message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

bool RegisterWindowClass()
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass)) return true;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void UnregisterWindowClass()
{
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

HWND CreateInstanceWindow(WindowInstance& instance, const RECT& place)
{
    const std::vector<SettingValue>& s = instance.settings;
    auto flag = [&](int number) { return s[OwnSettingIndex(number)].number != 0; };
    // Borderless: the skin draws the whole face. A minimise box and a system menu keep the desktop and the
    // task bar treating it as an ordinary window; unowned and not a tool window, so it has a task-bar button.
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (flag(WindowProperty::MinimiseBox)) style |= WS_MINIMIZEBOX;
    if (flag(WindowProperty::MaximiseBox)) style |= WS_MAXIMIZEBOX;
    if (flag(WindowProperty::CloseBox)) style |= WS_SYSMENU;
    if (flag(WindowProperty::Resizable)) style |= WS_THICKFRAME;
    DWORD exStyle = 0;
    if (flag(WindowProperty::Topmost)) exStyle |= WS_EX_TOPMOST;
    exStyle |= flag(WindowProperty::TaskBarButton) ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    std::wstring title = ToWide(s[OwnSettingIndex(WindowProperty::Title)].text);
    HWND hwnd = CreateWindowExW(exStyle, kWindowClass, title.c_str(), style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), &instance);
    if (!hwnd) {
        instance.hwnd = nullptr;
        return nullptr;
    }
    if (!EnsureBackBuffer(instance)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd;
}

Control* HitTest(WindowInstance& instance, POINT point)
{
    return HitIn(instance.roots, point);
}

}  // namespace kit
