#pragma once
// Small helpers shared by the test programs: Windows paths of build files, scratch folders, file reads.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// "/work/x/y" -> L"Z:\\work\\x\\y" (Wine maps drive Z: to the Unix root).
std::wstring WinPath(const std::string& unixPath);
// L"Z:\\work\\x\\y" -> "/work/x/y" (UTF-8): the machine's own path of a path on drive Z:.
std::string UnixPathOf(const std::wstring& zPath);
// Runs a command line of the machine the tests run on with its shell (Wine starts programs that are not Windows
// programs as programs of the host) and waits for its end, within a bounded time. False when it cannot start.
bool RunHostCommand(const std::string& command);
// A fresh, empty folder under the build tree's scratch area (or under the Unix folder that the environment
// variable QUELLORIN_SCRATCH names), unique per call; returned as a Windows path without a trailing backslash.
std::wstring NewScratchFolder(const std::wstring& label);
std::vector<unsigned char> ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const void* data, size_t size);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Every file (not folder) below the folder, at any depth, with its size.
struct FileBelow {
    std::wstring path;
    uint64_t size;
};
std::vector<FileBelow> FilesBelow(const std::wstring& folder);
// The names of the files (not folders) lying directly in the folder, in the order of the system's search.
std::vector<std::wstring> FileNamesInSearchOrder(const std::wstring& folder);

// The install log's folders below the install directory, in the order the log shows them at 100.
extern const wchar_t* const kLogFolders[5];
// The log lines of one log folder as this program's own walk finds them: the install directory as typed, the
// folder, the name, "\r\n", in the order of the search. The walk may look through another path to the same
// place (walkedAs; an empty install directory means the installer's own drive).
std::wstring LogLinesOf(const std::wstring& installDirectory, const std::wstring& folder,
                        const std::wstring& walkedAs);

// Sets the current directory for the scope.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    bool Ok() const { return ok_; }

private:
    std::wstring old_;
    bool ok_ = false;
};

// A real key press (F13, which nothing acts on) sent to the focused window; true once this thread's queue
// holds it (within a generous limit).
bool SendKeyAndWaitUntilPending();

// Deletes a folder with everything below it (read-only files included).
void RemoveTree(const std::wstring& path);
// UTF-8 for messages of failing checks (a wide string or a captured pointer prints as an address or "{?}").
std::string Utf8(const std::wstring& text);
// A monotonic clock in seconds (the performance counter).
double SecondsNow();

}  // namespace testsupport
