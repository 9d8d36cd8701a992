// The welcome, directory and install steps from outside, with real input: the installer is copied to the
// sandbox drive S: and started from there, with its temporary folder in the sandbox too, so that an empty
// install directory or temporary path lands in the sandbox and never at the root of the machine.
#include <doctest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "tests/installer_driver.h"
#include "tests/process_tools.h"
#include "tests/support.h"
#include "tests/zip_layout.h"

using namespace driver;
using processtools::Child;
using testsupport::Bytes;
using testsupport::FileExists;
using testsupport::FilesBelow;
using testsupport::FolderExists;
using testsupport::ReadFileBytes;
using testsupport::RemoveTree;
using testsupport::Utf8;
using testsupport::WinPath;
using testsupport::WriteFileBytes;

namespace {

// Where the controls lie, in window pixels (the step frames lie at 8, 48).
const POINT kInstallButton = {286, 316};    // 按钮_安装, welcome step
const POINT kPathBox = {308, 164};          // 编辑框EX1, directory step
const POINT kBrowseButton = {544, 164};     // 按钮_安装3
const POINT kNextButton = {511, 344};       // 按钮_下一步
const POINT kInstallLog = {285, 224};       // 编辑框EX2, install step
const RECT kProgressBar = {25, 320, 545, 352};  // 进度条EX1

const std::wstring kDriveFolder = WinPath(QUELLORIN_BUILD_DIR "/drive-s");

// A folder of its own on the sandbox drive S:, holding the installer's copy and its temporary folder.
class Sandbox {
public:
    explicit Sandbox(const std::wstring& label)
    {
        static std::atomic<int> counter{0};
        name_ = label + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
        RemoveTree(kDriveFolder + L"\\" + name_);
        CreateDirectoryW((kDriveFolder + L"\\" + name_).c_str(), nullptr);
        CreateDirectoryW(Path(L"setup").c_str(), nullptr);
        CreateDirectoryW(Path(L"temp").c_str(), nullptr);
        const Bytes exe = ReadFileBytes(InstallerExe());
        copied_ = !exe.empty() && WriteFileBytes(Installer(), exe.data(), exe.size());
    }
    bool Ready() const { return copied_ && FileExists(L"S:\\" + name_ + L"\\setup\\QuellorinII-Setup.exe"); }
    // A path below the sandbox folder, on drive S:.
    std::wstring Path(const std::wstring& below) const { return L"S:\\" + name_ + L"\\" + below; }
    std::wstring Installer() const { return Path(L"setup\\QuellorinII-Setup.exe"); }
    std::wstring TempFolder() const { return Path(L"temp"); }
    std::wstring StagedArchive() const { return Path(L"temp\\Vantrel.zip"); }
    // The same place below the sandbox by its path on the machine (for the machine's own tools).
    std::string UnixPath(const std::string& below) const
    {
        return QUELLORIN_BUILD_DIR "/drive-s/" + std::string(name_.begin(), name_.end()) + "/" + below;
    }

private:
    std::wstring name_;
    bool copied_ = false;
};

// TMP and TEMP, which the installer inherits, point into the sandbox for the scope.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::wstring& folder)
    {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t old[MAX_PATH] = {};
            GetEnvironmentVariableW(name, old, MAX_PATH);
            saved_.push_back(old);
            SetEnvironmentVariableW(name, folder.c_str());
        }
    }
    ~TemporaryFolder()
    {
        SetEnvironmentVariableW(L"TMP", saved_[0].c_str());
        SetEnvironmentVariableW(L"TEMP", saved_[1].c_str());
    }

private:
    std::vector<std::wstring> saved_;
};

const Bytes& BuiltinArchive()
{
    static const Bytes archive = ReadFileBytes(WinPath(QUELLORIN_ARCHIVE_FILE));
    return archive;
}

// The built-in archive with the stored time of its last entry changed in the central directory: still a sound
// archive that unpacks in full, but not the one the installer carries.
Bytes ForeignArchive()
{
    Bytes archive = BuiltinArchive();
    const testsupport::CentralDirectory directory = testsupport::ReadCentralDirectory(archive);
    REQUIRE(directory.readable);
    size_t lastRecord = directory.centralOffset;
    for (size_t i = 0; i + 1 < directory.records.size(); ++i) {
        const testsupport::CentralRecord& r = directory.records[i];
        lastRecord += 46 + r.name.size() + r.extra.size() + r.commentLength;
    }
    archive[lastRecord + 12] ^= 0x02;  // two seconds later
    return archive;
}

