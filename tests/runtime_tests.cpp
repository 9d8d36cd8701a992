// The GUI run time: the error box's text, the start-up folder, event processing, the hand-over from a worker
// to the UI thread, and every end of the process (in child programs on the run time alone).
#include <doctest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/runtime.h"
#include "tests/own_definition.h"
#include "tests/process_tools.h"
#include "tests/support.h"

using processtools::Child;
using testsupport::FileExists;
using testsupport::NewScratchFolder;
using testsupport::ReadFileBytes;
using testsupport::WinPath;

namespace {

// The run time is set up once for this process; the test program's main thread is its UI thread. A start-up
// that fails shows the error box on this very thread and waits for its OK: a watcher writes the box's text to
// the output and dismisses it, so the program ends at once (with -1) rather than at CTest's time-out.
void EnsureRuntime()
{
    static bool done = false;
    if (!done) {
        std::atomic<bool> started{false};
        std::thread watcher([&started] {
            while (!started) {
                for (HWND window : processtools::VisibleWindowsOf(GetCurrentProcessId()))
                    if (processtools::IsErrorBox(window)) {
                        std::fprintf(stderr, "the run time's start-up failed with its error box: %s\n",
                                     testsupport::Utf8(processtools::MessageBoxText(window)).c_str());
                        std::fflush(stderr);
                        processtools::DismissMessageBox(window);
                    }
                Sleep(20);
            }
        });
        InitialiseRuntime(owndefinition::BareWindowDefinition(), owndefinition::kNoHandlers);
        started = true;
        watcher.join();
    }
    done = true;
}

// Serves this (the UI) thread's events with `serve` until the worker has finished, then joins it. A plain join
// could block for ever: the worker may still wait for a hand-over that only this thread serves. A worker not
// finished within the generous limit is left running (its state must be shared with it) and the answer is false.
template <typename Serve>
bool JoinServing(std::thread& worker, const std::atomic<bool>& finished, Serve serve)
{
    const DWORD start = GetTickCount();
    while (!finished && GetTickCount() - start < 60000) serve();
    if (!finished) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

const UINT kTestMessage = WM_APP + 50;
std::atomic<int> g_testMessages{0};

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTestMessage) {
        ++g_testMessages;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A plain window of this thread that counts the test messages dispatched to it.
HWND CountingWindow()
{
    static HWND window = nullptr;
    if (!window) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = CountingProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RuntimeTestsCounting";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"RuntimeTestsCounting", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
    }
    return window;
}

// Takes a waiting quit request off this thread's queue; its value, or -1 when there was none.
int TakeQuitRequest()
{
    MSG message;
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return static_cast<int>(message.wParam);
    return -1;
}

std::string Bytes(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_CASE("the error box text has its pieces in order, with GBK texts and \\r\\n breaks")
{
    // The fixed pieces as code page 936 bytes, spelled out.
    const Text header = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!\r\n\r\n";  // 运行时出错!
    const Text codePart = "\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";             // 错误代码：
    const Text messagePart = "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";          // 错误信息：
    CHECK(ComposeFatalErrorText("", 0) == header);
    CHECK(ComposeFatalErrorText("abc", 0) == header + messagePart + "abc\r\n");
    CHECK(ComposeFatalErrorText("", 7) == header + codePart + "7\r\n\r\n");
    CHECK(ComposeFatalErrorText("abc", -12) == header + codePart + "-12\r\n\r\n" + messagePart + "abc\r\n");

    struct Case {
        Text message;
        const wchar_t* box;
    };
    const Case cases[] = {
        {"载入窗口模板数据段出错!", L"运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n"},
        {"载入启动窗口失败", L"运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
        {OutOfMemoryMessage(1234), L"运行时出错!\r\n\r\n错误信息：分配 1234 字节内存失败!\r\n"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.message);
        CHECK(ToWide(ComposeFatalErrorText(c.message, 0)) == c.box);
    }
}

TEST_CASE("the out-of-memory message carries the requested size in decimal")
{
    CHECK(ToWide(OutOfMemoryMessage(0)) == L"分配 0 字节内存失败!");
    CHECK(ToWide(OutOfMemoryMessage(2147483632u)) == L"分配 2147483632 字节内存失败!");
    CHECK(ToWide(OutOfMemoryMessage(4294967295u)) == L"分配 4294967295 字节内存失败!");
}

TEST_CASE("the start-up folder is the module path cut before its last backslash, code page 936 aware")
{
    // 淺 is 9C 5C in code page 936: its trail byte is a backslash byte but no separator.
    const Text trail = "淺";
    REQUIRE(trail == "\x9C\x5C");
    struct Case {
        Text path, folder;
    };
    const Case cases[] = {
        {"C:\\a\\b\\setup.exe", "C:\\a\\b"},
        {"D:\\setup.exe", "D:"},
        {"C:\\软件\\" + trail + "\\setup.exe", "C:\\软件\\" + trail},
        {"C:\\软件\\安装" + trail + ".exe", "C:\\软件"},
        {"C:\\" + trail, "C:"},
        {"setup.exe", "setup.exe"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CHECK(ExecutableFolder(c.path) == c.folder);
    }
}

TEST_CASE("ProcessEvents dispatches what is pending and leaves a quit request queued")
{
    EnsureRuntime();
    HWND window = CountingWindow();
    REQUIRE(window);
    g_testMessages = 0;
    PostMessageW(window, kTestMessage, 0, 0);
    PostQuitMessage(7);
    PostMessageW(window, kTestMessage, 0, 0);
    ProcessEvents();
    CHECK(g_testMessages == 2);
    CHECK(TakeQuitRequest() == 7);

    // Nothing pending: returns at once.
    const DWORD start = GetTickCount();
    ProcessEvents();
    CHECK(GetTickCount() - start < 50);
}

TEST_CASE("DelayProcessingEvents waits more than the time and dispatches events meanwhile")
{
    EnsureRuntime();
    HWND window = CountingWindow();
    REQUIRE(window);
    g_testMessages = 0;
    std::thread poster([window] {
        Sleep(100);
        PostMessageW(window, kTestMessage, 0, 0);
    });
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    DelayProcessingEvents(300);
    QueryPerformanceCounter(&after);
    poster.join();
    const double elapsedMs = (after.QuadPart - before.QuadPart) * 1000.0 / frequency.QuadPart;
    CHECK(elapsedMs >= 300.0);
    CHECK(elapsedMs < 1500.0);
    CHECK(g_testMessages == 1);

    // A quit request waiting meanwhile neither cuts the pause short nor is taken by it.
    PostQuitMessage(3);
    QueryPerformanceCounter(&before);
    DelayProcessingEvents(200);
    QueryPerformanceCounter(&after);
    CHECK((after.QuadPart - before.QuadPart) * 1000.0 / frequency.QuadPart >= 200.0);
    CHECK(TakeQuitRequest() == 3);
}

TEST_CASE("RunOnUiThread from a worker runs the work on the UI thread inside its event processing")
{
    EnsureRuntime();
    const DWORD uiThread = GetCurrentThreadId();
    CHECK(OnUiThread());

    SUBCASE("directly on the UI thread")
    {
        DWORD ranOn = 0;
        RunOnUiThread([&] { ranOn = GetCurrentThreadId(); });
        CHECK(ranOn == uiThread);
    }
    SUBCASE("while the UI thread pauses in DelayProcessingEvents, several times")
    {
        struct Seen {
            std::atomic<int> onUi{0}, elsewhere{0};
            std::atomic<bool> workerSawUi{true}, finished{false};
        };
        auto seen = std::make_shared<Seen>();
        std::thread worker([seen, uiThread] {
            seen->workerSawUi = OnUiThread();
            for (int i = 0; i < 20; ++i)
                RunOnUiThread([&] {
                    (GetCurrentThreadId() == uiThread && OnUiThread() ? seen->onUi : seen->elsewhere)++;
                });
            seen->finished = true;
        });
        REQUIRE(JoinServing(worker, seen->finished, [] { DelayProcessingEvents(50); }));
        CHECK_FALSE(seen->workerSawUi);
        CHECK(seen->onUi == 20);
        CHECK(seen->elsewhere == 0);
    }
    SUBCASE("while the UI thread pumps with ProcessEvents; the worker waits until the work has returned")
    {
        struct Seen {
            std::atomic<bool> workDone{false}, workerResumedAfterWork{false}, finished{false};
        };
        auto seen = std::make_shared<Seen>();
        std::thread worker([seen] {
            RunOnUiThread([&] {
                Sleep(100);
                seen->workDone = true;
            });
            seen->workerResumedAfterWork = seen->workDone.load();
            seen->finished = true;
        });
        REQUIRE(JoinServing(worker, seen->finished, [] {
            ProcessEvents();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }));
        CHECK(seen->workDone);
        CHECK(seen->workerResumedAfterWork);
    }
}

// ---- ends of the process, in a child program on the run time alone ---------------------------------------

namespace {

const std::wstring kChildExe = WinPath(QUELLORIN_BUILD_DIR "/tests/runtime_child.exe");

struct ChildRun {
    std::wstring folder;
    std::wstring marker;
    Child child;
};

// Starts the child; a failure says why (GetLastError of CreateProcess) and leaves the next rows their chance.
bool StartChild(ChildRun& run, const std::wstring& mode, int code)
{
    run.folder = NewScratchFolder(L"runtime-" + mode);
    run.marker = run.folder + L"\\release.txt";
    // Started from a working folder other than its own.
    const std::wstring arguments = mode + L" \"" + run.marker + L"\" " + std::to_wstring(code);
    const bool started = run.child.Start(kChildExe, arguments, run.folder);
    CHECK_MESSAGE(started, "CreateProcess of " << testsupport::Utf8(kChildExe) << " failed with error "
                                               << run.child.StartError() << " (working folder "
                                               << testsupport::Utf8(run.folder) << ", which "
                                               << (testsupport::FolderExists(run.folder) ? "exists" : "is missing")
                                               << ")");
    return started;
}

// The child's exit code; an error box it shows meanwhile is quoted in the failure and dismissed.
DWORD WaitChildExit(ChildRun& run, DWORD milliseconds)
{
    std::wstring box;
    const DWORD code = processtools::WaitExitCodeDismissingErrorBox(run.child, milliseconds, box);
    if (!box.empty()) FAIL_CHECK("the child showed its error box: " << testsupport::Utf8(box));
    return code;
}

}  // namespace

TEST_CASE("an orderly exit runs the release routine once on the UI thread and ends with its code")
{
    struct Case {
        const wchar_t* mode;
        int code;
        DWORD exitCode;
    };
    const Case cases[] = {
        {L"orderly", 0, 0},
        {L"orderly", 5, 5},
        {L"loop-empty", 0, 0},           // the loop returns at once without a window; the end after the entry
        {L"worker-exit", 0, 0},          // handed from a worker to the UI thread in a pause
        {L"worker-exit", 42, 42},
        {L"worker-exit-modal", 17, 17},  // ... and to a UI thread inside a modal message box
    };
    for (const Case& c : cases) {
        CAPTURE(testsupport::Utf8(c.mode));
        CAPTURE(c.code);
        ChildRun run;
        if (!StartChild(run, c.mode, c.code)) continue;
        CHECK(WaitChildExit(run, 20000) == c.exitCode);
        CHECK(Bytes(ReadFileBytes(run.marker)) == "R");
    }
}

TEST_CASE("the current directory is the executable's folder whatever folder the program was started from")
{
    ChildRun run;
    REQUIRE(StartChild(run, L"orderly", 0));
    REQUIRE(WaitChildExit(run, 20000) == 0);
    std::vector<unsigned char> bytes = ReadFileBytes(run.marker + L".cwd");
    std::wstring folder(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    CHECK(_wcsicmp(folder.c_str(), WinPath(QUELLORIN_BUILD_DIR "/tests").c_str()) == 0);
}

TEST_CASE("the end of the message loop after the last window is gone runs the release routine and ends with 0")
{
    ChildRun run;
    REQUIRE(StartChild(run, L"loop-window", 0));
    std::wstring box;
    HWND window = processtools::WaitForWindowUnlessErrorBox(run.child, 20000, [](HWND w) {
        RECT r;
        return GetWindowRect(w, &r) && r.right - r.left == 571 && r.bottom - r.top == 375;
    }, box);
    INFO("error box: " << testsupport::Utf8(box));
    REQUIRE(window);
    CHECK_FALSE(FileExists(run.marker));
    PostMessageW(window, WM_CLOSE, 0, 0);
    CHECK(WaitChildExit(run, 20000) == 0);
    CHECK(Bytes(ReadFileBytes(run.marker)) == "R");
}

TEST_CASE("a fatal exit shows the error box, ends with -1 and never runs the release routine")
{
    struct Case {
        const wchar_t* mode;
        int code;
        const wchar_t* text;
    };
    // The child asks for SIZE_MAX - 15 bytes, which no address space can grant.
    const std::wstring hugeRequest = sizeof(size_t) == 8 ? L"18446744073709551600" : L"4294967280";
    const std::wstring outOfMemory = L"运行时出错!\r\n\r\n错误信息：分配 " + hugeRequest + L" 字节内存失败!\r\n";
    const Case cases[] = {
        {L"fatal", 0, L"运行时出错!\r\n\r\n错误信息：子程序出错\r\n"},
        {L"fatal", 9, L"运行时出错!\r\n\r\n错误代码：9\r\n\r\n错误信息：子程序出错\r\n"},
        {L"oom", 0, outOfMemory.c_str()},
        // On a worker the box is shown by the worker and the end is carried out by the UI thread.
        {L"worker-fatal", 0, L"运行时出错!\r\n\r\n错误信息：工作线程出错\r\n"},
        {L"worker-oom", 0, outOfMemory.c_str()},
    };
    for (const Case& c : cases) {
        CAPTURE(testsupport::Utf8(c.mode));
        CAPTURE(c.code);
        ChildRun run;
        if (!StartChild(run, c.mode, c.code)) continue;
        HWND box = processtools::WaitForErrorBox(run.child, 20000);
        CHECK(box != nullptr);
        if (!box) continue;  // the child, still running, is ended with its ChildRun
        CHECK(testsupport::Utf8(processtools::MessageBoxText(box)) == testsupport::Utf8(c.text));
        CHECK(run.child.Running());  // the box waits for its OK
        processtools::DismissMessageBox(box);
        CHECK(run.child.WaitExitCode(20000) == 0xFFFFFFFFu);
        CHECK_FALSE(FileExists(run.marker));
    }
}
