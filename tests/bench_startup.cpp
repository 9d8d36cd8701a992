// Start-up speed: from the launch of a new process to its first frame on the screen, the installer against the
// least a Win32 program does to show a window of the same size at the same place (tests/programs/empty_window).
//
//   bench_startup.exe [rounds]         (tools/bench.sh startup builds and runs it)
//
// Each round starts, alternately, the installer and the empty window as whole new processes (the one that goes
// first changes from round to round) and times each from CreateProcess until its first frame is seen on the
// screen: until a handful of pixels spread over the window (the sky, the grass, the button, the welcome line,
// "X") read, on the screen itself, what that program's settled window shows there. The settled colours are
// learnt from one start of each before the rounds, which also warms the file cache and the prefix. At the
// moment of the first frame the program's private bytes are read from outside. Then each round starts this
// program once more (--phases): the installer's own start-up in a whole new process with the kit's start-up
// figures, which give the break-down. Prints every round, the medians, the ratio ours / empty, the break-down
// and the private bytes.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program.h"
#include "payload/payload.h"
#include "platform/kit/kit_test_hooks.h"
#include "platform/runtime.h"
#include "tests/support.h"

namespace {

const int kWidth = 571, kHeight = 375;
const DWORD kLimitMs = 20000;

// Window pixels whose colours make a frame: sky, grass, the cyan button, the welcome line, "X", the logo.
const POINT kProbes[] = {{40, 70}, {300, 110}, {530, 250}, {60, 340}, {230, 330}, {286, 172}, {547, 24}, {24, 24}};
const size_t kProbeCount = sizeof kProbes / sizeof kProbes[0];
using Colours = std::vector<COLORREF>;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::wstring Quoted(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

RECT CentredRect()
{
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    return RECT{left, top, left + kWidth, top + kHeight};
}

// The probes' colours as the screen shows them now (read from the screen, not from any window).
Colours ReadProbes(HDC screen, const RECT& place)
{
    Colours colours(kProbeCount);
    for (size_t i = 0; i < kProbeCount; ++i)
        colours[i] = GetPixel(screen, place.left + kProbes[i].x, place.top + kProbes[i].y);
    return colours;
}

// The first probe is read alone until it matches: one read a poll while nothing is there yet.
bool ShowsFrame(HDC screen, const RECT& place, const Colours& frame)
{
    if (GetPixel(screen, place.left + kProbes[0].x, place.top + kProbes[0].y) != frame[0]) return false;
    return ReadProbes(screen, place) == frame;
}

struct WindowSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindShownWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    RECT r;
    if (owner == search->pid && IsWindowVisible(window) && GetWindowRect(window, &r) && r.right - r.left == kWidth &&
        r.bottom - r.top == kHeight) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND ShownWindowOf(DWORD pid)
{
    WindowSearch search{pid, nullptr};
    EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class Launch {
public:
    Launch(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder)
    {
        std::wstring line = Quoted(exe) + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        start_ = testsupport::SecondsNow();
        started_ = CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                  &startup, &info_) != FALSE;
    }
    ~Launch() { Close(); }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    bool Started() const { return started_; }
    double Start() const { return start_; }
    HANDLE Process() const { return info_.hProcess; }
    bool Running() const { return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

    // Asks the window to close (the way the desktop does), waits for the end; ends the process by its id when
    // it does not end within the limit.
    void Close()
    {
        if (!started_) return;
        if (Running()) {
            if (HWND window = ShownWindowOf(info_.dwProcessId)) PostMessageW(window, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(info_.hProcess, 5000) != WAIT_OBJECT_0) {
                TerminateProcess(info_.hProcess, 1);
                WaitForSingleObject(info_.hProcess, 5000);
            }
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
        started_ = false;
    }

    // Waits until the process shows its window and the probes have kept one set of colours for a while.
    bool Settle(HDC screen, const RECT& place, Colours& frame)
    {
        const DWORD begin = GetTickCount();
        while (!ShownWindowOf(info_.dwProcessId))
            if (!Running() || GetTickCount() - begin > kLimitMs) return false;
        Colours last;
        int same = 0;
        while (same < 20) {
            Sleep(50);
            Colours now = ReadProbes(screen, place);
            same = now == last ? same + 1 : 0;
            last = now;
            if (!Running() || GetTickCount() - begin > kLimitMs) return false;
        }
        frame = last;
        return true;
    }

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
    double start_ = 0;
};

struct FirstFrame {
    double seconds = -1;     // launch to the first frame on the screen; negative when it never came
    SIZE_T privateBytes = 0;  // at that moment
};

// Private bytes: the commit charge, which Windows gives as PagefileUsage (and again as PrivateUsage); Wine
// leaves PrivateUsage at 0 and gives the process's private resident memory as PagefileUsage.
SIZE_T PrivateBytes(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PagefileUsage : 0;
}

// The screen shows none of the frame's probe colours at their places (the last window is gone).
void WaitUntilGone(HDC screen, const RECT& place, const Colours& frame)
{
    const DWORD begin = GetTickCount();
    while (GetTickCount() - begin < 3000) {
        Colours now = ReadProbes(screen, place);
        bool any = false;
        for (size_t i = 0; i < kProbeCount; ++i) any = any || now[i] == frame[i];
        if (!any) return;
        Sleep(10);
    }
}

FirstFrame MeasureFirstFrame(const std::wstring& exe, const std::wstring& folder, HDC screen, const RECT& place,
                             const Colours& frame)
{
    WaitUntilGone(screen, place, frame);
    FirstFrame result;
    Launch launch(exe, L"", folder);
    if (!launch.Started()) return result;
    for (;;) {
        if (ShowsFrame(screen, place, frame)) {
            result.seconds = testsupport::SecondsNow() - launch.Start();
            result.privateBytes = PrivateBytes(launch.Process());
            break;
        }
        if (!launch.Running() || testsupport::SecondsNow() - launch.Start() > kLimitMs / 1000.0) break;
        Sleep(1);
    }
    return result;
}

// ---- the break-down: the installer's start-up in a whole new process ---------------------------------------

struct Phases {
    double processStart, runtime, lifecycle, window, skinDecode, skinScale, fonts, firstPaint, graphics;
    double untilFirstPaint;  // launch to the end of the first paint
    // Private bytes as the process reads its own: at the entry, after the run time's start, after the window
    // (its controls and the skin included), after the first paint.
    double atEntry, afterRuntime, afterWindow, afterPaint;
};

// The child's side: the installer's ProgramEntry up to the end of its first paint, with a clock at each step
// and a read of the private bytes after some; the time of the reads is left out of the clock.
int RunPhasesChild(const std::wstring& outputPath)
{
    double readsTook = 0;
    auto readPrivateBytes = [&readsTook] {
        const double start = testsupport::SecondsNow();
        const SIZE_T bytes = PrivateBytes(GetCurrentProcess());
        readsTook += testsupport::SecondsNow() - start;
        return static_cast<unsigned long long>(bytes);
    };
    auto now = [&readsTook] { return testsupport::SecondsNow() - readsTook; };

    const double entered = now();
    const unsigned long long atEntry = readPrivateBytes();
    InitialiseRuntime(WindowDefinitionBlock(), kProgramHandlers);
    const double initialised = now();
    const unsigned long long afterRuntime = readPrivateBytes();
    InitGlobals();
    RegisterReleaseRoutine(ReleaseGlobals);
    StartupRoutine();
    const double lifecycle = now();
    LoadStartWindow("窗口");
    const double loaded = now();
    const unsigned long long afterWindow = readPrivateBytes();
    const KitStartFigures& kit = KitStartTimes();
    while (kit.firstPaintEnd == 0 && now() - loaded < kLimitMs / 1000.0) {
        ProcessEvents();
        if (kit.firstPaintEnd == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    const double painted = kit.firstPaintEnd - readsTook;
    const unsigned long long afterPaint = readPrivateBytes();
    char line[512];
    const int length = std::snprintf(line, sizeof line,
                                     "%.9f %.9f %.9f %.9f %.9f %.6f %.6f %.6f %.6f %.6f %llu %llu %llu %llu\n", entered,
                                     initialised, lifecycle, loaded, painted, kit.graphics, kit.skinDecode,
                                     kit.skinScale, kit.fonts, kit.firstPaint, atEntry, afterRuntime, afterWindow,
                                     afterPaint);
    testsupport::WriteFileBytes(outputPath, line, static_cast<size_t>(length));
    OrderlyExit(0);
}

bool MeasurePhases(const std::wstring& self, const std::wstring& folder, Phases& phases)
{
    const std::wstring output = folder + L"\\phases.txt";
    DeleteFileW(output.c_str());
    double launched = 0;
    {
        Launch launch(self, L"--phases " + Quoted(output), folder);
        if (!launch.Started()) return false;
        launched = launch.Start();
        WaitForSingleObject(launch.Process(), kLimitMs);
    }
    std::vector<unsigned char> bytes = testsupport::ReadFileBytes(output);
    std::string text(bytes.begin(), bytes.end());
    double entered, initialised, lifecycle, loaded, painted;
    unsigned long long memory[4] = {};
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %llu %llu %llu %llu", &entered,
                    &initialised, &lifecycle, &loaded, &painted, &phases.graphics, &phases.skinDecode,
                    &phases.skinScale, &phases.fonts, &phases.firstPaint, &memory[0], &memory[1], &memory[2],
                    &memory[3]) != 14 ||
        painted <= 0)
        return false;
    const double ms = 1000.0;
    phases.processStart = (entered - launched) * ms;
    phases.runtime = (initialised - entered) * ms;
    phases.lifecycle = (lifecycle - initialised) * ms;
    phases.window = (loaded - lifecycle) * ms;
    phases.untilFirstPaint = (painted - launched) * ms;
    phases.atEntry = static_cast<double>(memory[0]);
    phases.afterRuntime = static_cast<double>(memory[1]);
    phases.afterWindow = static_cast<double>(memory[2]);
    phases.afterPaint = static_cast<double>(memory[3]);
    return true;
}

double Mb(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 3 && std::wstring(argv[1]) == L"--phases") return RunPhasesChild(argv[2]);
    int rounds = argc > 1 ? _wtoi(argv[1]) : 7;
    if (rounds < 1) rounds = 7;

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring ours = testsupport::WinPath(QUELLORIN_INSTALLER_EXE);
    const std::wstring empty = testsupport::WinPath(QUELLORIN_BUILD_DIR "/tests/empty_window.exe");
    const std::wstring folder = testsupport::NewScratchFolder(L"bench-startup");
    const RECT place = CentredRect();
    SetCursorPos(0, 0);  // the pointer stays off the window: no hover changes its face
    HDC screen = GetDC(nullptr);

    // What each program's settled window shows at the probes.
    struct Program {
        const char* name;
        std::wstring exe;
        Colours frame;
        std::vector<double> seconds;
        std::vector<double> privateBytes;
    } programs[2] = {{"ours ", ours, {}, {}, {}}, {"empty", empty, {}, {}, {}}};
    for (Program& program : programs) {
        Launch launch(program.exe, L"", folder);
        if (!launch.Started() || !launch.Settle(screen, place, program.frame)) {
            std::printf("%s: %ls shows no settled window\n", program.name, program.exe.c_str());
            return 1;
        }
    }
    if (programs[0].frame == programs[1].frame) {
        std::printf("the two windows look the same at the probes: nothing to tell them apart\n");
        return 1;
    }

    std::vector<Phases> phases;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d:", round + 1);
        for (int k = 0; k < 2; ++k) {
            Program& program = programs[(round + k) % 2];
            FirstFrame frame = MeasureFirstFrame(program.exe, folder, screen, place, program.frame);
            if (frame.seconds < 0) {
                std::printf("\n%s: no first frame within %u ms\n", program.name, static_cast<unsigned>(kLimitMs));
                return 1;
            }
            program.seconds.push_back(frame.seconds);
            program.privateBytes.push_back(static_cast<double>(frame.privateBytes));
            std::printf("  %s %6.1f ms (%.1f MB private)", program.name, frame.seconds * 1000,
                        Mb(static_cast<double>(frame.privateBytes)));
        }
        Phases p{};
        if (!MeasurePhases(self, folder, p)) {
            std::printf("\nthe start-up child gave no figures\n");
            return 1;
        }
        phases.push_back(p);
        std::printf("  start-up child: first paint at %6.1f ms\n", p.untilFirstPaint);
        std::fflush(stdout);
    }
    ReleaseDC(nullptr, screen);

    const double a = Median(programs[0].seconds) * 1000, b = Median(programs[1].seconds) * 1000;
    std::printf("launch to the first frame on the screen, medians of %d rounds:\n", rounds);
    std::printf("  ours (the welcome step)   : %7.1f ms\n", a);
    std::printf("  empty window              : %7.1f ms\n", b);
    std::printf("  ratio ours / empty        : %7.2f   (goal at most 1.5: %s)\n", a / b,
                a / b <= 1.5 ? "met" : "missed");

    auto median = [&](double Phases::*field) {
        std::vector<double> v;
        for (const Phases& p : phases) v.push_back(p.*field);
        return Median(v);
    };
    // Fonts made during the first paint count in both; the window's line and the paint's line leave them out.
    std::vector<double> window;
    for (const Phases& p : phases) window.push_back(p.window - p.skinDecode - p.skinScale);
    const double fonts = median(&Phases::fonts);
    std::printf("our start-up, break-down in a whole new process (medians of %d):\n", rounds);
    std::printf("  process start until the entry    : %7.1f ms\n", median(&Phases::processStart));
    std::printf("  run time (OLE, folder, kit, GDI+): %7.1f ms   of which starting GDI+ %.1f ms; OLE brings up the\n"
                "                                                window system, as the empty window's first calls do\n",
                median(&Phases::runtime), median(&Phases::graphics));
    std::printf("  lifecycle routines               : %7.1f ms\n", median(&Phases::lifecycle));
    std::printf("  window and controls              : %7.1f ms   without the skin; with fonts made meanwhile\n",
                Median(window));
    std::printf("  skin decode                      : %7.1f ms\n", median(&Phases::skinDecode));
    std::printf("  skin scale                       : %7.1f ms\n", median(&Phases::skinScale));
    std::printf("  fonts (choice and making)        : %7.1f ms   wherever they are made\n", fonts);
    std::printf("  first paint                      : %7.1f ms   with the fonts it makes\n",
                median(&Phases::firstPaint));
    std::printf("  launch to the end of first paint : %7.1f ms\n", median(&Phases::untilFirstPaint));

    const double ourBytes = Median(programs[0].privateBytes), emptyBytes = Median(programs[1].privateBytes);
    const double face = double(kWidth) * kHeight * 4;
    std::printf("private bytes at the first frame (medians; Windows' commit charge, under Wine the private\n"
                "resident memory):\n");
    std::printf("  ours %.2f MB, empty window %.2f MB: ours more by %.2f MB\n", Mb(ourBytes), Mb(emptyBytes),
                Mb(ourBytes - emptyBytes));
    std::printf("  ours step by step, as the start-up child reads itself:\n");
    std::printf("    at the entry (the program and the libraries it links) : %6.2f MB\n",
                Mb(median(&Phases::atEntry)));
    std::printf("    run time (OLE, the window system, GDI+, the kit)      : %+6.2f MB\n",
                Mb(median(&Phases::afterRuntime) - median(&Phases::atEntry)));
    std::printf("    window, controls and skin                             : %+6.2f MB   the skin at window size\n"
                "                                                              and the back buffer: %.2f MB each\n",
                Mb(median(&Phases::afterWindow) - median(&Phases::afterRuntime)), Mb(face));
    std::printf("    first paint (fonts, texts, pictures)                  : %+6.2f MB\n",
                Mb(median(&Phases::afterPaint) - median(&Phases::afterWindow)));
    std::printf("    at the first frame                                    : %6.2f MB\n",
                Mb(median(&Phases::afterPaint)));
    return 0;
}
