/*
 * Turns paths between Wine's drive Z: and the host's Unix form, runs host shell commands, and does
 * the file work the tests share: scratch folders, deleting trees, recursive listings, and
 * whole-file reads and writes. FileNamesInSearchOrder feeds LogLinesOf, which rebuilds the
 * expected install-log lines in the order the file system's own search gives them. The only state
 * is NewScratchFolder's per-process counter, the directory a CurrentDirectory saves, and
 * SecondsNow's cached frequency.
 */
#include "tests/support.h"

#include <windows.h>

#include <atomic>

namespace testsupport {

// The first conversion's count includes the terminating null, so the string gets n - 1 characters,
// and an empty input gives just "Z:". For example, "/work/x" becomes L"Z:\\work\\x".
std::wstring WinPath(const std::string& unixPath)
{
    std::wstring out = L"Z:";
    int n = MultiByteToWideChar(CP_UTF8, 0, unixPath.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, unixPath.c_str(), -1, &wide[0], n);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return out + wide;
}

std::string UnixPathOf(const std::wstring& zPath)
{
    // Only a leading "Z:" or "z:" is removed. Other paths keep their drive and only have their
    // backslashes turned, so L"C:\\a" gives "C:/a".
    std::wstring rest = zPath.size() >= 2 && (zPath[0] == L'Z' || zPath[0] == L'z') && zPath[1] == L':'
                            ? zPath.substr(2)
                            : zPath;
    for (wchar_t& c : rest)
        if (c == L'\\') c = L'/';
    return Utf8(rest);
}

bool RunHostCommand(const std::string& command)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, &wide[0], n);
    // The command goes between double quotes as it stands, as the single argument of sh -c.
    std::wstring line = L"sh -c \"" + wide + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 20000);  // Wine may not let a host program's end be waited for
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // The result is true once the process was created, whether or not it ended within the wait.
    return true;
}

void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            // Attributes are reset before each delete so that read-only entries go too. The folder
            // itself is removed last, once it is empty. A missing path finds nothing, and the
            // unchecked final removal just fails.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

namespace {

void CollectFilesBelow(const std::wstring& folder, std::vector<FileBelow>& files)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFilesBelow(folder + L"\\" + name, files);
        else
            files.push_back({folder + L"\\" + name, (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

std::vector<FileBelow> FilesBelow(const std::wstring& folder)
{
    std::vector<FileBelow> files;
    CollectFilesBelow(folder, files);
    return files;
}

std::vector<std::wstring> FileNamesInSearchOrder(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    // A folder ending in a backslash gets only "*", so "S:\\QuellorinII\\" searches
    // "S:\\QuellorinII\\*" with no doubled separator. Folders, "." and ".." among them, are
    // skipped, and a missing folder gives an empty list.
    const bool closed = !folder.empty() && folder.back() == L'\\';
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + (closed ? L"*" : L"\\*")).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return names;
}

const wchar_t* const kLogFolders[5] = {L"\\QuellorinII\\", L"\\QuellorinII\\Data\\",
                                       L"\\QuellorinII\\Data\\Background\\", L"\\QuellorinII\\Data\\That\\",
                                       L"\\QuellorinII\\Icon\\"};

std::wstring LogLinesOf(const std::wstring& installDirectory, const std::wstring& folder,
                        const std::wstring& walkedAs)
{
    std::wstring lines;
    // Names come from walking walkedAs + folder, but each line is written with installDirectory +
    // folder. With installDirectory "" and walkedAs "S:", the folder "\\QuellorinII\\" is searched
    // on S: and the lines read "\\QuellorinII\\name\r\n".
    for (const std::wstring& name : FileNamesInSearchOrder(walkedAs + folder))
        lines += installDirectory + folder + name + L"\r\n";
    return lines;
}

CurrentDirectory::CurrentDirectory(const std::wstring& folder)
{
    wchar_t old[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, old);
    old_ = old;
    // The destructor restores the saved directory whether or not this change succeeded.
    ok_ = SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

CurrentDirectory::~CurrentDirectory()
{
    SetCurrentDirectoryW(old_.c_str());
}

bool SendKeyAndWaitUntilPending()
{
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F13;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    const DWORD start = GetTickCount();
    // Polls until this thread's queue holds pending input. Each wait ends after 10 ms or when key
    // input arrives, and the unsigned tick difference stays right across a counter wrap.
    while (!GetInputState()) {
        if (GetTickCount() - start > 10000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_KEY);
    }
    return true;
}

std::wstring NewScratchFolder(const std::wstring& label)
{
    static std::atomic<int> counter{0};
    // QUELLORIN_SCRATCH (a Unix path) moves the area, e.g. to a folder of the user a test runs as.
    wchar_t redirected[4096];
    DWORD length = GetEnvironmentVariableW(L"QUELLORIN_SCRATCH", redirected, 4096);
    // When the value does not fit, the call returns the size it needs, which is over 4096. So only
    // values of 1 to 4095 characters redirect the area, and an unset variable gives 0.
    std::wstring root =
        length > 0 && length < 4096 ? WinPath(Utf8(redirected)) : WinPath(QUELLORIN_BUILD_DIR "/scratch");
    CreateDirectoryW(root.c_str(), nullptr);
    // The label, the process id and the counter make each name unique, for example "stage-1234-0"
    // and then "stage-1234-1".
    std::wstring folder = root + L"\\" + label + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(counter++);
    // A leftover folder from an earlier process with the same id is removed, so the result always
    // starts empty.
    RemoveTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::vector<unsigned char> ReadFileBytes(const std::wstring& path)
{
    std::vector<unsigned char> out;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file, an empty file, and a failed or short read all give an empty vector.
    if (f == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER size;
    if (GetFileSizeEx(f, &size)) {
        out.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!out.empty() && (!ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) ||
                             got != out.size()))
            out.clear();
    }
    CloseHandle(f);
    return out;
}

bool WriteFileBytes(const std::wstring& path, const void* data, size_t size)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // CREATE_ALWAYS truncates any old contents. A size of 0 skips WriteFile and reports success,
    // leaving an empty file.
    BOOL ok = size == 0 || WriteFile(f, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(f);
    return ok && written == size;
}

bool FileExists(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    // Passing the size explicitly keeps the terminating null out, so the result holds exactly n
    // bytes.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

double SecondsNow()
{
    // The frequency is queried once, on the first call, by a static initialiser.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace testsupport
