// The installer window: one borderless top-level window whose controls are virtual (drawn into the back
// buffer, hit-tested from the topmost down), except the edit boxes, which are native EDIT controls
// skinned with the pre-rendered background under them.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/kit/kit_internal.h"
#include "platform/runtime.h"

namespace kit {

namespace {

const wchar_t kWindowClass[] = L"QuellorinInstallerWindow";
const int kScrollStripWidth = 6;
const UINT_PTR kEditSubclassId = 1;

WindowInstance* InstanceOf(HWND hwnd)
{
    KitState& state = State();
    if (state.window && state.window->hwnd == hwnd) return state.window.get();
    return nullptr;
}

Control* EditOf(WindowInstance& instance, HWND edit)
{
    for (const std::unique_ptr<Control>& control : instance.controls)
        if (control->edit == edit) return control.get();
    return nullptr;
}

bool IsMaximisedNow(const WindowInstance& instance)
{
    return IsZoomed(instance.hwnd) || instance.coversScreen;
}

bool Movable(const WindowInstance& instance)
{
    for (const std::unique_ptr<Control>& control : instance.controls)
        if (control->kind == ControlClass::WindowEx && IsShown(control.get()) && control->Number(WindowExProperty::Movable) == 0)
            return false;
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

// The scroll strip of a multi-line edit box: thumb place from the edit's first visible line.
struct StripGeometry {
    RECT track = {0, 0, 0, 0};
    RECT thumb = {0, 0, 0, 0};
    int lines = 0, visible = 0, first = 0;
    bool scrollable = false;
};

StripGeometry StripOf(const Control* control)
{
    StripGeometry g;
    g.track = ScrollStripRect(control);
    if (IsRectEmpty(&g.track) || !control->edit) return g;
    RECT client;
    GetClientRect(control->edit, &client);
    g.lines = static_cast<int>(SendMessageW(control->edit, EM_GETLINECOUNT, 0, 0));
    g.first = static_cast<int>(SendMessageW(control->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    g.visible = std::max(1, static_cast<int>(client.bottom / std::max(1, control->editLineHeight)));
    if (g.lines <= g.visible) return g;
    g.scrollable = true;
    int trackHeight = g.track.bottom - g.track.top;
    int thumbHeight = std::max(16, trackHeight * g.visible / g.lines);
    thumbHeight = std::min(thumbHeight, trackHeight);
    int range = g.lines - g.visible;
    int top = g.track.top + (trackHeight - thumbHeight) * std::min(g.first, range) / range;
    g.thumb = {g.track.left, top, g.track.right, top + thumbHeight};
    return g;
}

void DragStripTo(Control* control, int y)
{
    StripGeometry g = StripOf(control);
    if (!g.scrollable) return;
    int trackHeight = g.track.bottom - g.track.top;
    int thumbHeight = g.thumb.bottom - g.thumb.top;
    int room = std::max(1, trackHeight - thumbHeight);
    int offset = std::min(std::max(y - control->scrollDragOffset - static_cast<int>(g.track.top), 0), room);
    int range = g.lines - g.visible;
    int wanted = (offset * range + room / 2) / room;
    if (wanted != g.first) SendMessageW(control->edit, EM_LINESCROLL, 0, wanted - g.first);
}

// Redraws an edit box whose content moved: scrolling moves pixels, background included.
void EditScrolled(HWND edit)
{
    HWND parent = GetParent(edit);
    WindowInstance* instance = InstanceOf(parent);
    if (!instance) return;
    InvalidateRect(edit, nullptr, TRUE);
    if (Control* control = EditOf(*instance, edit)) {
        RECT strip = ScrollStripRect(control);
        if (!IsRectEmpty(&strip)) Invalidate(*instance, strip);
    }
}

// Messages after which an edit box may show another part of its text.
bool MayScroll(UINT message)
{
    switch (message) {
    case WM_VSCROLL: case WM_HSCROLL: case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL: case WM_KEYDOWN: case WM_CHAR:
    case WM_TIMER: case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_SETTEXT: case WM_SIZE:
    case WM_PASTE: case WM_CUT: case WM_CLEAR: case WM_UNDO: case WM_SETFONT: case WM_IME_CHAR:
    case WM_IME_COMPOSITION: case WM_IME_ENDCOMPOSITION: case EM_REPLACESEL: case EM_SETSEL: case EM_LINESCROLL:
    case EM_SCROLL: case EM_SCROLLCARET: case EM_UNDO:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK EditSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, EditSubclass, kEditSubclassId);
        return DefSubclassProc(edit, message, wParam, lParam);
    }
    if (!MayScroll(message)) return DefSubclassProc(edit, message, wParam, lParam);
    LRESULT firstBefore = DefSubclassProc(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
    if (IsWindow(edit) && DefSubclassProc(edit, EM_GETFIRSTVISIBLELINE, 0, 0) != firstBefore) EditScrolled(edit);
    return result;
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
        StripGeometry g = StripOf(hit);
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

void OnButtonUp(HWND hwnd, WindowInstance& instance, POINT point)
{
    Control* pressed = instance.pressed;
    if (!pressed) return;
    bool wasScrollDrag = pressed->scrollDragging;
    pressed->scrollDragging = false;
    instance.pressed = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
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

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* instance = static_cast<WindowInstance*>(create->lpCreateParams);
        instance->hwnd = hwnd;
    }
    WindowInstance* instance = InstanceOf(hwnd);
    if (!instance) return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintWindow(*instance, dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE: {
        EnsureBackBuffer(*instance);
        InvalidateAll(*instance);
        return 0;
    }
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProcW(hwnd, message, wParam, lParam);
        if (hit != HTCLIENT) return hit;
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &point);
        if (HitTest(*instance, point) || instance->pressed) return HTCLIENT;
        if (IsMaximisedNow(*instance) || !Movable(*instance)) return HTCLIENT;
        return HTCAPTION;
    }
    case WM_SETCURSOR:
        // Over an edit box the edit's own pointer shows.
        if (reinterpret_cast<HWND>(wParam) == hwnd && (LOWORD(lParam) == HTCLIENT || LOWORD(lParam) == HTCAPTION)) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(*instance, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSELEAVE:
        instance->tracking = false;
        if (!instance->pressed) SetHover(*instance, nullptr);
        return 0;
    case WM_NCMOUSEMOVE:
        if (!instance->pressed) SetHover(*instance, nullptr);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(*instance, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(hwnd, *instance, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CAPTURECHANGED:
        if (instance->pressed && reinterpret_cast<HWND>(lParam) != hwnd) {
            instance->pressed->scrollDragging = false;
            InvalidateControl(*instance, instance->pressed);
            instance->pressed = nullptr;
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel turns the edit box under the pointer, whichever window has the focus.
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &point);
        Control* hit = HitTest(*instance, point);
        // Only a multi-line box scrolls; a one-line edit hands the wheel back to its parent.
        static bool forwarding = false;
        if (hit && hit->edit && hit->Number(EditboxExProperty::MultiLine) && !forwarding) {
            forwarding = true;
            LRESULT result = SendMessageW(hit->edit, message, wParam, lParam);
            forwarding = false;
            return result;
        }
        break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        Control* edit = EditOf(*instance, reinterpret_cast<HWND>(lParam));
        if (!edit) break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        const Colour& colour = edit->Setting(EditboxExProperty::TextColour)->colour;
        SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(EditBackgroundBrush(*instance, *edit));
    }
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        WORD code = HIWORD(wParam);
        if (from && (code == EN_VSCROLL || code == EN_HSCROLL || code == EN_CHANGE)) EditScrolled(from);
        return 0;
    }
    case WM_GETMINMAXINFO:
        break;
    case WM_DESTROY: {
        // The instance stays allocated (retired) until a safe moment: a handler lower on this thread's stack
        // may still be on its way back through this procedure.
        KitState& state = State();
        ReleaseInstanceResources(*instance);
        instance->hwnd = nullptr;
        state.retired.push_back(std::move(state.window));
        NotifyInstallerWindowDestroyed();
        return 0;
    }
    default:
        break;
    }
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

bool CreateNativeEdit(WindowInstance& instance, Control& control)
{
    bool multiLine = control.Number(EditboxExProperty::MultiLine) != 0;
    DWORD style = WS_CHILD | ES_LEFT;
    if (multiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    else style |= ES_AUTOHSCROLL;
    if (control.Number(EditboxExProperty::HorizontalScrollBar) || !multiLine) style |= ES_AUTOHSCROLL;
    if (control.Number(EditboxExProperty::ReadOnly)) style |= ES_READONLY;
    if (control.Number(EditboxExProperty::Password) && !multiLine) style |= ES_PASSWORD;
    HWND edit = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 10, 10, instance.hwnd, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!edit) return false;
    control.edit = edit;
    control.editFont = CreateEditFont(control.Setting(EditboxExProperty::Font)->font);
    if (control.editFont) {
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(control.editFont), FALSE);
        HDC dc = GetDC(edit);
        HGDIOBJ old = SelectObject(dc, control.editFont);
        TEXTMETRICW metrics;
        if (GetTextMetricsW(dc, &metrics)) control.editLineHeight = metrics.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(edit, dc);
    }
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    int32_t limit = control.Number(EditboxExProperty::MaximumLength);
    SendMessageW(edit, EM_SETLIMITTEXT, limit > 0 ? limit : 0, 0);
    SetWindowTextW(edit, ToWide(control.Setting(EditboxExProperty::Text)->text).c_str());
    if (control.disabled) EnableWindow(edit, FALSE);
    SetWindowSubclass(edit, EditSubclass, kEditSubclassId, 0);
    LayoutNativeEdit(instance, control);
    return true;
}

RECT ScrollStripRect(const Control* control)
{
    RECT strip = {0, 0, 0, 0};
    if (control->kind != ControlClass::EditboxEx || !control->Number(EditboxExProperty::MultiLine) ||
        !control->Number(EditboxExProperty::VerticalScrollBar))
        return strip;
    RECT r = ControlRect(control);
    int margin = std::max(0, control->Number(EditboxExProperty::InnerMargin));
    int inset = std::max(2, margin / 2);
    strip = {r.right - inset - kScrollStripWidth, r.top + inset, r.right - inset, r.bottom - inset};
    if (strip.bottom <= strip.top) SetRectEmpty(&strip);
    return strip;
}

void LayoutNativeEdit(WindowInstance&, Control& control)
{
    if (!control.edit) return;
    RECT r = ControlRect(&control);
    int margin = std::max(0, control.Number(EditboxExProperty::InnerMargin));
    int left = r.left + margin, right = r.right - margin;
    int top, height;
    if (control.Number(EditboxExProperty::MultiLine)) {
        top = r.top + margin;
        height = std::max(0, static_cast<int>(r.bottom - r.top) - 2 * margin);
        RECT strip = ScrollStripRect(&control);
        if (!IsRectEmpty(&strip)) right = strip.left - 2;
    } else {
        height = std::min(control.editLineHeight, static_cast<int>(r.bottom - r.top));
        top = r.top + (r.bottom - r.top - height) / 2;
    }
    SetWindowPos(control.edit, nullptr, left, top, std::max(0, right - left), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    control.editBrushStale = true;
}

void SyncNativeVisibility(WindowInstance& instance)
{
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (!control->edit) continue;
        bool shown = IsShown(control.get());
        bool visibleNow = (GetWindowLongW(control->edit, GWL_STYLE) & WS_VISIBLE) != 0;
        if (visibleNow == shown) continue;
        if (!shown && GetFocus() == control->edit) SetFocus(instance.hwnd);
        control->editBrushStale = true;
        ShowWindow(control->edit, shown ? SW_SHOWNA : SW_HIDE);
    }
}

void CentredPlace(int screenWidth, int screenHeight, int width, int height, int& left, int& top)
{
    left = (screenWidth - width) / 2;  // integer division truncates toward zero
    top = (screenHeight - height) / 2;
}

void ApplyPlacement(WindowInstance& instance, int32_t state)
{
    HWND hwnd = instance.hwnd;
    auto leaveScreenCover = [&]() {
        if (!instance.coversScreen) return;
        instance.coversScreen = false;
        const RECT& n = instance.normalRect;
        SetWindowPos(hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    switch (state) {
    case Placement::Normal:
        if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);
        leaveScreenCover();
        ShowWindow(hwnd, SW_SHOWNORMAL);
        break;
    case Placement::Centred: {
        if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        leaveScreenCover();
        RECT r;
        GetWindowRect(hwnd, &r);
        int left = 0, top = 0;
        CentredPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.right - r.left,
                     r.bottom - r.top, left, top);
        if (r.left != left || r.top != top)
            SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case Placement::Minimised:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case Placement::Maximised:
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME) {
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        }
        if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        if (!instance.coversScreen) GetWindowRect(hwnd, &instance.normalRect);
        instance.coversScreen = true;
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    default:
        break;
    }
}

Control* HitTest(WindowInstance& instance, POINT point)
{
    return HitIn(instance.roots, point);
}

}  // namespace kit
