// The welcome, directory and install steps from outside, with real input, the installer started from the
// sandbox (tests/sandbox.h).
#include <doctest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "tests/sandbox.h"

using namespace sandboxed;
using testsupport::FilesBelow;
using testsupport::Utf8;

namespace {

// The built-in archive with the stored time of its last entry changed in the central directory: still a sound
// archive that unpacks in full, but not the one the installer carries.
Bytes ForeignArchive()
{
    Bytes archive = ArchiveFileBytes();
    const testsupport::CentralDirectory directory = testsupport::ReadCentralDirectory(archive);
    REQUIRE(directory.readable);
    archive[directory.records.back().at + 12] ^= 0x02;  // two seconds later
    return archive;
}

struct TextSearch {
    std::wstring text;
    bool found;
};

BOOL CALLBACK MatchText(HWND child, LPARAM data)
{
    TextSearch* search = reinterpret_cast<TextSearch*>(data);
    if (processtools::WindowText(child) == search->text) search->found = true;
    return !search->found;
}

bool HasChildWithText(HWND window, const std::wstring& text)
{
    TextSearch search{text, false};
    EnumChildWindows(window, MatchText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}


// The log lines of the five folders as this program's own walk finds them below the install directory: the
// directory as typed, the folder, the name, "\r\n"; folder by folder, each in the order of the search. The walk
// may look through another path to the same place (an empty directory means the installer's own drive).
std::wstring ExpectedLog(const std::wstring& installDirectory, const std::wstring& walkedAs)
{
    std::wstring lines;
    for (const wchar_t* folder : testsupport::kLogFolders)
        lines += testsupport::LogLinesOf(installDirectory, folder, walkedAs);
    return lines;
}

size_t LineCount(const std::wstring& text)
{
    size_t lines = 0;
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
    return lines;
}

std::wstring ExpectedLog(const std::wstring& installDirectory)
{
    return ExpectedLog(installDirectory, installDirectory);
}


}  // namespace

TEST_CASE("\"安装盒子\" stages exactly the built-in archive, truncating what was there, and shows the directory step")
{
    Sandbox sandbox(L"stage");
    Bytes larger = ArchiveFileBytes();
    larger.insert(larger.end(), 4096, 0x5A);
    REQUIRE(WriteFileBytes(sandbox.StagedArchive(), larger.data(), larger.size()));

    Installer installer(sandbox);
    CHECK_FALSE(installer.Shows(installer.PathBox()));
    installer.Stage();
    CHECK(ReadFileBytes(sandbox.StagedArchive()) == ArchiveFileBytes());
    CHECK(TextOf(installer.PathBox()) == L"D:\\Program Files");
    CHECK_FALSE(installer.Shows(installer.InstallLog()));

    // The welcome step's button is gone: a click where it was changes nothing.
    installer.Click(kInstallButton);
    Sleep(300);
    CHECK(installer.Shows(installer.PathBox()));
    CHECK(installer.Process().Running());
}

TEST_CASE("a typed install directory receives the whole tree while the window stays live")
{
    Sandbox sandbox(L"typed");
    const std::wstring target = sandbox.Path(L"安装 目录\\程序");  // blanks and Chinese, missing parents
    Installer installer(sandbox);
    installer.Stage();
    installer.TypePath(target);
    REQUIRE(installer.NextAndWaitForWorker());
    CHECK(TreeComplete(target));
    CHECK(installer.ShowsFinishStep());
    // The staged copy stays.
    CHECK(ReadFileBytes(sandbox.StagedArchive()) == ArchiveFileBytes());

    // "-" still answers after the extraction, and "X" ends the installer with 0.
    installer.Click({514, 24});
    CHECK(WaitUntil(5000, [&] { return IsIconic(installer.Window()) != 0; }));
    ShowWindow(installer.Window(), SW_RESTORE);
    CHECK(WaitUntil(5000, [&] { return !IsIconic(installer.Window()); }));
    PostMessageW(installer.Window(), WM_CLOSE, 0, 0);
    CHECK(installer.Process().WaitExitCode(kWait) == 0);
}

TEST_CASE("the default directory installs below drive D when there is one, and says it cannot without it")
{
    for (bool withDrive : {true, false}) {
        CAPTURE(withDrive);
        Sandbox sandbox(L"drive-d");
        CreateDirectoryW(sandbox.Path(L"d").c_str(), nullptr);
        DriveLink drive('d', withDrive ? sandbox.UnixPath("d") : "");
        REQUIRE(drive.Ok());

        Installer installer(sandbox);
        installer.Stage();
        installer.Click(kNextButton);
        const MessageBoxSeen seen = installer.WaitForMessageBox();
        if (withDrive) {
            CHECK_FALSE(seen.box);
            CHECK(installer.ShowsFinishStep());
            CHECK(TreeComplete(sandbox.Path(L"d\\Program Files")));
        } else {
            // The drive's root is the first folder that cannot be had; the directory step comes back.
            REQUIRE(seen.box);
            CHECK(Utf8(PathNamedIn(seen.text)) == "D:\\");
            CHECK_FALSE(installer.ShowsFinishStep());
            installer.PressOk(seen);
            CHECK(WaitUntil(kWait, [&] { return installer.Shows(installer.PathBox()); }));
            CHECK(TextOf(installer.PathBox()) == L"D:\\Program Files");
        }
        CHECK(installer.Process().Running());
    }
}

TEST_CASE("an empty path box installs below \\QuellorinII\\ at the root of the installer's own drive")
{
    Sandbox sandbox(L"empty");
    RemoveTree(L"S:\\QuellorinII");
    Installer installer(sandbox);
    installer.Stage();
    installer.TypePath(L"");
    REQUIRE(installer.NextAndWaitForWorker());
    CHECK(TreeComplete(L"S:\\"));
    // The log's lines begin with "\QuellorinII\".
    const std::wstring log = TextOf(installer.InstallLog());
    CHECK(LineCount(log) == 75);
    CHECK(Utf8(log) == Utf8(ExpectedLog(L"", L"S:")));
    RemoveTree(L"S:\\QuellorinII");
}

TEST_CASE("\"X\" during the extraction ends the installer at once with 0 and leaves what was written")
{
    Sandbox sandbox(L"close");
    const std::wstring target = sandbox.Path(L"target");
    Installer installer(sandbox);
    installer.Stage();
    installer.TypePath(target);
    installer.Click(kNextButton);
    REQUIRE(WaitUntil(kWait, [&] { return FilesBelow(target).size() >= 3; }));
    const std::vector<testsupport::FileBelow> before = FilesBelow(target);
    installer.Click({547, 24});
    CHECK(installer.Process().WaitExitCode(kWait) == 0);
    const std::vector<testsupport::FileBelow> after = FilesBelow(target);
    MESSAGE(after.size() << " of 99 files were on disk when the installer ended");
    for (const testsupport::FileBelow& file : before) {
        CAPTURE(testsupport::Utf8(file.path));
        CHECK(testsupport::FileExists(file.path));
    }
    CHECK(after.size() >= before.size());
    CHECK(ReadFileBytes(sandbox.StagedArchive()) == ArchiveFileBytes());
}

TEST_CASE("the folder dialog: its prompt, the window disabled meanwhile, and a cancel that empties the box")
{
    Sandbox sandbox(L"browse");
    Installer installer(sandbox);
    installer.Stage();
    installer.Click(kBrowseButton);
    HWND dialog = processtools::WaitForWindow(installer.Process(), kWait, [](HWND window) {
        return processtools::WindowClass(window) == L"#32770";
    });
    REQUIRE(dialog);
    CHECK(HasChildWithText(dialog, L"安装目录"));
    CHECK_FALSE(IsWindowEnabled(installer.Window()));

    SetForegroundWindow(dialog);
    PressKey(VK_ESCAPE);
    CHECK(WaitUntil(kWait, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    CHECK(WaitUntil(kWait, [&] { return IsWindowEnabled(installer.Window()) != 0; }));
    CHECK(WaitUntil(5000, [&] { return TextOf(installer.PathBox()).empty(); }));
    CHECK(installer.Process().Running());
}

TEST_CASE("only the archive the installer carries is ever unpacked: a planted or a swapped file is replaced by it, "
          "or the installation stops with a box")
{
    const Bytes foreign = ForeignArchive();
    for (const char* when : {"planted read-only before the start", "swapped in after staging"}) {
        CAPTURE(std::string(when));
        const bool planted = std::string(when).find("planted") == 0;
        Sandbox sandbox(L"foreign");
        const std::wstring target = sandbox.Path(L"target");
        if (planted) {
            REQUIRE(WriteFileBytes(sandbox.StagedArchive(), foreign.data(), foreign.size()));
            SetFileAttributesW(sandbox.StagedArchive().c_str(), FILE_ATTRIBUTE_READONLY);
        }
        Installer installer(sandbox);
        installer.Stage();
        if (!planted) REQUIRE(WriteFileBytes(sandbox.StagedArchive(), foreign.data(), foreign.size()));
        installer.TypePath(target);
        installer.Click(kNextButton);
        const MessageBoxSeen seen = installer.WaitForMessageBox();

        // Either the staged file was replaced by the built-in archive and the real tree landed, or nothing did:
        // a planted read-only file that cannot be replaced stops the installation with a box.
        const Bytes staged = ReadFileBytes(sandbox.StagedArchive());
        if (seen.box) {
            CHECK(planted);
            CHECK(staged == foreign);
            CHECK(FilesBelow(target).size() == 0);
            CHECK(Utf8(PathNamedIn(seen.text)) == Utf8(sandbox.TempFolder() + L"\\/Vantrel.zip"));
            installer.PressOk(seen);
        } else {
            MESSAGE("the built-in archive replaced the " << (planted ? "planted" : "swapped") << " file");
            CHECK(staged == ArchiveFileBytes());
            CHECK(TreeComplete(target));
            CHECK(installer.ShowsFinishStep());
        }
        SetFileAttributesW(sandbox.StagedArchive().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}


TEST_CASE("at 100 the log holds the five folders' 75 lines; the finish step follows the pause, during which "
          "\"-\" and \"X\" answer")
{
    struct Case {
        const wchar_t* below;  // the install directory below the sandbox, as typed
        bool closeDuringPause;
    };
    const Case cases[] = {{L"target", false}, {L"ends in separator\\", true}};
    for (const Case& c : cases) {
        CAPTURE(Utf8(c.below));
        Sandbox sandbox(L"log");
        const std::wstring target = sandbox.Path(c.below);
        Installer installer(sandbox);
        installer.Stage();
        installer.TypePath(target);
        installer.Click(kNextButton);
        REQUIRE(WaitUntil(kWait, [&] { return installer.Shows(installer.InstallLog()); }));

        // The log reaches its 75 lines once the bar is at 100: that is when the pause begins.
        std::wstring log;
        REQUIRE(WaitUntil(60000, [&] { return LineCount(log = TextOf(installer.InstallLog())) == 75; }));
        const DWORD fullAt = GetTickCount();
        CHECK(installer.Shows(installer.InstallLog()));
        CHECK(Utf8(log) == Utf8(ExpectedLog(target)));
        if (c.closeDuringPause) {
            CHECK(log.find(target + L"\\QuellorinII\\Vantrel2.exe\r\n") != std::wstring::npos);  // "\\" as typed
            // "X" takes the window off the screen before the pause would have ended, and the installer ends
            // with 0.
            installer.Click({547, 24});
            CHECK(WaitUntil(kWait, [&] { return !IsWindowVisible(installer.Window()); }));
            MESSAGE("\"X\" took the window away " << GetTickCount() - fullAt << " ms into the pause");
            CHECK(GetTickCount() - fullAt < 2500);
            CHECK(installer.Process().WaitExitCode(kWait) == 0);
            continue;
        }
        installer.Click({514, 24});
        CHECK(WaitUntil(5000, [&] { return IsIconic(installer.Window()) != 0; }));
        CHECK_FALSE(installer.ShowsFinishStep());
        ShowWindow(installer.Window(), SW_RESTORE);
        CHECK(WaitUntil(5000, [&] { return !IsIconic(installer.Window()); }));

        REQUIRE(WaitUntil(kWait, [&] { return installer.ShowsFinishStep(); }));
        const DWORD pause = GetTickCount() - fullAt;
        MESSAGE("the finish step showed " << pause << " ms after the log was seen full");
        // 2500 at the least, less what this watch from outside may have been late by in seeing the log full
        // (a loaded machine can delay it by a few hundred ms); the progress test measures the pause exactly.
        CHECK(pause >= 2000);
        CHECK(Utf8(TextOf(installer.InstallLog())) == Utf8(ExpectedLog(target)));
    }
}
