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
        const BOOL started = CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                            workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info_);
        startError_ = started ? 0 : GetLastError();
        return started != FALSE;
    }
    // GetLastError of the failed CreateProcess, 0 after a start.
    DWORD StartError() const { return startError_; }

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
    DWORD startError_ = 0;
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

// A message box (or other dialog) the process shows now, or nullptr.
inline HWND DialogOf(DWORD pid)
{
    for (HWND window : VisibleWindowsOf(pid))
        if (WindowClass(window) == L"#32770") return window;
    return nullptr;
}

// The run time's error box: a dialog titled "错误".
inline bool IsErrorBox(HWND window)
{
    return WindowClass(window) == L"#32770" && WindowText(window) == L"错误";
}

// The error box of the process.
inline HWND WaitForErrorBox(const Child& child, DWORD milliseconds)
{
    return WaitForWindow(child, milliseconds, IsErrorBox);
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

// Waits like WaitForWindow, but an error box of the process ends the wait at once: its text goes to `boxText`,
// the box is dismissed (so the program ends instead of waiting for an OK nobody gives) and the answer is
// nullptr.
template <typename Test>
HWND WaitForWindowUnlessErrorBox(const Child& child, DWORD milliseconds, Test test, std::wstring& boxText)
{
    HWND found = WaitForWindow(child, milliseconds, [&](HWND window) { return IsErrorBox(window) || test(window); });
    if (!found || !IsErrorBox(found)) return found;
    boxText = MessageBoxText(found);
    DismissMessageBox(found);
    return nullptr;
}

// Waits for the program's end like Child::WaitExitCode, but an error box it shows meanwhile is read into
// `boxText` and dismissed, so that a program that fails where it should not ends (with -1) within the time
// instead of waiting for an OK nobody gives.
inline DWORD WaitExitCodeDismissingErrorBox(const Child& child, DWORD milliseconds, std::wstring& boxText)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD code = child.WaitExitCode(50);
        if (code != STILL_ACTIVE) return code;
        for (HWND window : VisibleWindowsOf(child.Pid()))
            if (IsErrorBox(window)) {
                if (boxText.empty()) boxText = MessageBoxText(window);
                DismissMessageBox(window);
            }
        if (GetTickCount() - start > milliseconds) return STILL_ACTIVE;
    }
}

}  // namespace processtools
