// The real installer from outside: started like a user would start it, watched through its windows and its
// exit code, driven by real mouse input on the X display.
#include <doctest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/doctest_strings.h"
#include "tests/process_tools.h"
#include "tests/support.h"

using processtools::Child;
using testsupport::NewScratchFolder;
using testsupport::ReadFileBytes;
using testsupport::WinPath;

namespace {

const int kWidth = 571;
const int kHeight = 375;
const DWORD kWait = 20000;

const std::wstring kInstallerExe = WinPath(QUELLORIN_INSTALLER_EXE);

RECT CentredRect()
{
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
    return GetWindowRect(window, &r) && r.right - r.left == kWidth && r.bottom - r.top == kHeight;
}

// Starts the installer from a scratch working folder (not its own) and waits for its window: its visible
// top-level window of 571 x 375. An error box instead ends the wait at once; the failure quotes it.
HWND StartInstaller(Child& child, const std::wstring& exe = kInstallerExe)
{
    REQUIRE_MESSAGE(child.Start(exe, L"", NewScratchFolder(L"e2e-cwd")),
                    "CreateProcess failed with error " << child.StartError());
    std::wstring box;
    HWND window = processtools::WaitForWindowUnlessErrorBox(child, kWait, IsInstallerWindow, box);
    INFO("error box: " << testsupport::Utf8(box));
    REQUIRE(window);
    return window;
}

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

// The window is shown and back at its centred place (not minimised, not moving).
bool InPlace(HWND window)
{
    RECT r;
    return IsWindowVisible(window) && !IsIconic(window) && GetWindowRect(window, &r) && SameRect(r, CentredRect());
}

// The window's thread has taken everything queued for it before now: a message sent to the window is served
// only when its thread looks for messages, and the second round trip starts after the first one's look has
// taken the input queued meanwhile. False when the thread does not answer within the time (or the window is
// gone).
bool InputTaken(HWND window)
{
    for (int round = 0; round < 2; ++round) {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &answer)) return false;
    }
    return true;
}

// A left click with real input at a point given in window pixels; each step waits until the previous one has
// arrived (the pointer where it was put, the window's thread past the input).
void ClickAt(HWND window, int x, int y)
{
    RECT r;
    REQUIRE(GetWindowRect(window, &r));
    const POINT target{r.left + x, r.top + y};
    SetCursorPos(target.x, target.y);
    CHECK(WaitUntil(kWait, [&] {
        POINT now;
        return GetCursorPos(&now) && now.x == target.x && now.y == target.y;
    }));
    INPUT input[3] = {};
    for (INPUT& i : input) i.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE;  // zero move: the control sees the pointer first
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    CHECK(SendInput(1, &input[0], sizeof(INPUT)) == 1);
    CHECK(InputTaken(window));
    CHECK(SendInput(1, &input[1], sizeof(INPUT)) == 1);
    CHECK(InputTaken(window));
    CHECK(SendInput(1, &input[2], sizeof(INPUT)) == 1);  // the click may end the program: nothing to wait for
}