std::wstring FromCodePage936(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n > 0 ? n : 0));
    return wide;
}

// Every entry of the built-in archive is on disk below the target, each file at its full size.
bool TreeComplete(const std::wstring& target)
{
    static const testsupport::CentralDirectory directory = testsupport::ReadCentralDirectory(BuiltinArchive());
    for (const testsupport::CentralRecord& r : directory.records) {
        std::wstring path = target;
        if (path.empty() || path.back() != L'\\') path += L'\\';
        std::wstring name = FromCodePage936(r.name);
        std::replace(name.begin(), name.end(), L'/', L'\\');
        path += name;
        WIN32_FILE_ATTRIBUTE_DATA data;
        const bool present = r.IsFolder() ? FolderExists(path)
                                          : GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
                                                data.nFileSizeLow == r.size;
        if (!present) {
            MESSAGE("not on disk as archived: " << std::string(path.begin(), path.end()));
            return false;
        }
    }
    return !directory.records.empty();
}

// Runs a command of the machine the tests run on (Wine starts programs that are not Windows programs as
// programs of the host) and waits for its end.
void RunUnixCommand(const std::string& command)
{
    std::wstring line = L"sh -c \"" + std::wstring(command.begin(), command.end()) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    REQUIRE(CreateProcessW(L"Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process));
    WaitForSingleObject(process.hProcess, kWait);  // Wine may not let a host program's end be waited for
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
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

std::set<DWORD> ThreadsOf(DWORD pid)
{
    std::set<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == pid) threads.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return threads;
}

// Part of the bar is drawn in its bright fill colour (the bar has moved off 0).
bool BarMoved(HWND window)
{
    const Shot shot = WindowShot(window);
    for (int x = kProgressBar.left + 4; x < kProgressBar.left + 40; ++x) {
        const uint32_t p = shot.At(x, (kProgressBar.top + kProgressBar.bottom) / 2);
        const int red = (p >> 16) & 0xFF, blue = p & 0xFF;
        if (blue > 180 && red < 120) return true;
    }
    return false;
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

// One run of the installer from the sandbox, watched from outside.
class Installer {
public:
    explicit Installer(const Sandbox& sandbox) : temp_(sandbox.TempFolder())
    {
        REQUIRE(sandbox.Ready());
        window_ = StartInstaller(child_, sandbox.Installer());
        REQUIRE(window_);
        // Painted: the skin is on screen before anything is clicked.
        REQUIRE(WaitUntil(kWait, [&] { return WindowShot(window_).DistinctColours() > 100; }));
    }

    HWND Window() const { return window_; }
    Child& Process() { return child_; }
    HWND PathBox() const { return ChildAt(window_, L"Edit", kPathBox.x, kPathBox.y); }
    HWND InstallLog() const { return ChildAt(window_, L"Edit", kInstallLog.x, kInstallLog.y); }
    bool Shows(HWND edit) const { return edit && IsWindowVisible(edit); }
    // The finish step has replaced the install step: the log, there before, is hidden now, and the process runs.
    bool ShowsFinishStep() { return InstallLog() && !Shows(InstallLog()) && child_.Running(); }

    void Click(POINT at) { ClickAt(window_, at.x, at.y); }

    // "安装盒子", and the directory step is there.
    void Stage()
    {
        Click(kInstallButton);
        REQUIRE(WaitUntil(kWait, [&] { return Shows(PathBox()); }));
    }

    // Replaces the path box's text by typing, as a user would.
    void TypePath(const std::wstring& path)
    {
        Click(kPathBox);
        PressKey(VK_END);
        PressKey(VK_HOME, true);
        PressKey(VK_DELETE);
        TypeText(path);
        REQUIRE(WaitUntil(5000, [&] { return TextOf(PathBox()) == path; }));
    }

    // "下一步": the install step shows. Returns once the threads that came up after the click have ended (the
    // worker among them), or false after the time.
    bool NextAndWaitForWorker(DWORD milliseconds = 60000)
    {
        const std::set<DWORD> before = ThreadsOf(child_.Pid());
        Click(kNextButton);
        REQUIRE(WaitUntil(kWait, [&] { return Shows(InstallLog()); }));
        std::set<DWORD> seen;
        const DWORD start = GetTickCount();
        return WaitUntil(milliseconds, [&] {
            bool running = false;
            for (DWORD thread : ThreadsOf(child_.Pid())) {
                if (before.count(thread)) continue;
                seen.insert(thread);
                running = true;
            }
            // A worker that failed at once may have come and gone between two looks.
            return !running && (!seen.empty() || GetTickCount() - start > 2000);
        });
    }

private:
    TemporaryFolder temp_;
    Child child_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_CASE("\"安装盒子\" stages exactly the built-in archive, truncating what was there, and shows the directory step")
{
    Sandbox sandbox(L"stage");
    Bytes larger = BuiltinArchive();
    larger.insert(larger.end(), 4096, 0x5A);
    REQUIRE(WriteFileBytes(sandbox.StagedArchive(), larger.data(), larger.size()));

    Installer installer(sandbox);
    CHECK_FALSE(installer.Shows(installer.PathBox()));
    installer.Stage();
    CHECK(ReadFileBytes(sandbox.StagedArchive()) == BuiltinArchive());
    CHECK(TextOf(installer.PathBox()) == L"D:\\Program Files");
    CHECK_FALSE(installer.Shows(installer.InstallLog()));
    WindowShot(installer.Window(), WinPath(QUELLORIN_BUILD_DIR "/directory.png"));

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
    CHECK(ReadFileBytes(sandbox.StagedArchive()) == BuiltinArchive());
    WindowShot(installer.Window(), WinPath(QUELLORIN_BUILD_DIR "/finish.png"));

    // "-" still answers after the extraction, and "X" ends the installer with 0.
    installer.Click({514, 24});
    CHECK(WaitUntil(5000, [&] { return IsIconic(installer.Window()) != 0; }));
    ShowWindow(installer.Window(), SW_RESTORE);
    CHECK(WaitUntil(5000, [&] { return !IsIconic(installer.Window()); }));
    PostMessageW(installer.Window(), WM_CLOSE, 0, 0);
    CHECK(installer.Process().WaitExitCode(kWait) == 0);
}

TEST_CASE("the default directory installs below drive D when there is one, and stays at 0 without it")
{
    const std::string dosDevice = QUELLORIN_BUILD_DIR "/wineprefix/dosdevices/d:";
    for (bool withDrive : {true, false}) {
        CAPTURE(withDrive);
        Sandbox sandbox(L"drive-d");
        CreateDirectoryW(sandbox.Path(L"d").c_str(), nullptr);
        // Drive D: is a link in the prefix's device folder, made and removed with the machine's own tools.
        RunUnixCommand(withDrive ? "ln -sfn '" + sandbox.UnixPath("d") + "' '" + dosDevice + "'"
                                 : "rm -f '" + dosDevice + "'");
        REQUIRE(WaitUntil(5000, [&] { return FolderExists(L"D:\\") == withDrive; }));

        Installer installer(sandbox);
        installer.Stage();
        REQUIRE(installer.NextAndWaitForWorker());
        if (withDrive) {
            CHECK(TreeComplete(sandbox.Path(L"d\\Program Files")));
            CHECK(installer.ShowsFinishStep());
        } else {
            CHECK_FALSE(BarMoved(installer.Window()));
            CHECK(installer.Shows(installer.InstallLog()));
            CHECK(TextOf(installer.InstallLog()).empty());
            CHECK_FALSE(installer.ShowsFinishStep());
        }
        CHECK(installer.Process().Running());
        RunUnixCommand("rm -f '" + dosDevice + "'");
        CHECK(WaitUntil(5000, [] { return !FolderExists(L"D:\\"); }));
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
    CHECK(ReadFileBytes(sandbox.StagedArchive()) == BuiltinArchive());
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

TEST_CASE("only the archive the installer carries is ever unpacked: a planted or a swapped file is not")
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
        REQUIRE(installer.NextAndWaitForWorker());

        // Either the staging replaced the planted file and the real tree landed, or nothing did.
        const Bytes staged = ReadFileBytes(sandbox.StagedArchive());
        if (staged == BuiltinArchive()) {
            MESSAGE("the staging replaced the planted file");
            CHECK(planted);
            CHECK(TreeComplete(target));
        } else {
            CHECK(staged == foreign);
            CHECK(FilesBelow(target).size() == 0);
            CHECK_FALSE(BarMoved(installer.Window()));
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
        WindowShot(installer.Window(), WinPath(QUELLORIN_BUILD_DIR "/install.png"));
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
