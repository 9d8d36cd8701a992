// The edit boxes: native EDIT controls over the face, laid out inside their boxes, skinned with the
// pre-rendered background under them, redrawn whenever their text moves; and the scroll strip that the kit
// draws beside a multi-line box, whose one geometry serves both its drawing and its grabbing.
#include <windows.h>

#include <algorithm>

#include "platform/kit/kit_internal.h"

namespace kit {

namespace {

// Width in pixels of the scroll strip; ScrollTrackOf places it inset from the box's right edge.
const int kScrollStripWidth = 6;

// The track of the scroll strip along the box's right edge, inside its margin; empty when the box has none.
RECT ScrollTrackOf(const Control* control)
{
    RECT strip = {0, 0, 0, 0};
    if (control->kind != ControlClass::EditboxEx || !control->Number(EditboxExProperty::MultiLine) ||
        !control->Number(EditboxExProperty::VerticalScrollBar))
        return strip;
    RECT r = ControlRect(control);
    int margin = std::max(0, control->Number(EditboxExProperty::InnerMargin));
    // The inset is half the inner margin, never under 2 pixels. For example, with margin 10 the
    // inset is 5, so a box spanning right 200, top 50 and bottom 150 gets the strip {189, 55, 195,
    // 145}; with margin 0 or 3 the inset is 2.
    int inset = std::max(2, margin / 2);
    strip = {r.right - inset - kScrollStripWidth, r.top + inset, r.right - inset, r.bottom - inset};
    // A box no taller than twice the inset gets no strip, and callers test for that with
    // IsRectEmpty.
    if (strip.bottom <= strip.top) SetRectEmpty(&strip);
    return strip;
}

// Messages after which an edit box may show another part of its text.
bool MayScroll(UINT message)
{
    // Input, timers, text changes and edit messages are listed here; any other message goes
    // straight to the edit without the two extra first-line queries.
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

// The edit's own procedure, kept in its user data while the kit's procedure stands in front of it.
WNDPROC OwnEditProc(HWND edit)
{
    // CreateNativeEdit stores this before it puts EditProc in place, so the user data must hold
    // the edit's original procedure for the whole life of the subclass.
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_USERDATA));
}

// Asks for the first visible line before and after the edit's own procedure handles a message that
// may scroll, and calls EditScrolled only when it changed. Only vertical movement is noticed this
// way.
LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC own = OwnEditProc(edit);
    if (!MayScroll(message)) return CallWindowProcW(own, edit, message, wParam, lParam);
    // The query goes to the own procedure directly, so it does not pass through EditProc again.
    LRESULT firstBefore = CallWindowProcW(own, edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    LRESULT result = CallWindowProcW(own, edit, message, wParam, lParam);
    // The edit may be gone once its procedure returns, so it is checked before it is asked again.
    if (IsWindow(edit) && CallWindowProcW(own, edit, EM_GETFIRSTVISIBLELINE, 0, 0) != firstBefore) EditScrolled(edit);
    return result;
}

}  // namespace

// Searches in definition order; the result is nullptr when no control owns the handle.
Control* EditControlOf(WindowInstance& instance, HWND edit)
{
    for (const std::unique_ptr<Control>& control : instance.controls)
        if (control->edit == edit) return control.get();
    return nullptr;
}

