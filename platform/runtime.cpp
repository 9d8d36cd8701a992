// The GUI run time on Win32: start-up, the message loop, the hand-overs from other threads to the UI thread
// and every end of the process.
#include "platform/runtime.h"

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <string>

#include "platform/kit/kit.h"

namespace {

// Private messages of the hand-over window (WM_APP range: WM_USER values belong to standard dialogs).
const UINT kRunWorkMessage = WM_APP + 1;     // lParam: const std::function<void()>*
const UINT kExitProcessMessage = WM_APP + 2;  // wParam: the exit code

const wchar_t kHandOverClass[] = L"QuellorinRuntimeHandOver";

struct RuntimeState {
    bool initialised = false;
    bool oleInitialised = false;
    bool running = false;  // set once by RunMessageLoop, never cleared
    int quitValue = 0;
    std::atomic<DWORD> uiThreadId{0};
    std::atomic<HWND> handOverWindow{nullptr};
    std::atomic<ReleaseRoutine> releaseSlot{nullptr};
};

RuntimeState& State()
{
    static RuntimeState state;
    return state;
}

// Steps 2 to 4 of the orderly exit, on the UI thread (or on the only thread there is).
[[noreturn]] void ShutDownAndEnd(int code)
{
    RuntimeState& state = State();
    if (ReleaseRoutine routine = state.releaseSlot.exchange(nullptr)) routine();
    KitShutdown();
    if (state.oleInitialised) {
        state.oleInitialised = false;
        OleUninitialize();
    }
    ExitProcess(static_cast<UINT>(code));
}

LRESULT CALLBACK HandOverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunWorkMessage) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    if (message == kExitProcessMessage) ShutDownAndEnd(static_cast<int>(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of the UI thread: a SendMessage to it is served by whatever message loop the UI thread
// is in at the moment (the main loop, an event pump, a pause, a modal dialog).
HWND CreateHandOverWindow()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HandOverProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHandOverClass;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, kHandOverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

void SetCurrentDirectoryToExecutableFolder()
{
    std::wstring buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    buffer.resize(length < buffer.size() ? length : 0);
    SetCurrentDirectoryW(ToWide(ExecutableFolder(FromWide(buffer))).c_str());
}

}  // namespace

Text ExecutableFolder(const Text& modulePath)
{
    size_t separator = FindLastSeparator(modulePath);
    return separator == Text::npos ? modulePath : modulePath.substr(0, separator);
}

void InitialiseRuntime(const EmbeddedPayload& windowDefinition, const HandlerBinding* handlers)
{
    RuntimeState& state = State();
    if (state.initialised) return;
    state.initialised = true;

    // Start-up goes on whatever the answer; it only decides whether the shut-down releases OLE.
    state.oleInitialised = SUCCEEDED(OleInitialize(nullptr));

    SetCurrentDirectoryToExecutableFolder();

    state.uiThreadId = GetCurrentThreadId();
    state.handOverWindow = CreateHandOverWindow();

    KitStart();
    if (!KitLoadDefinition(windowDefinition, handlers)) FatalErrorExit("载入窗口模板数据段出错!", 0);
}

void RegisterReleaseRoutine(ReleaseRoutine routine)
{
    State().releaseSlot = routine;
}

void LoadStartWindow(const Text& windowName)
{
    if (KitCreateWindow(windowName) != KitCreateResult::Created) FatalErrorExit("载入启动窗口失败", 0);
    KitShowWindow(windowName);
}

void RunMessageLoop()
{
    RuntimeState& state = State();
    state.running = true;
    if (KitWindowCount() == 0) return;
    MSG message;
    for (;;) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            state.quitValue = static_cast<int>(message.wParam);
            return;
        }
        if (got == -1) return;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void EndAfterProgramEntry()
{
    OrderlyExit(State().quitValue);
}

void NotifyInstallerWindowDestroyed()
{
    RuntimeState& state = State();
    if (!state.running || KitWindowCount() != 0) return;
    if (OnUiThread())
        PostQuitMessage(0);
    else
        PostThreadMessageW(state.uiThreadId, WM_QUIT, 0, 0);
}

void OrderlyExit(int code)
{
    RuntimeState& state = State();
    HWND handOver = state.handOverWindow;
    if (handOver && !OnUiThread()) {
        SendMessageW(handOver, kExitProcessMessage, static_cast<WPARAM>(code), 0);
        for (;;) Sleep(INFINITE);  // the UI thread ends the process
    }
    ShutDownAndEnd(code);
}

Text ComposeFatalErrorText(const Text& message, int code)
{
    Text text = "运行时出错!\r\n\r\n";
    if (code != 0) text += "错误代码：" + std::to_string(code) + "\r\n\r\n";
    if (!message.empty()) text += "错误信息：" + message + "\r\n";
    return text;
}

void FatalErrorExit(const Text& message, int code)
{
    MessageBoxW(nullptr, ToWide(ComposeFatalErrorText(message, code)).c_str(), ToWide("错误").c_str(),
                MB_ICONERROR | MB_OK);
    State().releaseSlot = nullptr;
    OrderlyExit(-1);
}

Text OutOfMemoryMessage(size_t requestedBytes)
{
    Text message = "分配 %d 字节内存失败!";
    size_t at = message.find("%d");
    message.replace(at, 2, std::to_string(requestedBytes));
    return message;
}

void OutOfMemoryExit(size_t requestedBytes)
{
    // A failure while this thread is already reporting one (the report itself needs a little memory) ends
    // the process without a second box.
    static thread_local bool reporting = false;
    if (reporting) ExitProcess(static_cast<UINT>(-1));
    reporting = true;
    FatalErrorExit(OutOfMemoryMessage(requestedBytes), 0);
}

void ShowErrorBox(const Text& ownerWindow, const Text& text, const Text& caption)
{
    HWND owner = static_cast<HWND>(KitNativeWindow(ownerWindow));
    if (owner && IsIconic(owner)) ShowWindow(owner, SW_RESTORE);
    MessageBoxW(owner, ToWide(text).c_str(), ToWide(caption).c_str(), MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
}

Text SystemErrorText(uint32_t code)
{
    wchar_t* words = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    std::wstring text(words ? words : L"", words ? length : 0);
    if (words) LocalFree(words);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return FromWide(text);
}

void ProcessEvents()
{
    // Look before taking: a quit request stays queued for the loop that will end on it.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT) return;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return;
        if (message.message == WM_QUIT) {  // posted between the two looks: put it back
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool InputPending()
{
    return GetInputState() != FALSE;
}

void DelayProcessingEvents(unsigned milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        ProcessEvents();
        DWORD elapsed = GetTickCount() - start;
        if (elapsed > milliseconds) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed + 1, QS_ALLINPUT);
    }
}

bool OnUiThread()
{
    return State().uiThreadId == GetCurrentThreadId();
}

void RunOnUiThread(const std::function<void()>& work)
{
    HWND handOver = State().handOverWindow;
    if (!handOver || OnUiThread()) {
        work();
        return;
    }
    SendMessageW(handOver, kRunWorkMessage, 0, reinterpret_cast<LPARAM>(&work));
}