// ---- screenshots ----------------------------------------------------------------------------------------

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    size_t DistinctColours() const { return std::set<uint32_t>(pixels.begin(), pixels.end()).size(); }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Copies a rectangle of the screen as it is shown now; when a path is given, also saves it as PNG.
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
    SelectObject(memory, old);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    shot.pixels.resize(size_t(shot.width) * shot.height);
    GetDIBits(memory, bitmap, 0, shot.height, shot.pixels.data(), &info, DIB_RGB_COLORS);
    for (uint32_t& p : shot.pixels) p &= 0x00FFFFFF;

    if (!pngPath.empty()) {
        Gdiplus::GdiplusStartupInput startup;
        ULONG_PTR token = 0;
        if (Gdiplus::GdiplusStartup(&token, &startup, nullptr) == Gdiplus::Ok) {
            UINT count = 0, size = 0;
            Gdiplus::GetImageEncodersSize(&count, &size);
            std::vector<unsigned char> buffer(size);
            auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
            Gdiplus::GetImageEncoders(count, size, encoders);
            for (UINT i = 0; i < count; ++i) {
                if (wcscmp(encoders[i].MimeType, L"image/png") != 0) continue;
                Gdiplus::Bitmap image(bitmap, nullptr);
                CHECK(image.Save(pngPath.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok);
            }
            Gdiplus::GdiplusShutdown(token);
        }
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

std::string Hex(uint32_t pixel)
{
    char text[16];
    snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(pixel));
    return text;
}

// What the controls of the welcome step add to the skin, at places where the skin alone shows something else:
// the skin is a landscape (sky above green hills) without cyan, without white below its clouds, and with a sky
// that changes only from row to row.
void CheckControlsDrawnOverSkin(const Shot& shot)
{
    // "安装盒子" (189..382, 288..343): the button's cyan material around its text, where the skin is grass.
    const POINT onButton[] = {{195, 295}, {286, 292}, {230, 330}, {370, 335}, {350, 300}};
    for (const POINT& p : onButton) {
        const uint32_t pixel = shot.At(p.x, p.y);
        CAPTURE(p.x);
        CAPTURE(p.y);
        CAPTURE(Hex(pixel));
        CHECK(Channel(pixel, 16) < 40);                        // red
        CHECK(Channel(pixel, 0) >= 190);                       // blue
        CHECK(Channel(pixel, 0) > Channel(pixel, 8));          // more blue than green
        CHECK(Channel(pixel, 8) > Channel(pixel, 16) + 100);   // far more green than red
    }
    // "-" (498..529) and "X" (531..562), rows 8..39: black at opacity 72 over the sky, so each channel is
    // 183/255 of the sky just left of the "-" button on the same row.
    const POINT onTitleButtons[] = {{502, 12}, {503, 24}, {502, 36}, {527, 36}, {534, 36}, {560, 36}};
    for (const POINT& p : onTitleButtons) {
        const uint32_t pixel = shot.At(p.x, p.y), sky = shot.At(494, p.y);
        CAPTURE(p.x);
        CAPTURE(p.y);
        CAPTURE(Hex(pixel));
        CAPTURE(Hex(sky));
        for (int shift : {16, 8, 0}) {
            CAPTURE(shift);
            const int expected = static_cast<int>(Channel(sky, shift) * 183 / 255);
            CHECK(std::abs(static_cast<int>(Channel(pixel, shift)) - expected) <= 4);
        }
    }
    // "欢迎使用QuellorinII" (112..463, 152..191) in white: below the clouds the skin has no white pixel.
    bool white = false;
    for (int y = 165; y < 190 && !white; ++y)
        for (int x = 112; x < 464 && !white; ++x) {
            const uint32_t pixel = shot.At(x, y);
            white = Channel(pixel, 16) >= 240 && Channel(pixel, 8) >= 240 && Channel(pixel, 0) >= 240;
        }
    CHECK(white);
}

// The installer with its window-definition block damaged: a copy whose definition no longer starts with its
// first line. The block is found by its header (dimension count 1, byte count) and that first line.
std::wstring MakeDamagedInstaller()
{
    std::vector<unsigned char> exe = ReadFileBytes(kInstallerExe);
    std::vector<unsigned char> definition = ReadFileBytes(WinPath(QUELLORIN_BUILD_DIR "/payload/window.def.gbk"));
    REQUIRE(!exe.empty());
    REQUIRE(!definition.empty());
    const auto lineEnd = std::find(definition.begin(), definition.end(), '\n');
    std::vector<unsigned char> pattern = {1, 0, 0, 0};
    const uint32_t size = static_cast<uint32_t>(definition.size());
    for (int shift = 0; shift < 32; shift += 8) pattern.push_back(static_cast<unsigned char>(size >> shift));
    pattern.insert(pattern.end(), definition.begin(), lineEnd);
    REQUIRE(pattern.size() > 10);

    auto at = std::search(exe.begin(), exe.end(), pattern.begin(), pattern.end());
    REQUIRE(at != exe.end());
    CHECK(std::search(at + 1, exe.end(), pattern.begin(), pattern.end()) == exe.end());
    at[8] = static_cast<unsigned char>(at[8] == 'X' ? 'Y' : 'X');  // the first letter of the first line

    const std::wstring copy = NewScratchFolder(L"e2e-damaged") + L"\\QuellorinII-Setup.exe";
    REQUIRE(testsupport::WriteFileBytes(copy, exe.data(), exe.size()));
    return copy;
}

}  // namespace

