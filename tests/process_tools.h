#pragma once
// Helpers for tests that start a Windows program and watch it from outside: its windows, the run time's
// error box and its exit code. Every wait is bounded; a program still running when its Child goes out of
// scope is ended by its own process id.
#include <windows.h>

#include <string>
#include <vector>

namespace processtools {

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (info_.hProcess) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(info_.hProcess, 1);
                WaitForSingleObject(info_.hProcess, 5000);
            }
            CloseHandle(info_.hProcess);
            CloseHandle(info_.hThread);
        }
    }

    // Starts the program with the arguments (already quoted as needed) in the given working folder.
    bool Start(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workingFolder)
    {
        std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        return CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                              workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info_) != 0;
    }

    DWORD Pid() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    bool Running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

    // The exit code once the program has ended within the time, STILL_ACTIVE otherwise.
    DWORD WaitExitCode(DWORD milliseconds) const
    {
        if (WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_ = {};
};

inline std::wstring WindowText(HWND window)
{
    wchar_t buffer[4096] = {};
    GetWindowTextW(window, buffer, 4096);
    return buffer;
}

inline std::wstring WindowClass(HWND window)
{
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

struct WindowSearch {
    DWORD pid;
    std::vector<HWND> found;
};

inline BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM data)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->pid && IsWindowVisible(window)) search->found.push_back(window);
    return TRUE;
}

// The visible top-level windows of a process.
inline std::vector<HWND> VisibleWindowsOf(DWORD pid)
{
    WindowSearch search{pid, {}};
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls until a visible top-level window of the process satisfies the test; nullptr after the time or once
// the process has ended.
template <typename Test>
HWND WaitForWindow(const Child& child, DWORD milliseconds, Test test)
{
    const DWORD start = GetTickCount();
    for (;;) {
        for (HWND window : VisibleWindowsOf(child.Pid()))
            if (test(window)) return window;
        if (!child.Running() || GetTickCount() - start > milliseconds) return nullptr;
        Sleep(50);
    }
}

// The run time's error box of the process: a dialog titled "错误".
inline HWND WaitForErrorBox(const Child& child, DWORD milliseconds)
{
    return WaitForWindow(child, milliseconds, [](HWND window) {
        return WindowClass(window) == L"#32770" && WindowText(window) == L"错误";
    });
}

// The text of a message box (its static text control has the id 0xFFFF).
inline std::wstring MessageBoxText(HWND box)
{
    HWND text = GetDlgItem(box, 0xFFFF);
    return text ? WindowText(text) : std::wstring();
}

// Presses the box's only button.
inline void DismissMessageBox(HWND box)
{
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace processtools
