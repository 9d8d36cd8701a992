// A program on the run time alone, for the tests of its exits: it initialises the run time with a bare window
// definition of its own and no handlers, registers a release routine that appends a letter to a marker file,
// records its current directory next to it, then ends the way its first argument names.
//   runtime_child MODE MARKER [CODE]
#include <windows.h>

#include <cstdint>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/runtime.h"
#include "tests/own_definition.h"

namespace {

std::wstring g_marker;

void AppendToFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// "R" when the routine runs on the UI thread, "r" on any other.
void MarkRelease()
{
    AppendToFile(g_marker, OnUiThread() ? "R" : "r");
}

void RecordCurrentDirectory()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::wstring wide = folder;
    AppendToFile(g_marker + L".cwd", std::string(reinterpret_cast<const char*>(wide.data()),
                                                  wide.size() * sizeof(wchar_t)));
}

void RequestHugeBlock()
{
    // More than any address space holds, 32-bit or 64-bit: the request always fails.
    volatile size_t size = SIZE_MAX - 15;
    char* block = static_cast<char*>(::operator new(size));
    block[0] = 1;
    OutputDebugStringA(block);  // keeps the request from being optimised away
}

// Runs the ending on a second thread while this (the UI) thread keeps serving messages; returns only when the
// ending never reached the UI thread.
template <typename Ending>
void OnWorker(Ending ending, bool modalBox)
{
    std::thread worker([ending] {
        Sleep(200);
        ending();
    });
    worker.detach();
    if (modalBox)
        MessageBoxW(nullptr, L"waiting for the worker", L"等待", MB_OK);
    else
        DelayProcessingEvents(30000);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count < 3) return 90;
    const std::wstring mode = args[1];
    g_marker = args[2];
    const int code = count > 3 ? _wtoi(args[3]) : 0;

    InitialiseRuntime(owndefinition::BareWindowDefinition(), owndefinition::kNoHandlers);
    RegisterReleaseRoutine(MarkRelease);
    RecordCurrentDirectory();

    if (mode == L"orderly") OrderlyExit(code);
    if (mode == L"fatal") FatalErrorExit("子程序出错", code);
    if (mode == L"oom") RequestHugeBlock();
    if (mode == L"loop-empty") {
        RunMessageLoop();
        EndAfterProgramEntry();
    }
    if (mode == L"loop-window") {
        LoadStartWindow("窗口");
        RunMessageLoop();
        EndAfterProgramEntry();
    }
    if (mode == L"worker-exit") OnWorker([code] { OrderlyExit(code); }, false);
    if (mode == L"worker-exit-modal") OnWorker([code] { OrderlyExit(code); }, true);
    if (mode == L"worker-fatal") OnWorker([] { FatalErrorExit("工作线程出错", 0); }, false);
    if (mode == L"worker-oom") OnWorker([] { RequestHugeBlock(); }, false);
    return 99;  // the ending did not end the process
}
