#pragma once
// Driving the real installer from outside, as a user would: start it, find its window and its native edit
// boxes, click and type with real input on the X display, look at the screen. Every wait is bounded.
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/process_tools.h"

namespace driver {

const int kWidth = 571;
const int kHeight = 375;
const DWORD kWait = 20000;

// The installer as built.
std::wstring InstallerExe();

RECT CentredRect();
bool SameRect(const RECT& a, const RECT& b);

// A window of the installer's size (571 x 375).
bool IsInstallerWindow(HWND window);
// The window is shown and back at its centred place (not minimised, not moving).
bool InPlace(HWND window);
// Starts the program from a scratch working folder (not its own) and waits for its window: its visible
// top-level window of 571 x 375. An error box instead ends the wait at once; the failure quotes it.
HWND StartInstaller(processtools::Child& child, const std::wstring& exe = InstallerExe());

// The window's thread has taken everything queued for it before now: a message sent to the window is served
// only when its thread looks for messages, and the second round trip starts after the first one's look has
// taken the input queued meanwhile. False when the thread does not answer within the time (or the window is
// gone).
bool InputTaken(HWND window);
// The pointer moved with real input to a point given in window pixels, and the window's thread past the move.
void PointAt(HWND window, int x, int y);
// A left click with real input at a point given in window pixels; each step waits until the previous one has
// arrived (the pointer where it was put, the window's thread past the input), the release included unless the
// window is gone by then.
void ClickAt(HWND window, int x, int y);
// A left click with real input on the centre of a dialog's button (by its id).
void ClickDialogButton(HWND dialog, int id);
// One key pressed and released with real input, optionally with Shift held.
void PressKey(WORD virtualKey, bool shift = false);
// Real keyboard input of each character of the text (Unicode input, so any character goes).
void TypeText(const std::wstring& text);

template <typename Condition>
bool WaitUntil(DWORD milliseconds, Condition condition)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(20);
    }
    return true;
}

// A native child window of the given class whose rectangle holds the point (window pixels), or nullptr.
HWND ChildAt(HWND window, const wchar_t* className, int x, int y);
// The text of another process's window, asked with a bounded wait.
std::wstring TextOf(HWND window);

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    size_t DistinctColours() const { return std::set<uint32_t>(pixels.begin(), pixels.end()).size(); }
};
// Copies a rectangle of the screen as it is shown now; when a path is given, also saves it as PNG.
Shot TakeScreenshot(const RECT& area, const std::wstring& pngPath = L"");
// The installer window's face as shown now.
Shot WindowShot(HWND window, const std::wstring& pngPath = L"");
// The window's face once it has stopped changing (two looks 150 ms apart alike, within the usual limit): what
// the last input or step change gave has been painted.
Shot SettledWindowShot(HWND window, const std::wstring& pngPath = L"");

}  // namespace driver
