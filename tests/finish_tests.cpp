// "完成" from outside, with real input, the installer started from the sandbox (tests/sandbox.h) with drive D:
// and the user's desktop inside the sandbox, the maker's page opened by a recording program, and the installed
// program recording how it was started.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sandbox.h"
#include "tests/shell_link.h"
#include "tests/start_record.h"

using namespace sandboxed;
using testsupport::Utf8;

namespace {

const std::wstring kMakerPage = L"" QUELLORIN_MAKER_PAGE_ADDRESS;

const Bytes& ToolFileBytes()
{
    static const Bytes tool = ReadFileBytes(WinPath(QUELLORIN_TOOL_FILE));
    return tool;
}

std::wstring FullPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH * 2] = {};
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(full) : path;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_CASE("\"完成\" carries out each chosen action and ends the installer with 0")
{
    enum class AtToolsPlace { Nothing, LargerFile, Folder };  // what lies where the tool goes
    struct Case {
        const char* name;
        const wchar_t* typed;  // the install directory typed in the path box; nullptr keeps "D:\Program Files"
        bool shortcut, page, run, tool;
        AtToolsPlace there;
    };
    const Case cases[] = {
        {"all four, the default directory with its blank", nullptr, true, true, true, true, AtToolsPlace::Nothing},
        {"all four, a drive root", L"D:\\", true, true, true, true, AtToolsPlace::Nothing},
        {"only the program's shortcut", nullptr, true, false, false, false, AtToolsPlace::Nothing},
        {"only the maker's page", nullptr, false, true, false, false, AtToolsPlace::Nothing},
        {"only the program started", nullptr, false, false, true, false, AtToolsPlace::Nothing},
        {"only the tool, over a larger file", nullptr, false, false, false, true, AtToolsPlace::LargerFile},
        {"only the tool, whose file cannot be written: its shortcut all the same", nullptr, false, false, false, true,
         AtToolsPlace::Folder},
        {"none", nullptr, false, false, false, false, AtToolsPlace::Nothing},
    };
    testsupport::CloseInstalledProgram();
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Sandbox sandbox(L"finish");
        CreateDirectoryW(sandbox.Path(L"d").c_str(), nullptr);
        DriveLink drive('d', sandbox.UnixPath("d"));
        REQUIRE(drive.Ok());
        // A dot in the desktop's folder name changes nothing of the shortcuts' names.
        const std::wstring desktopFolder = sandbox.Path(L"user.name.Desktop");
        DesktopFolder desktop(desktopFolder);
        REQUIRE(desktop.Ok());
        testsupport::SchemeOpensRecorder browser(testsupport::SchemeOf(kMakerPage));
        REQUIRE(browser.Ok());
        testsupport::StartRecord pages(L"finish-pages");
        testsupport::ProgramProbe probe(sandbox.Path(L"probe.txt"));

        const std::wstring directory = c.typed ? c.typed : L"D:\\Program Files";
        const std::wstring program = directory + L"\\QuellorinII\\Vantrel2.exe";
        const std::wstring tool = directory + L"\\QuellorinII\\Pellwick.exe";

        Installer installer(sandbox);
        installer.Stage();
        if (c.typed) installer.TypePath(c.typed);
        if (c.tool) installer.Click(kToolOption);
        installer.InstallUpToFinishStep();
        REQUIRE(TreeComplete(directory));
        if (!c.shortcut) installer.Click(kShortcutOption);
        if (!c.page) installer.Click(kWebPageOption);
        if (!c.run) installer.Click(kRunOption);
        if (c.there == AtToolsPlace::LargerFile) {
            Bytes larger = ToolFileBytes();
            larger.insert(larger.end(), 4096, 0x5A);
            REQUIRE(WriteFileBytes(tool, larger.data(), larger.size()));
        }
        if (c.there == AtToolsPlace::Folder) REQUIRE(CreateDirectoryW(tool.c_str(), nullptr));
        installer.Click(kFinishButton);
        CHECK(installer.Process().WaitExitCode(kWait) == 0);

        // The desktop holds the chosen shortcuts, each with its target and show command 5 only.
        std::vector<std::wstring> shortcuts;
        if (c.shortcut) shortcuts.push_back(L"QuellorinII.lnk");
        if (c.tool) shortcuts.push_back(L"抓包工具.lnk");
        CHECK(Sorted(testsupport::FileNamesInSearchOrder(desktopFolder)) == Sorted(shortcuts));
        for (const std::wstring& name : shortcuts) {
            CAPTURE(Utf8(name));
            const testsupport::ShellLinkFile link = testsupport::ReadShellLink(desktopFolder + L"\\" + name);
            REQUIRE(link.parsed);
            // The shell stores the full path of what it was given ("D:\\QuellorinII" becomes "D:\QuellorinII").
            CHECK(Utf8(link.target) == Utf8(FullPath(name == L"QuellorinII.lnk" ? program : tool)));
            CHECK(link.showCommand == 5u);
            CHECK(link.HoldsOnlyTargetAndShowCommand());
        }

        // The tool is the built-in block byte for byte, an older larger file truncated; nothing without it, and
        // the folder in its way stays.
        if (c.there == AtToolsPlace::Folder)
            CHECK(testsupport::FolderExists(tool));
        else if (c.tool)
            CHECK(ReadFileBytes(tool) == ToolFileBytes());
        else
            CHECK_FALSE(FileExists(tool));

        // The maker's page went to the shell's open action once, as the browser's one argument.
        const std::vector<testsupport::RecordedStart> opened = pages.WaitForStarts(c.page ? 1 : 0, kWait);
        if (!c.page) Sleep(500);  // room for a start that should not come
        REQUIRE(pages.Starts().size() == (c.page ? 1u : 0u));
        if (c.page)
            CHECK(opened[0].arguments == std::vector<std::wstring>{testsupport::RecordingProgram(), kMakerPage});

        // The installed program was started by its whole path as given (a doubled "\" included), with no
        // arguments, in the installer's own folder, and outlives the installer.
        // (Only its readiness for input was waited for, at most a second: its record may come later.)
        testsupport::ProgramStart start;
        WaitUntil(c.run ? kWait : 1000, [&] {
            start = probe.Start();
            return start.recorded && testsupport::InstalledProgramWindow();
        });
        CHECK(start.recorded == c.run);
        CHECK((testsupport::InstalledProgramWindow() != nullptr) == c.run);
        if (c.run) {
            CHECK(Utf8(start.commandLine) == Utf8(L"\"" + program + L"\""));
            CHECK(Utf8(start.folder) == Utf8(sandbox.Path(L"setup")));
        }
        testsupport::CloseInstalledProgram();
    }
}
