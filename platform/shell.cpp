#include "platform/shell.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace {

// The longest path, in bytes of code page 936 and with its terminating zero, that the system's narrow
// path buffers hold.
const size_t kPathBufferBytes = 260;

Text FittedPath(const wchar_t* path)
{
    Text text = FromWide(path);
    return text.size() < kPathBufferBytes ? text : Text();
}

Text WithClosingSeparator(Text path)
{
    if (!path.empty() && !EndsWithSeparator(path)) path += '\\';
    return path;
}

// A top-level window of this process and whether it was enabled before the dialog.
struct WindowState {
    HWND window;
    bool enabled;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM list)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId())
        reinterpret_cast<std::vector<WindowState>*>(list)->push_back({window, IsWindowEnabled(window) != FALSE});
    return TRUE;
}

// Disables every top-level window of the program while it lives; gives each its state back, and the
// foreground and the activation back to the windows that had them, when it goes.
class ProgramWindowsDisabled {
public:
    ProgramWindowsDisabled() : foreground_(GetForegroundWindow()), active_(GetActiveWindow())
    {
        EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&windows_));
        for (const WindowState& state : windows_)
            if (state.enabled) EnableWindow(state.window, FALSE);
    }
    ~ProgramWindowsDisabled()
    {
        for (const WindowState& state : windows_)
            if (IsWindow(state.window)) EnableWindow(state.window, state.enabled ? TRUE : FALSE);
        if (foreground_ && IsWindow(foreground_)) SetForegroundWindow(foreground_);
        if (active_ && IsWindow(active_)) SetActiveWindow(active_);
    }
    ProgramWindowsDisabled(const ProgramWindowsDisabled&) = delete;
    ProgramWindowsDisabled& operator=(const ProgramWindowsDisabled&) = delete;

private:
    std::vector<WindowState> windows_;
    HWND foreground_;
    HWND active_;
};

}  // namespace

Text GetSpecialFolder(int folder)
{
    wchar_t path[MAX_PATH + 1] = {};
    if (folder == kTemporaryFolder) {
        DWORD length = GetTempPathW(MAX_PATH + 1, path);
        if (length == 0 || length > MAX_PATH) return Text();
    } else if (folder == kDesktopFolder) {
        if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return Text();
    } else {
        return Text();
    }
    return WithClosingSeparator(FittedPath(path));
}

Text BrowseForFolder(const Text& prompt, bool includeFiles)
{
    HWND owner = GetActiveWindow();
    if (owner && !IsWindow(owner)) owner = nullptr;
    const std::wstring title = ToWide(prompt);
    wchar_t displayName[MAX_PATH] = {};

    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_EDITBOX | (includeFiles ? BIF_BROWSEINCLUDEFILES : 0);

    PIDLIST_ABSOLUTE chosen;
    {
        ProgramWindowsDisabled disabled;
        chosen = SHBrowseForFolderW(&info);
    }
    if (!chosen) return Text();
    wchar_t path[MAX_PATH] = {};
    BOOL hasPath = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    return hasPath ? FittedPath(path) : Text();
}

void OpenWebAddress(const Text& address)
{
    HWND owner = FindWindowW(nullptr, L"Microsoft Internet Explorer");
    ShellExecuteW(owner, L"open", ToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
