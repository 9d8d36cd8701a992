/*
 * Lets the tests see what started programs did. StartRecord and ProgramProbe put a file path into
 * an environment variable that processes started afterwards inherit, then read back what was
 * written to that file. SchemeOpensRecorder points a URL scheme's open command at the recording
 * program for its scope and restores the registry afterwards. The last two functions find and
 * close the installed program's window.
 */
#include "tests/start_record.h"

#include <shellapi.h>

#include "tests/support.h"

namespace testsupport {

namespace {

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty()) return std::wstring();
    // Each UTF-8 byte yields at most one UTF-16 unit, so text.size() characters suffice; a failed
    // conversion gives an empty string.
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine)
{
    std::vector<std::wstring> arguments;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!list) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(list[i]);
    // The array comes back as a single allocation that must be released with LocalFree.
    LocalFree(list);
    return arguments;
}

}  // namespace

StartRecord::StartRecord(const std::wstring& label) : path_(NewScratchFolder(label) + L"\\starts.txt")
{
    SetEnvironmentVariableW(L"QUELLORIN_START_RECORD", path_.c_str());
}

StartRecord::~StartRecord()
{
    // A null value deletes the variable, so child processes started later see no record file.
    SetEnvironmentVariableW(L"QUELLORIN_START_RECORD", nullptr);
}

std::vector<RecordedStart> StartRecord::Starts() const
{
    const std::vector<unsigned char> bytes = ReadFileBytes(path_);
    const std::string text(bytes.begin(), bytes.end());
    std::vector<RecordedStart> starts;
    // Only lines ending in CRLF are taken, so a line still being written waits for the next read.
    // For example, "C:\a<tab>x.exe -y" gives folder C:\a and command line x.exe -y; a line without
    // a tab is all folder.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = text.substr(at, end - at);
        const size_t tab = line.find('\t');
        RecordedStart start;
        start.folder = FromUtf8(line.substr(0, tab));
        start.commandLine = tab == std::string::npos ? std::wstring() : FromUtf8(line.substr(tab + 1));
        start.arguments = SplitCommandLine(start.commandLine);
        starts.push_back(start);
    }
    return starts;
}

std::vector<RecordedStart> StartRecord::WaitForStarts(size_t count, DWORD milliseconds) const
{
    const DWORD begin = GetTickCount();
    std::vector<RecordedStart> starts = Starts();
    // Rereads every 50 ms; the unsigned tick subtraction stays right across a wrap, and on
    // time-out the shorter list is returned for the caller to check.
    while (starts.size() < count && GetTickCount() - begin < milliseconds) {
        Sleep(50);
        starts = Starts();
    }
    return starts;
}

std::wstring RecordingProgram()
{
    return WinPath(QUELLORIN_BUILD_DIR "/tests/record_start.exe");
}

std::wstring SchemeOf(const std::wstring& address)
{
    const size_t colon = address.find(L':');
    return colon == std::wstring::npos ? std::wstring() : address.substr(0, colon);
}

SchemeOpensRecorder::SchemeOpensRecorder(const std::wstring& scheme) : key_(scheme + L"\\shell\\open\\command")
{
    wchar_t value[1024] = {};
    // One character less than the buffer is offered so the read value keeps a terminating zero.
    DWORD size = sizeof value - sizeof(wchar_t);
    hadPrevious_ = RegGetValueW(HKEY_CLASSES_ROOT, key_.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
                   ERROR_SUCCESS;
    if (hadPrevious_) previous_ = value;
    const std::wstring command = L"\"" + RecordingProgram() + L"\" \"%1\"";
    ok_ = RegSetKeyValueW(HKEY_CLASSES_ROOT, key_.c_str(), nullptr, REG_SZ, command.c_str(),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

SchemeOpensRecorder::~SchemeOpensRecorder()
{
    // Puts back the value read at construction, or deletes the default value when there was none;
    // keys created by the set stay.
    if (hadPrevious_)
        RegSetKeyValueW(HKEY_CLASSES_ROOT, key_.c_str(), nullptr, REG_SZ, previous_.c_str(),
                        static_cast<DWORD>((previous_.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteKeyValueW(HKEY_CLASSES_ROOT, key_.c_str(), nullptr);
}

ProgramProbe::ProgramProbe(const std::wstring& file) : file_(file)
{
    SetEnvironmentVariableW(L"QUELLORIN_PROBE", file.c_str());
}

ProgramProbe::~ProgramProbe()
{
    SetEnvironmentVariableW(L"QUELLORIN_PROBE", nullptr);
}

ProgramStart ProgramProbe::Start() const
{
    ProgramStart start;
    const std::vector<unsigned char> bytes = ReadFileBytes(file_);
    const std::string text(bytes.begin(), bytes.end());
    const size_t line = text.find("\r\ncmdline="), end = text.rfind("\r\n");
    // Expects "cwd=<folder>", CRLF, "cmdline=<line>", CRLF, and anything else leaves recorded
    // false; the 10 is the length of CRLF plus "cmdline=", and the command line runs up to the
    // last CRLF.
    if (text.compare(0, 4, "cwd=") != 0 || line == std::string::npos || end <= line) return start;
    start.recorded = true;
    start.folder = FromUtf8(text.substr(4, line - 4));
    start.commandLine = FromUtf8(text.substr(line + 10, end - line - 10));
    return start;
}

HWND InstalledProgramWindow()
{
    return FindWindowW(L"Vantrel2Window", nullptr);
}

void CloseInstalledProgram()
{
    HWND window = InstalledProgramWindow();
    if (!window) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The handle is opened before WM_CLOSE so the wait can follow the exit, for up to 20 s;
    // without a handle the close is posted unwaited.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (process) {
        WaitForSingleObject(process, 20000);
        CloseHandle(process);
    }
}

}  // namespace testsupport
