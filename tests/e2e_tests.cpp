// The real installer from outside: started like a user would start it, watched through its windows and its
// exit code, driven by real mouse input on the X display.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/installer_driver.h"
#include "tests/process_tools.h"
#include "tests/support.h"

using processtools::Child;
using testsupport::NewScratchFolder;
using testsupport::ReadFileBytes;
using testsupport::WinPath;

namespace {

using namespace driver;

// Starts the installer from a scratch working folder and waits for its window.
HWND StartInstallerWindow(Child& child)
{
    HWND window = driver::StartInstaller(child);
    REQUIRE(window);
    return window;
}

// The installer with its window-definition block damaged: a copy whose definition no longer starts with its
// first line. The block is found by its header (dimension count 1, byte count) and that first line.
std::wstring MakeDamagedInstaller()
{
    std::vector<unsigned char> exe = ReadFileBytes(InstallerExe());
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
    HWND window = StartInstallerWindow(child);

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
    CHECK(child.Running());
}

TEST_CASE("\"-\" minimises the window, and the desktop brings it back")
{
    Child child;
    HWND window = StartInstallerWindow(child);
    Sleep(300);
    ClickAt(window, 514, 24);  // "-": window pixels 498..530, 8..40
    CHECK(WaitUntil(5000, [&] { return IsIconic(window) != 0; }));
    CHECK(child.Running());

    PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    CHECK(WaitUntil(5000, [&] { return !IsIconic(window) && IsWindowVisible(window); }));
    RECT r;
    GetWindowRect(window, &r);
    CHECK(SameRect(r, CentredRect()));
    CHECK(child.Running());

    // Once more, restored with ShowWindow.
    ClickAt(window, 500, 10);
    CHECK(WaitUntil(5000, [&] { return IsIconic(window) != 0; }));
    ShowWindow(window, SW_RESTORE);
    CHECK(WaitUntil(5000, [&] { return !IsIconic(window) && IsWindowVisible(window); }));
    CHECK(child.Running());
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
        HWND window = StartInstallerWindow(child);
        Sleep(300);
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
        CAPTURE(c.name);
        Child child;
        HWND window = StartInstallerWindow(child);
        PostMessageW(window, c.message, c.wParam, 0);
        CHECK(child.WaitExitCode(kWait) == 0);
    }
}

TEST_CASE("an installer whose window definition is damaged shows the error box and ends with -1")
{
    const std::wstring damaged = MakeDamagedInstaller();
    Child child;
    REQUIRE(child.Start(damaged, L"", NewScratchFolder(L"e2e-cwd")));
    HWND box = processtools::WaitForErrorBox(child, kWait);
    REQUIRE(box);
    CHECK(processtools::MessageBoxText(box) == L"运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n");
    // No window of the installer is shown: the box is all there is.
    for (HWND window : processtools::VisibleWindowsOf(child.Pid())) CHECK(window == box);
    CHECK(child.Running());
    processtools::DismissMessageBox(box);
    CHECK(child.WaitExitCode(kWait) == 0xFFFFFFFFu);
}
