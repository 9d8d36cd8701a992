/*
 * Helpers that drive the installer process from outside with real input and read back what it
 * shows. StartInstaller launches the executable through processtools::Child and waits for a window
 * of the installer's fixed size. PointAt, ClickAt, PressKey and TypeText inject mouse and keyboard
 * events with SendInput, and InputTaken blocks until the window's thread has consumed them.
 * ChildAt and TextOf inspect native child windows and their text across the process boundary,
 * while TakeScreenshot and its window variants copy screen pixels into a Shot, optionally saving a
 * PNG through GDI+. Points are given in window pixels, measured from the top-left corner of the
 * window rectangle.
 */
#include "tests/installer_driver.h"

#include <gdiplus.h>

#include <doctest.h>

#include <cstring>

#include "tests/support.h"

namespace driver {

std::wstring InstallerExe()
{
    return testsupport::WinPath(QUELLORIN_INSTALLER_EXE);
}

RECT CentredRect()
{
    // Integer division centres the window, e.g. on a 1920 x 1080 screen left = (1920 - 571) / 2 =
    // 674 and top = (1080 - 375) / 2 = 352.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    return RECT{left, top, left + kWidth, top + kHeight};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsInstallerWindow(HWND window)
{
    RECT r;
    // Only the outer size identifies the window: any window of exactly 571 x 375, whatever its
    // class or title, matches.
    return GetWindowRect(window, &r) && r.right - r.left == kWidth && r.bottom - r.top == kHeight;
}

bool InPlace(HWND window)
{
    RECT r;
    // The rectangle must equal the centred one exactly, so a window off by a single pixel, hidden
    // or minimised is not in place.
    return IsWindowVisible(window) && !IsIconic(window) && GetWindowRect(window, &r) && SameRect(r, CentredRect());
}

HWND StartInstaller(processtools::Child& child, const std::wstring& exe)
{
    // StartError is streamed into the message so a failed launch reports the Win32 error code.
    REQUIRE_MESSAGE(child.Start(exe, L"", testsupport::NewScratchFolder(L"driver-cwd")),
                    "CreateProcess failed with error " << child.StartError());
    std::wstring box;
    // When an error box appears instead of the window, box receives its text and INFO attaches it
    // to the REQUIRE that follows.
    HWND window = processtools::WaitForWindowUnlessErrorBox(child, kWait, IsInstallerWindow, box);
    INFO("error box: " << testsupport::Utf8(box));
    REQUIRE(window);
    return window;
}

bool InputTaken(HWND window)
{
    for (int round = 0; round < 2; ++round) {
        DWORD_PTR answer = 0;
        // Each round waits up to kWait, so a thread that never answers costs up to 20 s before
        // false.
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &answer)) return false;
    }
    return true;
}

