// Stand-in programs of the build: a small window that shows its name and waits for input.
// Built twice: as the installed program (STANDIN_PROBE set) and as the packet-capture tool.
// With STANDIN_PROBE, when the environment variable QUELLORIN_PROBE names a file, the program writes its
// current directory and its command line there (one line each, UTF-8), so tests can see how it was
// started. Nothing is written otherwise.
#include <windows.h>
#include <string>

static std::string Utf8(const wchar_t* text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

static void WriteProbe()
{
#ifndef STANDIN_PROBE
    return;
#endif
    wchar_t probe[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"QUELLORIN_PROBE", probe, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::string text = "cwd=" + Utf8(cwd) + "\r\ncmdline=" + Utf8(GetCommandLineW()) + "\r\n";
    HANDLE f = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        DrawTextW(dc, STANDIN_TITLE, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    WriteProbe();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = STANDIN_TITLE L"Window";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(STANDIN_TITLE L"Window", STANDIN_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              480, 320, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, show);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
