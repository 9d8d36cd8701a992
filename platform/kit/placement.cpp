// Placement states of the window: normal, centred on the primary screen, minimised, covering the screen.
#include <windows.h>

#include "platform/kit/kit_internal.h"

namespace kit {

namespace {

// Out of the screen-covering state (placement 3 on a window that cannot be resized): its normal place back.
void LeaveScreenCover(WindowInstance& instance)
{
    if (!instance.coversScreen) return;
    instance.coversScreen = false;
    const RECT& n = instance.normalRect;
    SetWindowPos(instance.hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void CentredPlace(int screenWidth, int screenHeight, int width, int height, int& left, int& top)
{
    // Example: a 1920 x 1080 screen and an 800 x 600 window give left 560, top 240; a window wider
    // than the screen gets a negative left.
    left = (screenWidth - width) / 2;  // integer division truncates toward zero
    top = (screenHeight - height) / 2;
}

void ApplyPlacement(WindowInstance& instance, int32_t state)
{
    HWND hwnd = instance.hwnd;
    switch (state) {
    case Placement::Normal:
        if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);
        LeaveScreenCover(instance);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        break;
    case Placement::Centred: {
        // Restoring first makes GetWindowRect below measure the restored window rather than its
        // minimised or maximised form.
        if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        LeaveScreenCover(instance);
        RECT r;
        GetWindowRect(hwnd, &r);
        int left = 0, top = 0;
        CentredPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.right - r.left,
                     r.bottom - r.top, left, top);
        // Moving only when the position differs avoids a needless SetWindowPos when the window is
        // already centred.
        if (r.left != left || r.top != top)
            SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case Placement::Minimised:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case Placement::Maximised:
        // A resizable frame uses the system's maximise; any other window is stretched over the
        // primary screen by hand and flagged coversScreen.
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME) {
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        }
        if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        // The normal rectangle is saved only on entering the covering state, so a second Maximised
        // call keeps the earlier one.
        if (!instance.coversScreen) GetWindowRect(hwnd, &instance.normalRect);
        instance.coversScreen = true;
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    // Unknown states change nothing.
    default:
        break;
    }
}

}  // namespace kit
