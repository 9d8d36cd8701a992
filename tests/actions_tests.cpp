// The shell's services the finish step uses, on real files and real processes: desktop shortcuts written and
// read back as shell link files, programs started by their path, and web addresses handed to the shell; and what
// the directory step's folder dialog asks the shell for.
#include <doctest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/shortcuts.h"
#include "tests/doctest_strings.h"
#include "tests/installer_driver.h"
#include "tests/shell_link.h"
#include "tests/start_record.h"
#include "tests/support.h"

using testsupport::FileExists;
using testsupport::NewScratchFolder;
using testsupport::ReadShellLink;
using testsupport::ShellLinkFile;
using testsupport::Utf8;

namespace {

// COM on this thread, as the run time has it on the UI thread.
struct ComOnThisThread {
    ComOnThisThread() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComOnThisThread() { CoUninitialize(); }
};

Text Gbk(const std::wstring& wide)
{
    return FromWide(wide);
}

// The slot of this program's import table through which its code calls the named function of the named library.
void** ImportSlot(const char* library, const char* function)
{
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
    auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), library) != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// For the scope, this program's calls of the function go to the replacement instead.
class ImportReplaced {
public:
    ImportReplaced(const char* library, const char* function, void* replacement)
        : slot_(ImportSlot(library, function))
    {
        if (slot_) original_ = Swap(replacement);
    }
    ~ImportReplaced()
    {
        if (slot_) Swap(original_);
    }
    ImportReplaced(const ImportReplaced&) = delete;
    ImportReplaced& operator=(const ImportReplaced&) = delete;
    bool Ok() const { return slot_ != nullptr; }

private:
    void* Swap(void* to)
    {
        DWORD old = 0;
        VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old);
        void* was = *slot_;
        *slot_ = to;
        VirtualProtect(slot_, sizeof(void*), old, &old);
        return was;
    }
    void** slot_;
    void* original_ = nullptr;
};

// What the folder dialog was asked for, recorded in place of the shell's dialog, which answers like a cancel.
struct BrowseAsked {
    bool called = false;
    BROWSEINFOW info{};
    std::wstring prompt;
};
BrowseAsked g_browseAsked;

PIDLIST_ABSOLUTE WINAPI RecordBrowse(BROWSEINFOW* info)
{
    g_browseAsked.called = true;
    g_browseAsked.info = *info;
    g_browseAsked.prompt = info->lpszTitle ? info->lpszTitle : L"(none)";
    return nullptr;
}

// A copy of the recording program at a path of the test's choosing.
void CopyRecorder(const std::wstring& to)
{
    REQUIRE(CopyFileW(testsupport::RecordingProgram().c_str(), to.c_str(), FALSE));
}

}  // namespace

