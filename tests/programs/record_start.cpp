// Stands in for a program that the shell or the installer starts (the browser of a web address, for one):
// appends one line to the file that the environment variable QUELLORIN_START_RECORD names, then ends. The
// line holds its current directory, a tab and its command line, in UTF-8.
#include <windows.h>

#include <string>

#include "tests/support.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    wchar_t record[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"QUELLORIN_START_RECORD", record, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 2;
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::string line = testsupport::Utf8(folder) + "\t" + testsupport::Utf8(GetCommandLineW()) + "\r\n";
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