TEST_CASE("the installer starts with its borderless window centred on the screen, showing the welcome step")
{
    Child child;
    HWND window = StartInstaller(child);

    RECT r;
    REQUIRE(GetWindowRect(window, &r));
    CHECK(SameRect(r, CentredRect()));
    if (GetSystemMetrics(SM_CXSCREEN) == 1920 && GetSystemMetrics(SM_CYSCREEN) == 1080) {
        CHECK(r.left == 674);
        CHECK(r.top == 352);
    }
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    CHECK((style & WS_CAPTION) != WS_CAPTION);
    CHECK((style & WS_THICKFRAME) == 0);
    RECT client;
    REQUIRE(GetClientRect(window, &client));
    CHECK(client.right == kWidth);
    CHECK(client.bottom == kHeight);

    // The skin is drawn from the first frame on: wait for the face to be painted, then keep a screenshot.
    Shot shot;
    CHECK(WaitUntil(kWait, [&] { return (shot = TakeScreenshot(r, L"")).DistinctColours() > 100; }));
    shot = TakeScreenshot(r, WinPath(QUELLORIN_BUILD_DIR "/welcome.png"));
    MESSAGE("welcome step: " << shot.DistinctColours() << " colours; saved as " QUELLORIN_BUILD_DIR "/welcome.png");
    CHECK(testsupport::FileExists(WinPath(QUELLORIN_BUILD_DIR "/welcome.png")));
    REQUIRE(shot.width == kWidth);
    REQUIRE(shot.height == kHeight);
    CheckControlsDrawnOverSkin(shot);
    CHECK(child.Running());
}

TEST_CASE("\"-\" minimises the window, and the desktop brings it back")
{
    Child child;
    HWND window = StartInstaller(child);
    REQUIRE(WaitUntil(kWait, [&] { return InPlace(window); }));
    struct Case {
        const char* restore;
        int x, y;  // on "-": window pixels 498..529, 8..39
    };
    const Case cases[] = {{"SC_RESTORE", 514, 24}, {"ShowWindow", 500, 10}};
    for (const Case& c : cases) {
        CAPTURE(std::string(c.restore));
        ClickAt(window, c.x, c.y);
        CHECK(WaitUntil(kWait, [&] { return IsIconic(window) != 0; }));
        CHECK(child.Running());
        if (std::string(c.restore) == "SC_RESTORE")
            PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        else
            ShowWindow(window, SW_RESTORE);
        // Back in place before anything else: the next click goes by the window's rectangle.
        CHECK(WaitUntil(kWait, [&] { return InPlace(window); }));
        CHECK(child.Running());
    }
}

TEST_CASE("\"X\" ends the installer at once with exit code 0")
{
    struct Case {
        int x, y;
    };
    const Case cases[] = {{547, 24}, {562, 39}};  // "X": window pixels 531..563, 8..40
    for (const Case& c : cases) {
        CAPTURE(c.x);
        CAPTURE(c.y);
        Child child;
        HWND window = StartInstaller(child);
        REQUIRE(WaitUntil(kWait, [&] { return InPlace(window); }));
        ClickAt(window, c.x, c.y);
        CHECK(child.WaitExitCode(kWait) == 0);
    }
}

TEST_CASE("a close request from the desktop ends the installer with exit code 0")
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}};
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Child child;
        HWND window = StartInstaller(child);
        PostMessageW(window, c.message, c.wParam, 0);
        CHECK(child.WaitExitCode(kWait) == 0);
    }
}

TEST_CASE("an installer whose window definition is damaged shows the error box and ends with -1")
{
    const std::wstring damaged = MakeDamagedInstaller();
    Child child;
    REQUIRE_MESSAGE(child.Start(damaged, L"", NewScratchFolder(L"e2e-cwd")),
                    "CreateProcess failed with error " << child.StartError());
    HWND box = processtools::WaitForErrorBox(child, kWait);
    REQUIRE(box);
    CHECK(processtools::MessageBoxText(box) == L"运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n");
    // No window of the installer is shown: the box is all there is.
    for (HWND window : processtools::VisibleWindowsOf(child.Pid())) CHECK(window == box);
    CHECK(child.Running());
    processtools::DismissMessageBox(box);
    CHECK(child.WaitExitCode(kWait) == 0xFFFFFFFFu);
}
