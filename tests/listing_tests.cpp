// The folder listing on real folders of a scratch tree and of the sandbox drive S:, and its handling of real
// input waiting in this thread's queue while it lists.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install/listing.h"
#include "platform/text.h"
#include "tests/support.h"

using testsupport::NewScratchFolder;
using testsupport::WriteFileBytes;

namespace {

// Converts a wide name to Text through FromWide, so the expected names are built the same way the
// listing's names are compared.
Text Gbk(const std::wstring& wide)
{
    return FromWide(wide);
}

// Writes one byte first, so the file exists before any attribute other than normal is set on it; a
// failed write or attribute change stops the test.
void MakeFile(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    REQUIRE(WriteFileBytes(path, "x", 1));
    if (attributes != FILE_ATTRIBUTE_NORMAL) REQUIRE(SetFileAttributesW(path.c_str(), attributes));
}

void MakeFolder(const std::wstring& path)
{
    REQUIRE(CreateDirectoryW(path.c_str(), nullptr));
}

// Takes its argument by value and returns it sorted, for comparing listings whose order is not the
// point of a check.
FileNameList Sorted(FileNameList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// A folder holding files of every kind the listing must take, and folders it must pass over:
//   plain.txt, 无点名 (no dot), hidden.bin, system.sys, readonly.txt, 日志.log
//   sub\ (a folder holding deep.txt), empty.d\ (a folder whose name has a dot)
struct Tree {
    // Declared before rootText, so it is set first and rootText converts the path of the folder
    // just created.
    std::wstring root = NewScratchFolder(L"listing");
    Text rootText = Gbk(root);
    // Six files lie directly in the root. sub, empty.d and only-folders are folders the listing
    // must skip, and only-folders holds only folders, one of them with a dot in its name, so
    // listing it appends nothing.
    Tree()
    {
        MakeFile(root + L"\\plain.txt");
        MakeFile(root + L"\\无点名");
        MakeFile(root + L"\\hidden.bin", FILE_ATTRIBUTE_HIDDEN);
        MakeFile(root + L"\\system.sys", FILE_ATTRIBUTE_SYSTEM);
        MakeFile(root + L"\\readonly.txt", FILE_ATTRIBUTE_READONLY);
        MakeFile(root + L"\\日志.log");
        MakeFolder(root + L"\\sub");
        MakeFile(root + L"\\sub\\deep.txt");
        MakeFolder(root + L"\\empty.d");
        MakeFolder(root + L"\\only-folders");
        MakeFolder(root + L"\\only-folders\\a");
        MakeFolder(root + L"\\only-folders\\b.c");
    }
    // The three attributes are reset to normal before the tree is removed, because a read-only
    // file cannot be deleted while it keeps that attribute.
    ~Tree()
    {
        for (const wchar_t* name : {L"\\hidden.bin", L"\\system.sys", L"\\readonly.txt"})
            SetFileAttributesW((root + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        testsupport::RemoveTree(root);
    }
};

// The names of the files, as this thread's own walk of the folder sees them, in the search's order.
std::vector<Text> FilesInSearchOrder(const std::wstring& folder)
{
    // The expected order comes from this thread's own search of the folder, so the check does not
    // depend on the order the file system returns.
    std::vector<Text> names;
    for (const std::wstring& name : testsupport::FileNamesInSearchOrder(folder)) names.push_back(Gbk(name));
    return names;
}


}  // namespace

TEST_CASE("the listing takes every file lying directly in the folder, in the search's order, and no folder")
{
    Tree tree;
    const FileNameList files{"plain.txt",   Gbk(L"无点名"), "hidden.bin",
                             "system.sys", "readonly.txt", Gbk(L"日志.log")};
    FileNameList list;
    Text directory = tree.rootText;
    // Six is the count of plain files. directory is a copy because ListFilesInto may rewrite the
    // text it is given, as the next test shows.
    CHECK(ListFilesInto(directory, "*.*", list, false) == 6);
    CHECK(Sorted(list) == Sorted(files));
    CHECK(list == FilesInSearchOrder(tree.root));
}

TEST_CASE("the directory text, the pattern, the with-path flag and a list that already holds names")
{
    Tree tree;
    const Text root = tree.rootText;
    const Text all[] = {"plain.txt", Gbk(L"无点名"), "hidden.bin", "system.sys", "readonly.txt", Gbk(L"日志.log")};
    // before is what the list holds ahead of the call, directoryAfter is the directory text the
    // call leaves behind, and added is the set of names the call must append.
    struct Case {
        const char* what;
        Text directory;
        Text pattern;
        bool withPath;
        FileNameList before;
        Text directoryAfter;
        FileNameList added;  // in any order
    };
    const Case cases[] = {
        {"no trailing separator: one is added", root, "*.*", false, {}, root + "\\",
         FileNameList(std::begin(all), std::end(all))},
        {"a trailing separator is kept, not doubled", root + "\\", "*.*", false, {}, root + "\\",
         FileNameList(std::begin(all), std::end(all))},
        {"the pattern follows the separator", root, "*.txt", false, {}, root + "\\", {"plain.txt", "readonly.txt"}},
        {"a name without a dot under *.*", root, "无*.*", false, {}, root + "\\", {Gbk(L"无点名")}},
        {"with path: the directory text and the name", root, "*.txt", true, {}, root + "\\",
         {root + "\\plain.txt", root + "\\readonly.txt"}},
        {"a list with names keeps them in front", root, "*.log", false, {"first", "second"}, root + "\\",
         {Gbk(L"日志.log")}},
        {"a subfolder's files are not taken", root + "\\sub", "*.*", false, {}, root + "\\sub\\", {"deep.txt"}},
        {"a folder of folders only appends nothing", root + "\\only-folders\\", "*.*", false, {"kept"},
         root + "\\only-folders\\", {}},
        {"a pattern matching only a folder appends nothing", root, "empty.*", false, {}, root + "\\", {}},
        {"a missing folder appends nothing", root + "\\missing", "*.*", false, {"kept"}, root + "\\missing\\", {}},
        {"a file named as the folder appends nothing", root + "\\plain.txt", "*.*", false, {}, root + "\\plain.txt\\",
         {}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        Text directory = c.directory;
        FileNameList list = c.before;
        // The count is checked against before plus added, so it is the list's whole size and not
        // only the new names. For example, "*.log" with {"first", "second"} gives 3.
        const int32_t count = ListFilesInto(directory, c.pattern, list, c.withPath);
        CHECK(directory == c.directoryAfter);
        CHECK(count == static_cast<int32_t>(c.before.size() + c.added.size()));
        CHECK(count == static_cast<int32_t>(list.size()));
        REQUIRE(list.size() >= c.before.size());
        // The names already in the list must stay in front and unchanged. The new ones are
        // compared after sorting because they follow the search's order.
        CHECK(FileNameList(list.begin(), list.begin() + static_cast<long>(c.before.size())) == c.before);
        CHECK(Sorted(FileNameList(list.begin() + static_cast<long>(c.before.size()), list.end())) == Sorted(c.added));
    }
}

TEST_CASE("an empty directory text becomes \"\\\" and lists the root of the current drive")
{
    const std::wstring driveFolder = testsupport::WinPath(QUELLORIN_BUILD_DIR "/drive-s");
    // The work folder and the root file carry the process id, so runs in other processes use other
    // names.
    const std::wstring work = driveFolder + L"\\listing-work-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring atRoot = L"listing-root-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    CreateDirectoryW(driveFolder.c_str(), nullptr);
    MakeFolder(work);
    MakeFile(driveFolder + L"\\" + atRoot);
    {
        // The current directory becomes the work folder seen through S:, whose root must be
        // driveFolder for the checks below to hold.
        testsupport::CurrentDirectory here(L"S:\\" + work.substr(driveFolder.size() + 1));
        REQUIRE(here.Ok());
        Text directory;
        FileNameList list;
        // An empty directory text turns into "\", which lists the current drive's root. So the
        // file at the root appears, and the work folder, being a folder, does not.
        ListFilesInto(directory, "*.*", list, false);
        CHECK(directory == "\\");
        CHECK(std::count(list.begin(), list.end(), Gbk(atRoot)) == 1);
        CHECK(list == FilesInSearchOrder(driveFolder));
        CHECK(std::count(list.begin(), list.end(), Gbk(work.substr(driveFolder.size() + 1))) == 0);
    }
    DeleteFileW((driveFolder + L"\\" + atRoot).c_str());
    RemoveDirectoryW(work.c_str());
}

namespace {

// A window of this thread that notes how many names the list under way held when each key press and each
// posted note reached it.
FileNameList* g_listing = nullptr;
// Each WM_KEYDOWN that reaches Watch adds the size of the list under way at that moment.
std::vector<size_t> g_namesAtKey;
std::vector<size_t> g_namesAtNote;
const UINT kNote = WM_APP + 1;

// Reads the list's size when a message is dispatched, or 0 when no listing is under way, then
// leaves all handling to DefWindowProcW.
LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const size_t names = g_listing ? g_listing->size() : 0;
    if (message == WM_KEYDOWN) g_namesAtKey.push_back(names);
    if (message == kNote) g_namesAtNote.push_back(names);
    return DefWindowProcW(window, message, wParam, lParam);
}

// RegisterClassW's result is not checked: on a later run of a subcase the class is already
// registered and CreateWindowW still finds it. Foreground and focus make the sent key arrive in
// this window's queue.
HWND WatchWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Watch;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ListingWatch";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"ListingWatch", L"listing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    return window;
}

// Dispatches every message already queued and returns without waiting for more.
void Drain()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}


}  // namespace

// The listing of a folder, with the list in view of the watch window while it grows.
static FileNameList ListWatched(Text directory)
{
    // g_listing points at the local list only for the duration of the call, so Watch sees it grow
    // and never reads it after this function returns.
    FileNameList list;
    g_listing = &list;
    ListFilesInto(directory, "*.*", list, false);
    g_listing = nullptr;
    return list;
}

// doctest runs this body once per SUBCASE, so the tree, the window and the cleanup at the end are
// repeated for each one.
TEST_CASE("waiting input is handled after the first name, once it is in the list; nothing else is handled")
{
    Tree tree;
    HWND window = WatchWindow();
    REQUIRE(window);
    Drain();

    SUBCASE("a key waiting before the listing reaches the window when the first name is in the list")
    {
        // The key is already pending before the listing starts. {1} means it was handled exactly
        // once, right after the first name went in.
        REQUIRE(testsupport::SendKeyAndWaitUntilPending());
        const FileNameList list = ListWatched(tree.rootText);
        CHECK(list.size() == 6);
        CHECK(g_namesAtKey == std::vector<size_t>{1});
    }
    SUBCASE("without input, a posted note stays queued through a whole listing")
    {
        // A posted note is not input, so the listing does not dispatch it; only Drain does.
        PostMessageW(window, kNote, 0, 0);
        const FileNameList list = ListWatched(tree.rootText);
        CHECK(list.size() == 6);
        CHECK(g_namesAtNote.empty());
        Drain();
        CHECK(g_namesAtNote.size() == 1);
    }
    SUBCASE("a listing that appends nothing leaves the waiting key queued")
    {
        REQUIRE(testsupport::SendKeyAndWaitUntilPending());
        FileNameList list;
        // only-folders yields no names, so the listing never handles the key, and GetInputState
        // still reports it waiting.
        Text directory = tree.rootText + "\\only-folders";
        ListFilesInto(directory, "*.*", list, false);
        CHECK(list.empty());
        CHECK(g_namesAtKey.empty());
        CHECK(GetInputState());
        Drain();
        CHECK(g_namesAtKey.size() == 1);
    }
    // The globals outlive each run of a subcase, so they are emptied here to keep the next run
    // from seeing old entries.
    g_namesAtKey.clear();
    g_namesAtNote.clear();
    DestroyWindow(window);
    Drain();
}
