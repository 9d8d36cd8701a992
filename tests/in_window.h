#pragma once
// For test programs that are the installer's UI thread themselves: the real window loaded in this process, its
// messages pumped here, real clicks on its controls, and the controls' states read directly.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "install/extract.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_test_hooks.h"

namespace inwindow {

inline void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps this thread's messages until the condition holds; false after the time.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD limit = 30000)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > limit) return false;
        Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Real clicks on a control's centre, sent all at once: the window handles them in order.
inline void Click(const char* control, int times = 1)
{
    RECT r;
    REQUIRE(KitControlRect(control, r));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(KitWindowHandle(), &p);
    SetCursorPos(p.x, p.y);
    std::vector<INPUT> input(1 + 2 * static_cast<size_t>(times));
    for (INPUT& i : input) i.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    for (int k = 0; k < times; ++k) {
        input[1 + 2 * k].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[2 + 2 * k].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

inline int32_t Number(const char* control, int property)
{
    return ReadControlProperty(control, property).number;
}

// An edit box's text as its native edit box holds it.
inline std::wstring EditText(const char* control)
{
    HWND edit = KitNativeEdit(control);
    REQUIRE(edit);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, &text[0], static_cast<int>(text.size()))));
    return text;
}

// The values of an extraction of n entries as the UI thread receives them: one per entry, then 100.
inline std::vector<int32_t> ValuesOfCompleteExtraction(uint32_t n)
{
    std::vector<int32_t> values;
    for (uint32_t i = 0; i <= n; ++i) values.push_back(ProgressPercent(i, n));
    return values;
}

// The temporary folder of this program from now on, where "安装盒子" stages the archive.
inline void UseTemporaryFolder(const std::wstring& folder)
{
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
}

}  // namespace inwindow
