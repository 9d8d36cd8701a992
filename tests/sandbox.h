#pragma once
// The installer run from a sandbox, watched from outside with real input: the installer is copied to the sandbox
// drive S: and started from there, with its temporary folder in the sandbox too, so that an empty install
// directory or temporary path lands in the sandbox and never at the root of the machine.
#include <doctest.h>

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/installer_driver.h"
#include "tests/process_tools.h"
#include "tests/support.h"
#include "tests/zip_layout.h"

namespace sandboxed {

using namespace driver;
using processtools::Child;
using testsupport::Bytes;
using testsupport::FileExists;
using testsupport::FolderExists;
using testsupport::ReadFileBytes;
using testsupport::RemoveTree;
using testsupport::WinPath;
using testsupport::WriteFileBytes;

// Where the controls lie, in window pixels (the step frames lie at 8, 48).
const POINT kInstallButton = {286, 316};    // 按钮_安装, welcome step
const POINT kPathBox = {308, 164};          // 编辑框EX1, directory step
const POINT kBrowseButton = {544, 164};     // 按钮_安装3
const POINT kNextButton = {511, 344};       // 按钮_下一步
const POINT kInstallLog = {285, 224};       // 编辑框EX2, install step
const POINT kToolOption = {40, 228};        // 选择框EX21, directory step, unchecked at start
const POINT kShortcutOption = {45, 252};    // 选择框EX2, finish step, checked at start
const POINT kWebPageOption = {45, 285};     // 选择框EX4, finish step, checked at start
const POINT kRunOption = {45, 317};         // 选择框EX5, finish step, checked at start
const POINT kFinishButton = {512, 344};     // 按钮_下一步1 "完成"

inline std::wstring DriveFolder() { return WinPath(QUELLORIN_BUILD_DIR "/drive-s"); }


// A folder of its own on the sandbox drive S:, holding the installer's copy and its temporary folder.
class Sandbox {
public:
    explicit Sandbox(const std::wstring& label)
    {
        static std::atomic<int> counter{0};
        name_ = label + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
        RemoveTree(DriveFolder() + L"\\" + name_);
        CreateDirectoryW((DriveFolder() + L"\\" + name_).c_str(), nullptr);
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

    // The sandbox's copy of the installer carries the built-in archive as `change` leaves it: the same bytes
    // changed in place, or fewer of them (the block's byte count says how many; what follows stays unread).
    void ChangeBuiltinArchive(const std::function<void(Bytes&)>& change);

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


inline const Bytes& ArchiveFileBytes()
{
    static const Bytes archive = ReadFileBytes(WinPath(QUELLORIN_ARCHIVE_FILE));
    return archive;
}

inline void Sandbox::ChangeBuiltinArchive(const std::function<void(Bytes&)>& change)
{
    const Bytes& archive = ArchiveFileBytes();
    Bytes exe = ReadFileBytes(Installer());
    // The block: dimension count 1, byte count, then the archive's bytes.
    Bytes head = {1, 0, 0, 0};
    for (int shift = 0; shift < 32; shift += 8) head.push_back(static_cast<unsigned char>(archive.size() >> shift));
    head.insert(head.end(), archive.begin(), archive.begin() + 64);
    const auto at = std::search(exe.begin(), exe.end(), head.begin(), head.end());
    REQUIRE(at != exe.end());
    Bytes changed = archive;
    change(changed);
    REQUIRE(changed.size() <= archive.size());
    for (int k = 0; k < 4; ++k) at[4 + k] = static_cast<unsigned char>(changed.size() >> (8 * k));
    std::copy(changed.begin(), changed.end(), at + 8);
    REQUIRE(WriteFileBytes(Installer(), exe.data(), exe.size()));
}


inline std::wstring FromCodePage936(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n > 0 ? n : 0));
    return wide;
}

// Every entry of the built-in archive is on disk below the target, each file at its full size.
inline bool TreeComplete(const std::wstring& target)
{
    static const testsupport::CentralDirectory directory = testsupport::ReadCentralDirectory(ArchiveFileBytes());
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

// Runs a command of the machine the tests run on and waits for its end.
inline void RunUnixCommand(const std::string& command)
{
    REQUIRE(testsupport::RunHostCommand(command));
}

inline std::set<DWORD> ThreadsOf(DWORD pid)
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

// A message box of the installer, as the user sees it.
struct MessageBoxSeen {
    HWND box = nullptr;
    HWND owner = nullptr;
    std::wstring caption, text;
};

// The full path a failure box names: the line after the one that says what failed (ending in "：").
inline std::wstring PathNamedIn(const std::wstring& boxText)
{
    const size_t what = boxText.find(L"：\r\n");
    if (what == std::wstring::npos) return std::wstring();
    const size_t start = what + 3;
    return boxText.substr(start, boxText.find(L"\r\n", start) - start);
}

// One run of the installer from the sandbox, watched from outside. Its temporary folder is the sandbox's, or the
// one given.
class Installer {
public:
    explicit Installer(const Sandbox& sandbox, const std::wstring& temp = L"")
        : temp_(temp.empty() ? sandbox.TempFolder() : temp)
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
    // The finish step has replaced the install step: the log, there before, is hidden now, the path box of the
    // directory step too, and the process runs.
    bool ShowsFinishStep()
    {
        return InstallLog() && !Shows(InstallLog()) && !Shows(PathBox()) && child_.Running();
    }

    // Waits for a message box of the installer over its window, read as it shows; no box (box nullptr) when the
    // finish step comes first or the time runs out.
    MessageBoxSeen WaitForMessageBox(DWORD milliseconds = 60000)
    {
        MessageBoxSeen seen;
        WaitUntil(milliseconds, [&] {
            seen.box = processtools::DialogOf(child_.Pid());
            return seen.box || ShowsFinishStep() || !child_.Running();
        });
        if (!seen.box) return seen;
        seen.owner = GetWindow(seen.box, GW_OWNER);
        seen.caption = processtools::WindowText(seen.box);
        seen.text = processtools::MessageBoxText(seen.box);
        return seen;
    }

    // Clicks the box's OK button with real input; returns once the box is gone.
    void PressOk(const MessageBoxSeen& seen)
    {
        ClickDialogButton(seen.box, IDOK);
        REQUIRE(WaitUntil(kWait, [&] { return !IsWindow(seen.box) || !IsWindowVisible(seen.box); }));
    }

    void Click(POINT at) { ClickAt(window_, at.x, at.y); }

    // "下一步", then the extraction and its pause up to the finish step.
    void InstallUpToFinishStep()
    {
        Click(kNextButton);
        if (!WaitUntil(kWait, [&] { return Shows(InstallLog()); })) {
            RECT r;
            GetWindowRect(window_, &r);
            TakeScreenshot({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                           WinPath(QUELLORIN_BUILD_DIR "/failed-next.png"));
            FAIL("no install step after the click on the next button; the window at "
                 << r.left << "," << r.top << ", foreground "
                 << (GetForegroundWindow() == window_ ? "ours" : "another window") << "; screen in failed-next.png");
        }
        REQUIRE(WaitUntil(60000, [&] { return ShowsFinishStep(); }));
    }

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

// For the scope the user's desktop directory is the given folder (made when missing): the programs started
// from now on save their desktop shortcuts there. The prefix's own desktop comes back after.
class DesktopFolder {
public:
    explicit DesktopFolder(const std::wstring& folder)
    {
        CreateDirectoryW(folder.c_str(), nullptr);
        ok_ = Set(folder);
        wchar_t now[MAX_PATH] = {};
        ok_ = ok_ && SHGetSpecialFolderPathW(nullptr, now, CSIDL_DESKTOPDIRECTORY, FALSE) && folder == now;
    }
    ~DesktopFolder() { Set(L"%USERPROFILE%\\Desktop"); }
    DesktopFolder(const DesktopFolder&) = delete;
    DesktopFolder& operator=(const DesktopFolder&) = delete;
    bool Ok() const { return ok_; }

private:
    static bool Set(const std::wstring& folder)
    {
        return RegSetKeyValueW(HKEY_CURRENT_USER,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                               L"Desktop", REG_EXPAND_SZ, folder.c_str(),
                               static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool ok_ = false;
};

// For the scope the drive of the given letter is the given folder (by its path on the machine), or there is no such
// drive when the folder is empty: a link in the prefix's device folder, made and removed with the machine's own
// tools.
class DriveLink {
public:
    DriveLink(char letter, const std::string& unixFolder) : letter_(letter)
    {
        const bool linked = !unixFolder.empty();
        RunUnixCommand(linked ? "ln -sfn '" + unixFolder + "' '" + Device() + "'" : "rm -f '" + Device() + "'");
        ok_ = WaitUntil(5000, [&] { return FolderExists(Root()) == linked; });
    }
    ~DriveLink()
    {
        RunUnixCommand("rm -f '" + Device() + "'");
        WaitUntil(5000, [&] { return !FolderExists(Root()); });
    }
    DriveLink(const DriveLink&) = delete;
    DriveLink& operator=(const DriveLink&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string Device() const { return QUELLORIN_BUILD_DIR "/wineprefix/dosdevices/" + std::string(1, letter_) + ":"; }
    std::wstring Root() const { return std::wstring(1, static_cast<wchar_t>(letter_)) + L":\\"; }
    char letter_;
    bool ok_ = false;
};

}  // namespace sandboxed
