#include "platform/processes.h"

#include <windows.h>

namespace {

const DWORD kReadyForInputWait = 1000;  // milliseconds

}  // namespace

bool RunProgram(const Text& program, bool waitForEnd, int windowMode)
{
    // The program is named on its own, and its command line is its path in quotes: a started program that
    // reads its arguments from the command line sees none, blanks in the path or not.
    const std::wstring path = ToWide(program);
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(windowMode);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;

    if (waitForEnd)
        WaitForSingleObject(process.hProcess, INFINITE);
    else
        WaitForInputIdle(process.hProcess, kReadyForInputWait);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