namespace {

void Send(INPUT input)
{
    // SendInput returns the number of events it inserted; 0 means the input was blocked, which is
    // recorded without stopping the test.
    CHECK(SendInput(1, &input, sizeof(INPUT)) == 1);
}

INPUT Key(WORD virtualKey, WORD scan, DWORD flags)
{
    // Zeroing leaves the time and extra info at 0, so the system supplies the timestamp.
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

}  // namespace

void PointAt(HWND window, int x, int y)
{
    RECT r;
    REQUIRE(GetWindowRect(window, &r));
    // Offsets are from the window rectangle including its frame, not from the client area.
    const POINT target{r.left + x, r.top + y};
    SetCursorPos(target.x, target.y);
    // The cursor may not report the new position at once, so the move is confirmed before any
    // input follows.
    CHECK(WaitUntil(kWait, [&] {
        POINT now;
        return GetCursorPos(&now) && now.x == target.x && now.y == target.y;
    }));
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;  // zero move: the control sees the pointer first
    Send(input);
    CHECK(InputTaken(window));
}

void ClickAt(HWND window, int x, int y)
{
    PointAt(window, x, y);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    Send(input);
    // The press must be taken before the release is sent, so the control sees a separate down and
    // up.
    CHECK(InputTaken(window));
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send(input);
    // Taken before anything else moves the pointer. The click may end the program or open a dialog: a window
    // that is gone answers no more, and that is all right here.
    InputTaken(window);
}

void ClickDialogButton(HWND dialog, int id)
{
    RECT frame, button;
    REQUIRE(GetWindowRect(dialog, &frame));
    REQUIRE(GetWindowRect(GetDlgItem(dialog, id), &button));
    // The button's centre is turned into window pixels so that ClickAt can add the frame back,
    // e.g. frame left 100 and button 300..380 give x = 240, clicked at screen x 340.
    ClickAt(dialog, (button.left + button.right) / 2 - frame.left, (button.top + button.bottom) / 2 - frame.top);
}

void PressKey(WORD virtualKey, bool shift)
{
    // Shift goes down before the key and up after it, so the key is received shifted.
    if (shift) Send(Key(VK_SHIFT, 0, 0));
    Send(Key(virtualKey, 0, 0));
    Send(Key(virtualKey, 0, KEYEVENTF_KEYUP));
    if (shift) Send(Key(VK_SHIFT, 0, KEYEVENTF_KEYUP));
    // A short pause lets the target process each key before the next arrives.
    Sleep(30);
}

void TypeText(const std::wstring& text)
{
    for (wchar_t c : text) {
        // With KEYEVENTF_UNICODE the virtual key must be 0 and the UTF-16 unit travels in wScan,
        // so no keyboard layout is involved.
        Send(Key(0, c, KEYEVENTF_UNICODE));
        Send(Key(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
        Sleep(10);
    }
}

namespace {

// Carries the class and the screen point into the enumeration callback; found stays nullptr when
// nothing matches.
struct ChildSearch {
    HWND parent;
    const wchar_t* className;
    POINT point;  // screen
    HWND found;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM data)
{
    ChildSearch* search = reinterpret_cast<ChildSearch*>(data);
    RECT r;
    // EnumChildWindows visits all descendants, and the first match in its order wins because
    // returning FALSE stops it; PtInRect excludes the right and bottom edges.
    if (processtools::WindowClass(child) == search->className && GetWindowRect(child, &r) &&
        PtInRect(&r, search->point)) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND ChildAt(HWND window, const wchar_t* className, int x, int y)
{
    RECT r;
    GetWindowRect(window, &r);
    ChildSearch search{window, className, POINT{r.left + x, r.top + y}, nullptr};
    EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TextOf(HWND window)
{
    DWORD_PTR length = 0;
    // A hung or vanished window yields a placeholder string rather than failing or blocking the
    // test.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return L"<no answer>";
    std::vector<wchar_t> buffer(length + 4096);  // room for text added between the two asks
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, 5000, &copied))
        return L"<no answer>";
    // WM_GETTEXT reports the characters copied without the terminator, so the string is built from
    // exactly that count.
    return std::wstring(buffer.data(), copied);
}

namespace {

void SavePng(HBITMAP bitmap, const std::wstring& path)
{
    Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR token = 0;
    // If GDI+ cannot start, nothing is saved and the caller is not told.
    if (Gdiplus::GdiplusStartup(&token, &startup, nullptr) != Gdiplus::Ok) return;
    UINT count = 0, size = 0;
    // Two-call pattern: the first asks for the encoder count and byte size, the second fills a
    // buffer of that size.
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<unsigned char> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, L"image/png") != 0) continue;
        Gdiplus::Bitmap image(bitmap, nullptr);
        image.Save(path.c_str(), &encoders[i].Clsid, nullptr);
    }
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace

Shot TakeScreenshot(const RECT& area, const std::wstring& pngPath)
{
    Shot shot;
    shot.width = area.right - area.left;
    shot.height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, shot.width, shot.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, area.left, area.top, SRCCOPY);
    // The bitmap is deselected before GetDIBits, which requires that it not be selected into any
    // device context.
    SelectObject(memory, old);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    // A negative height asks for a top-down DIB, so row 0 is the top row, as Shot::At expects.
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(shot.height), shot.pixels.data(), &info, DIB_RGB_COLORS);
    // At 32 bits per pixel each value reads as 0xXXRRGGBB, and its top byte is not a colour, so it
    // is cleared to make comparisons depend on colour alone.
    for (uint32_t& p : shot.pixels) p &= 0x00FFFFFF;

    if (!pngPath.empty()) SavePng(bitmap, pngPath);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

Shot WindowShot(HWND window, const std::wstring& pngPath)
{
    RECT r;
    GetWindowRect(window, &r);
    return TakeScreenshot(r, pngPath);
}

Shot SettledWindowShot(HWND window, const std::wstring& pngPath)
{
    Shot last = WindowShot(window);
    const DWORD start = GetTickCount();
    for (;;) {
        Sleep(150);
        Shot now = WindowShot(window);
        // Reaching the time limit just ends the loop: the shot is still returned, with no sign
        // that the window never settled.
        if (now.pixels == last.pixels || GetTickCount() - start > kWait) break;
        last = std::move(now);
    }
    // The returned shot is a fresh third look, taken so the PNG can be saved; it is not one of the
    // compared pair.
    return WindowShot(window, pngPath);
}

}  // namespace driver
