// The real installer from outside: started like a user would start it, watched through its windows and its
// exit code, driven by real mouse input on the X display.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/doctest_strings.h"
#include "tests/installer_driver.h"
#include "tests/process_tools.h"
#include "tests/sandbox.h"
#include "tests/shell_link.h"
#include "tests/start_record.h"
#include "tests/support.h"

using processtools::Child;
using testsupport::NewScratchFolder;
using testsupport::ReadFileBytes;
using testsupport::WinPath;

namespace {

using namespace driver;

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

TEST_CASE("the whole road with real input: welcome, staging, a typed directory with the tool, the extraction "
          "with its log, and \"完成\" with every action")
{
    sandboxed::Sandbox sandbox(L"road");
    const std::wstring desktopFolder = sandbox.Path(L"Desktop");
    sandboxed::DesktopFolder desktop(desktopFolder);
    REQUIRE(desktop.Ok());
    const std::wstring page = L"" QUELLORIN_MAKER_PAGE_ADDRESS;
    testsupport::SchemeOpensRecorder browser(testsupport::SchemeOf(page));
    REQUIRE(browser.Ok());
    testsupport::StartRecord pages(L"road-pages");
    testsupport::ProgramProbe probe(sandbox.Path(L"probe.txt"));
    testsupport::CloseInstalledProgram();
    const std::wstring directory = sandbox.Path(L"游戏 目录\\Quellorin");
    const std::wstring folder = directory + L"\\QuellorinII\\";

    sandboxed::Installer installer(sandbox);
    HWND window = installer.Window();
    REQUIRE(WaitUntil(kWait, [&] { return InPlace(window); }));
    PointAt(window, 4, 4);  // on the skin's edge: no button is hovered
    CheckControlsDrawnOverSkin(SettledWindowShot(window, WinPath(QUELLORIN_BUILD_DIR "/road-1-welcome.png")));

    installer.Stage();
    CHECK(ReadFileBytes(sandbox.StagedArchive()) == sandboxed::ArchiveFileBytes());
    installer.TypePath(directory);
    installer.Click(sandboxed::kToolOption);
    SettledWindowShot(window, WinPath(QUELLORIN_BUILD_DIR "/road-2-directory.png"));

    installer.Click(sandboxed::kNextButton);
    REQUIRE(WaitUntil(kWait, [&] { return installer.Shows(installer.InstallLog()); }));
    // The log full at 100, during the pause before the finish step.
    std::wstring log;
    REQUIRE(WaitUntil(60000, [&] {
        log = TextOf(installer.InstallLog());
        return log.find(L"Icon\\9.png") != std::wstring::npos;
    }));
    SettledWindowShot(window, WinPath(QUELLORIN_BUILD_DIR "/road-3-install.png"));
    CHECK(log.find(folder + L"Vantrel2.exe\r\n") != std::wstring::npos);
    REQUIRE(WaitUntil(60000, [&] { return installer.ShowsFinishStep(); }));
    CHECK(sandboxed::TreeComplete(directory));
    SettledWindowShot(window, WinPath(QUELLORIN_BUILD_DIR "/road-4-finish.png"));

    installer.Click(sandboxed::kFinishButton);
    CHECK(installer.Process().WaitExitCode(kWait) == 0);

    CHECK(ReadFileBytes(folder + L"Pellwick.exe") == ReadFileBytes(WinPath(QUELLORIN_TOOL_FILE)));
    const struct {
        const wchar_t* name;
        std::wstring target;
    } shortcuts[] = {{L"QuellorinII.lnk", folder + L"Vantrel2.exe"}, {L"抓包工具.lnk", folder + L"Pellwick.exe"}};
    CHECK(testsupport::FilesBelow(desktopFolder).size() == 2u);
    for (const auto& shortcut : shortcuts) {
        CAPTURE(testsupport::Utf8(shortcut.name));
        const testsupport::ShellLinkFile link = testsupport::ReadShellLink(desktopFolder + L"\\" + shortcut.name);
        CHECK(link.parsed);
        CHECK(testsupport::Utf8(link.target) == testsupport::Utf8(shortcut.target));
        CHECK(link.showCommand == 5u);
        CHECK(link.HoldsOnlyTargetAndShowCommand());
    }
    const std::vector<testsupport::RecordedStart> opened = pages.WaitForStarts(1, kWait);
    REQUIRE(opened.size() == 1u);
    CHECK(opened[0].arguments == std::vector<std::wstring>{testsupport::RecordingProgram(), page});
    testsupport::ProgramStart start;
    CHECK(WaitUntil(kWait, [&] { return (start = probe.Start()).recorded && testsupport::InstalledProgramWindow(); }));
    CHECK(testsupport::Utf8(start.commandLine) == testsupport::Utf8(L"\"" + folder + L"Vantrel2.exe\""));
    CHECK(testsupport::Utf8(start.folder) == testsupport::Utf8(sandbox.Path(L"setup")));
    testsupport::CloseInstalledProgram();
}