TEST_CASE("a shortcut holds its target and show command 5 only, in a file named as the rules say")
{
    ComOnThisThread com;
    struct Case {
        const wchar_t* desktop;  // below the scratch folder
        const wchar_t* name;
        const wchar_t* target;
        const wchar_t* file;  // the file that appears
        // The target as the shell reads it back, when not the target itself: the shell keeps its full path.
        const wchar_t* resolved;
    };
    const Case cases[] = {
        {L"Desktop", L"QuellorinII", L"D:\\Program Files\\QuellorinII\\Vantrel2.exe", L"QuellorinII.lnk", nullptr},
        {L"Desktop", L"抓包工具", L"D:\\Program Files\\QuellorinII\\Pellwick.exe", L"抓包工具.lnk", nullptr},
        // A dot in the folder's name is not a dot in the last component.
        {L"user.name\\Desktop.old", L"QuellorinII", L"C:\\安装 目录\\QuellorinII\\Vantrel2.exe", L"QuellorinII.lnk",
         nullptr},
        // A drive root's install directory: the doubled "\\" goes to the shell as it is, which stores the
        // full path of it (one "\\").
        {L"Desktop", L"QuellorinII", L"D:\\\\QuellorinII\\Vantrel2.exe", L"QuellorinII.lnk",
         L"D:\\QuellorinII\\Vantrel2.exe"},
        // A dot in the last component: the name is taken as it is.
        {L"Desktop", L"Quellorin.II", L"D:\\Program Files\\QuellorinII\\Vantrel2.exe", L"Quellorin.II", nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(Utf8(c.name));
        CAPTURE(Utf8(c.desktop));
        const std::wstring scratch = NewScratchFolder(L"shortcut");
        std::wstring desktop = scratch;
        for (size_t from = 0, to;; from = to + 1) {
            to = std::wstring(c.desktop).find(L'\\', from);
            desktop = scratch + L"\\" + std::wstring(c.desktop).substr(0, to);
            CreateDirectoryW(desktop.c_str(), nullptr);
            if (to == std::wstring::npos) break;
        }
        CHECK(CreateShortcut(Gbk(desktop + L"\\" + c.name), Gbk(c.target)));
        CHECK(testsupport::FileNamesInSearchOrder(desktop) == std::vector<std::wstring>{c.file});

        const ShellLinkFile link = ReadShellLink(desktop + L"\\" + c.file);
        REQUIRE(link.parsed);
        CHECK(link.target == (c.resolved ? c.resolved : c.target));
        CHECK(link.showCommand == 5u);
        CHECK(link.HoldsOnlyTargetAndShowCommand());
    }
}

TEST_CASE("a description, arguments and a working folder are stored only when given")
{
    ComOnThisThread com;
    const std::wstring desktop = NewScratchFolder(L"shortcut-extras");
    REQUIRE(CreateShortcut(Gbk(desktop + L"\\with"), "C:\\a\\b.exe", "说明", "-x \"y z\"", "C:\\a"));
    const ShellLinkFile link = ReadShellLink(desktop + L"\\with.lnk");
    REQUIRE(link.parsed);
    CHECK(link.name == L"说明");
    CHECK(link.arguments == L"-x \"y z\"");
    CHECK(link.workingDirectory == L"C:\\a");
    CHECK(link.showCommand == 5u);
    CHECK(link.iconLocation.empty());
    CHECK(link.hotKey == 0);
}

TEST_CASE("a shortcut that cannot be saved gives false and leaves nothing")
{
    ComOnThisThread com;
    const std::wstring scratch = NewScratchFolder(L"shortcut-missing");
    CHECK_FALSE(CreateShortcut(Gbk(scratch + L"\\no such folder\\QuellorinII"), "C:\\x.exe"));
    CHECK(testsupport::FilesBelow(scratch).empty());
    CHECK_FALSE(testsupport::FolderExists(scratch + L"\\no such folder"));
}

TEST_CASE("a program is started by its whole path, with no arguments, in this process's current folder")
{
    const std::wstring scratch = NewScratchFolder(L"run");
    // A blank in the path, and a program at the part before the blank that must never be taken for it.
    CreateDirectoryW((scratch + L"\\Program Files").c_str(), nullptr);
    const std::wstring program = scratch + L"\\Program Files\\程序.exe";
    CopyRecorder(program);
    CopyRecorder(scratch + L"\\Program.exe");
    const std::wstring folder = NewScratchFolder(L"run-cwd");
    testsupport::CurrentDirectory current(folder);
    REQUIRE(current.Ok());

    for (bool waitForEnd : {true, false}) {
        CAPTURE(waitForEnd);
        testsupport::StartRecord record(L"run-record");
        const bool started = RunProgram(Gbk(program), waitForEnd);
        const DWORD error = started ? 0 : GetLastError();
        CAPTURE(error);
        CHECK(started);
        const std::vector<testsupport::RecordedStart> starts =
            waitForEnd ? record.Starts() : record.WaitForStarts(1, driver::kWait);
        REQUIRE(starts.size() == 1u);
        CHECK(starts[0].commandLine == L"\"" + program + L"\"");
        CHECK(starts[0].arguments == std::vector<std::wstring>{program});
        CHECK(starts[0].folder == folder);
    }
}

TEST_CASE("a started program keeps running: only its readiness is waited for")
{
    testsupport::CloseInstalledProgram();
    CHECK(RunProgram(Gbk(testsupport::WinPath(QUELLORIN_VANTREL2_FILE)), false));
    CHECK(driver::WaitUntil(driver::kWait, [] { return testsupport::InstalledProgramWindow() != nullptr; }));
    testsupport::CloseInstalledProgram();
    CHECK_FALSE(testsupport::InstalledProgramWindow());
}

TEST_CASE("a program that cannot be started gives false at once")
{
    const std::wstring scratch = NewScratchFolder(L"run-missing");
    for (const Text& program : {Text(), Gbk(scratch + L"\\QuellorinII\\Vantrel2.exe"), Gbk(scratch)}) {
        CAPTURE(program);
        testsupport::StartRecord record(L"run-missing-record");
        CHECK_FALSE(RunProgram(program, false));
        CHECK(record.Starts().empty());
    }
}

TEST_CASE("a web address reaches the program the shell opens its scheme with, as its one argument")
{
    const std::wstring address = L"quellorin-test://maker.example";
    testsupport::SchemeOpensRecorder handler(testsupport::SchemeOf(address));
    REQUIRE(handler.Ok());
    testsupport::StartRecord record(L"web-record");
    OpenWebAddress(Gbk(address));
    const std::vector<testsupport::RecordedStart> starts = record.WaitForStarts(1, driver::kWait);
    REQUIRE(starts.size() == 1u);
    REQUIRE(starts[0].arguments.size() == 2u);
    CHECK(starts[0].arguments[1] == address);
}

TEST_CASE("the folder dialog is asked for its prompt and a field to type a folder in, from the desktop, nothing chosen")
{
    ImportReplaced dialog("shell32.dll", "SHBrowseForFolderW", reinterpret_cast<void*>(&RecordBrowse));
    REQUIRE(dialog.Ok());
    for (bool includeFiles : {false, true}) {
        CAPTURE(includeFiles);
        g_browseAsked = BrowseAsked();
        CHECK(BrowseForFolder("安装目录", includeFiles).empty());
        REQUIRE(g_browseAsked.called);
        const BROWSEINFOW& info = g_browseAsked.info;
        CHECK(info.ulFlags == (includeFiles ? 0x4010u : 0x0010u));  // BIF_EDITBOX, with BIF_BROWSEINCLUDEFILES
        CHECK(Utf8(g_browseAsked.prompt) == Utf8(L"安装目录"));
        CHECK(info.pidlRoot == nullptr);
        CHECK(info.pszDisplayName != nullptr);
        const bool noCallback = info.lpfn == nullptr;
        CHECK(noCallback);
        CHECK(info.lParam == 0);
        CHECK(info.hwndOwner == GetActiveWindow());
    }
}