ScrollStrip ScrollStripOf(const Control* control)
{
    ScrollStrip g;
    g.track = ScrollTrackOf(control);
    if (IsRectEmpty(&g.track) || !control->edit) return g;
    RECT client;
    GetClientRect(control->edit, &client);
    g.lines = static_cast<int>(SendMessageW(control->edit, EM_GETLINECOUNT, 0, 0));
    g.first = static_cast<int>(SendMessageW(control->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    // Whole lines only, and at least 1: a client height of 80 with line height 16 gives 5. The
    // line height never counts as less than 1.
    g.visible = std::max(1, static_cast<int>(client.bottom / std::max(1, control->editLineHeight)));
    // When every line fits, scrollable stays false and the thumb stays empty, so there is nothing
    // to draw or grab.
    if (g.lines <= g.visible) return g;
    g.scrollable = true;
    int trackHeight = g.track.bottom - g.track.top;
    // At least 16 pixels so the thumb can be grabbed, but never taller than the track.
    int thumbHeight = std::max(16, trackHeight * g.visible / g.lines);
    thumbHeight = std::min(thumbHeight, trackHeight);
    int range = g.lines - g.visible;
    // The first line is capped at the range, so the thumb stops at the track's bottom.
    int top = g.track.top + (trackHeight - thumbHeight) * std::min(g.first, range) / range;
    g.thumb = {g.track.left, top, g.track.right, top + thumbHeight};
    return g;
}

// Reverses the thumb placement of ScrollStripOf: the thumb's wanted top, taken as the pointer
// minus scrollDragOffset, becomes a first line. The edit is then scrolled by the difference in
// lines.
void DragStripTo(Control* control, int y)
{
    ScrollStrip g = ScrollStripOf(control);
    if (!g.scrollable) return;
    int trackHeight = g.track.bottom - g.track.top;
    int thumbHeight = g.thumb.bottom - g.thumb.top;
    int room = std::max(1, trackHeight - thumbHeight);
    // The thumb's top within the track, held between 0 and the free room.
    int offset = std::min(std::max(y - control->scrollDragOffset - static_cast<int>(g.track.top), 0), room);
    int range = g.lines - g.visible;
    // Rounds to the nearest line. For example, room 60, range 20 and offset 16 give (320 + 30) /
    // 60 = 5.
    int wanted = (offset * range + room / 2) / room;
    // EM_LINESCROLL is relative, and because it passes through EditProc the redraw follows on its
    // own.
    if (wanted != g.first) SendMessageW(control->edit, EM_LINESCROLL, 0, wanted - g.first);
}

// Redraws an edit box whose content moved: scrolling moves pixels, background included.
void EditScrolled(HWND edit)
{
    HWND parent = GetParent(edit);
    WindowInstance* instance = InstanceOf(parent);
    // Only the kit's own window has an instance; an edit under any other parent is left alone.
    if (!instance) return;
    // The whole edit is invalidated with erasing, since the scrolled pixels carried the background
    // along.
    InvalidateRect(edit, nullptr, TRUE);
    if (Control* control = EditControlOf(*instance, edit)) {
        RECT strip = ScrollTrackOf(control);
        // The kit, not the edit, draws the strip on the face, so its track is marked in the back
        // buffer.
        if (!IsRectEmpty(&strip)) Invalidate(*instance, strip);
    }
}

// The edit is made at a placeholder size without WS_VISIBLE. LayoutNativeEdit gives it its real
// place, and SyncNativeVisibility shows it when the definition does.
bool CreateNativeEdit(WindowInstance& instance, Control& control)
{
    bool multiLine = control.Number(EditboxExProperty::MultiLine) != 0;
    DWORD style = WS_CHILD | ES_LEFT;
    if (multiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    else style |= ES_AUTOHSCROLL;
    if (control.Number(EditboxExProperty::HorizontalScrollBar) || !multiLine) style |= ES_AUTOHSCROLL;
    if (control.Number(EditboxExProperty::ReadOnly)) style |= ES_READONLY;
    // The password style is given to single-line boxes only.
    if (control.Number(EditboxExProperty::Password) && !multiLine) style |= ES_PASSWORD;
    HWND edit = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 10, 10, instance.hwnd, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!edit) return false;
    control.edit = edit;
    // The font's height sets editLineHeight, which the layout and the strip both read. If the font
    // cannot be made, the edit keeps its default font and the line height stays 16.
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
    // The edit's own margins are zeroed; InnerMargin is applied by placing the edit window inside
    // the box instead.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    int32_t limit = control.Number(EditboxExProperty::MaximumLength);
    // A limit of zero or below passes 0, which EM_SETLIMITTEXT takes as the system's maximum.
    SendMessageW(edit, EM_SETLIMITTEXT, limit > 0 ? limit : 0, 0);
    SetWindowTextW(edit, ToWide(control.Setting(EditboxExProperty::Text)->text).c_str());
    if (control.disabled) EnableWindow(edit, FALSE);
    // The kit's procedure goes in front of the edit's own one (plain subclassing: the common controls library,
    // whose start-up registers all its window classes, stays unloaded).
    SetWindowLongPtrW(edit, GWLP_USERDATA, GetWindowLongPtrW(edit, GWLP_WNDPROC));
    // The old procedure must already be in the user data before this swap, because EditProc reads
    // it on the first message it gets.
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
    LayoutNativeEdit(instance, control);
    return true;
}

// A multi-line edit fills the box less the margin on every side, and ends 2 pixels left of the
// strip when there is one. A single-line edit is one line high and centred: a box from 50 to 80
// with line height 16 gives height 16 and top 50 + 14/2 = 57.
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
        RECT strip = ScrollTrackOf(&control);
        if (!IsRectEmpty(&strip)) right = strip.left - 2;
    } else {
        height = std::min(control.editLineHeight, static_cast<int>(r.bottom - r.top));
        top = r.top + (r.bottom - r.top - height) / 2;
    }
    SetWindowPos(control.edit, nullptr, left, top, std::max(0, right - left), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The edit now sits over another part of the face, so its pre-rendered background no longer
    // matches.
    control.editBrushStale = true;
}

// Sets each edit's WS_VISIBLE to follow IsShown, which also counts every frame above it; edits
// already in the right state are not touched.
void SyncNativeVisibility(WindowInstance& instance)
{
    for (const std::unique_ptr<Control>& control : instance.controls) {
        if (!control->edit) continue;
        bool shown = IsShown(control.get());
        bool visibleNow = (GetWindowLongW(control->edit, GWL_STYLE) & WS_VISIBLE) != 0;
        if (visibleNow == shown) continue;
        // Focus moves to the kit window before a focused edit is hidden, so typing does not go to
        // a hidden window.
        if (!shown && GetFocus() == control->edit) SetFocus(instance.hwnd);
        control->editBrushStale = true;
        // SW_SHOWNA shows the edit without activating it.
        ShowWindow(control->edit, shown ? SW_SHOWNA : SW_HIDE);
    }
}

}  // namespace kit
