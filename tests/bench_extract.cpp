// Extraction speed: ZipExtract against minizip's own miniunz on the built-in archive, in the same Wine, and
// the whole install step as the installer window runs it.
//
//   bench_extract.exe [rounds]      (tools/bench.sh builds and runs it)
//
// Each round extracts the archive into fresh folders three ways, interleaved: ZipExtract in this process,
// ZipExtract in a child process (this program with --child), and miniunz in a child process. Child times
// include starting the process, so the two children compare like with like. Then, in the installer's own
// window with its own handlers: a plain write of the archive's bytes, the staging ("安装盒子"), and the worker
// phase ("下一步" until the closing 100 has been handled on the UI thread, every value handed over and handled
// on its way, the install log written at 20, 40, 60, 80 and 100). Prints medians, MB/s of unpacked data, the
// ratio ours / miniunz, and the install step against its goals: staging at most 1.2 x the plain write, the
// whole step without the 2500 ms pause before the finish step at most 1.05 x ZipExtract plus staging. Last, the
// install log as it grows: the UI thread's time per appended line over the first and the last hundred lines
// when one folder is listed 25 times over (as the values 20 of an archive of 2,500 entries would have it).
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/extract.h"
#include "install/paths.h"
#include "install/progress.h"
#include "payload/payload.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/runtime.h"
#include "tests/support.h"
#include "wizard/steps.h"
#include "wizard/window.h"

namespace {

// Runs the command line with output going nowhere; returns the wall time, or a negative value on failure.
double RunChild(const std::wstring& commandLine, const std::wstring& folder)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = nul;
    si.hStdError = nul;
    PROCESS_INFORMATION pi{};
    std::wstring line = commandLine;
    double start = testsupport::SecondsNow();
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi);
    DWORD code = 1;
    if (started) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    double elapsed = testsupport::SecondsNow() - start;
    CloseHandle(nul);
    return started ? (code == 0 ? elapsed : -static_cast<double>(code) - 1.0) : -1.0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::wstring Quoted(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

uint64_t UnpackedBytes(const std::wstring& folder)
{
    uint64_t total = 0;
    for (const testsupport::FileBelow& file : testsupport::FilesBelow(folder)) total += file.size;
    return total;
}

// ---- the install step in the installer's window --------------------------------------------------------

double g_closingHandled = 0;  // when the UI thread had handled the closing 100
double g_closingTook = 0;     // how long the closing 100 took on the UI thread, its 2500 ms pause included

const HandlerBinding kStepHandlers[] = {
    {"OnWindowCreated", [](int32_t) { OnWindowCreated(); }},
    {"OnArchiveProgress",
     [](int32_t value) {
         const double start = testsupport::SecondsNow();
         OnArchiveProgress(value);
         if (value == 100) {
             g_closingHandled = testsupport::SecondsNow();
             g_closingTook = g_closingHandled - start;
         }
     }},
    {nullptr, nullptr},
};

void PumpUntilClosingHandled()
{
    MSG message;
    while (g_closingHandled == 0) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (g_closingHandled == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

struct StepTimes {
    double plainWrite, staging, handler, check, worker, closing;
};

const double kPause = 2.5;  // the pause before the finish step, part of the closing 100 by design

// One round of the install step: the temporary folder and the install directory are fresh scratch folders.
StepTimes MeasureInstallStep()
{
    const std::wstring temp = testsupport::NewScratchFolder(L"bench-step-temp");
    const std::wstring target = testsupport::NewScratchFolder(L"bench-step") + L"\\target";
    SetEnvironmentVariableW(L"TMP", temp.c_str());
    SetEnvironmentVariableW(L"TEMP", temp.c_str());
    StepTimes times{};
    // Back on the welcome step, as at the start (the previous round ended on the finish step).
    WriteControlProperty("外形框EX3", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("编辑框EX2", EditboxExProperty::Text, Text());

    double start = testsupport::SecondsNow();
    WriteBytesToFile(FromWide(temp + L"\\plain.zip"), BuiltinArchive());
    times.plainWrite = testsupport::SecondsNow() - start;

    // The staging itself (the handler's write), then the whole click: the staging once more and the step change.
    start = testsupport::SecondsNow();
    WriteBytesToFile(StagedArchivePath(), BuiltinArchive());
    times.staging = testsupport::SecondsNow() - start;
    start = testsupport::SecondsNow();
    OnInstallClicked();
    times.handler = testsupport::SecondsNow() - start;

    // The worker's check of the staged file, on its own (the worker phase below includes it).
    start = testsupport::SecondsNow();
    {
        WriteDeniedFile staged;
        const EmbeddedPayload& archive = BuiltinArchive();
        if (!staged.Open(FromWide(temp + L"\\Vantrel.zip")) ||
            !staged.HoldsExactly(archive.Bytes(), static_cast<size_t>(archive.byteCount)))
            std::printf("the staged archive does not hold the built-in one\n");
    }
    times.check = testsupport::SecondsNow() - start;

    WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(target));
    g_closingHandled = 0;
    start = testsupport::SecondsNow();
    OnNextClicked();
    PumpUntilClosingHandled();
    times.worker = g_closingHandled - start;
    times.closing = g_closingTook;

    testsupport::RemoveTree(temp);
    testsupport::RemoveTree(target);
    return times;
}

// ---- the install log as it grows ----------------------------------------------------------------------

// A folder of `files` files as the log's top folder below a scratch install directory; the value 20 handed to
// the handler `listings` times, as an archive of 100 x `listings` entries raises it. Prints the UI thread's time
// per appended line over the first and the last hundred lines.
void MeasureGrowingLog(int files, int listings)
{
    const std::wstring root = testsupport::NewScratchFolder(L"bench-log");
    const std::wstring top = root + L"\\QuellorinII";
    CreateDirectoryW(top.c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
        const std::wstring name = top + L"\\file-" + std::to_wstring(1000 + i) + L".dat";
        testsupport::WriteFileBytes(name, "x", 1);
    }
    WriteControlProperty("外形框EX3", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 1);
    WriteControlProperty("编辑框EX2", EditboxExProperty::Text, Text());
    WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(root));

    std::vector<double> perListing;
    for (int k = 0; k < listings; ++k) {
        const double start = testsupport::SecondsNow();
        OnArchiveProgress(20);
        perListing.push_back(testsupport::SecondsNow() - start);
    }
    const size_t lines = static_cast<size_t>(files) * static_cast<size_t>(listings);
    // The first and the last hundred lines, from the listings that wrote them.
    const size_t listingsPerHundred = static_cast<size_t>((100 + files - 1) / files);
    double first = 0, last = 0;
    for (size_t k = 0; k < listingsPerHundred; ++k) {
        first += perListing[k];
        last += perListing[perListing.size() - 1 - k];
    }
    const double linesTimed = static_cast<double>(listingsPerHundred) * files;
    std::printf("  %d listings of a folder of %d files, %zu lines in all (%zu bytes in the log):\n", listings, files,
                lines, ReadControlProperty("编辑框EX2", EditboxExProperty::Text).text.size());
    std::printf("    first %4.0f lines: %7.1f us a line;  last %4.0f lines: %7.1f us a line;  last / first %.2f\n",
                linesTimed, first / linesTimed * 1e6, linesTimed, last / linesTimed * 1e6, last / first);
    testsupport::RemoveTree(root);
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    ZipObject zip{[](int32_t) {}};
    InstallFailure failure;
    if (argc == 4 && std::wstring(argv[1]) == L"--child")
        return ZipExtract(zip, FromWide(argv[2]), FromWide(argv[3]), failure) == 1 ? 0 : 1;

    int rounds = argc > 1 ? _wtoi(argv[1]) : 5;
    if (rounds < 1) rounds = 5;
    const std::wstring archive = testsupport::WinPath(QUELLORIN_ARCHIVE_FILE);
    const std::wstring miniunz = testsupport::WinPath(QUELLORIN_MINIUNZ_EXE);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);

    std::vector<double> inProcess, child, reference;
    uint64_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        std::wstring ours = testsupport::NewScratchFolder(L"bench-ours");
        double start = testsupport::SecondsNow();
        int32_t result = ZipExtract(zip, FromWide(archive), FromWide(ours + L"\\target"), failure);
        inProcess.push_back(testsupport::SecondsNow() - start);
        if (result != 1) {
            std::printf("ZipExtract failed: %d\n", static_cast<int>(result));
            return 1;
        }
        bytes = UnpackedBytes(ours + L"\\target");
        testsupport::RemoveTree(ours);

        std::wstring oursChild = testsupport::NewScratchFolder(L"bench-child");
        child.push_back(RunChild(Quoted(self) + L" --child " + Quoted(archive) + L" " + Quoted(oursChild + L"\\target"),
                                 oursChild));
        testsupport::RemoveTree(oursChild);

        std::wstring theirs = testsupport::NewScratchFolder(L"bench-miniunz");
        reference.push_back(
            RunChild(Quoted(miniunz) + L" -x -o " + Quoted(archive) + L" -d " + Quoted(theirs), theirs));
        uint64_t theirBytes = UnpackedBytes(theirs);
        testsupport::RemoveTree(theirs);
        if (child.back() < 0 || reference.back() < 0 || theirBytes != bytes) {
            std::printf("a child failed (ours %.3f, miniunz %.3f, %llu of %llu bytes)\n", child.back(),
                        reference.back(), static_cast<unsigned long long>(theirBytes),
                        static_cast<unsigned long long>(bytes));
            return 1;
        }
        std::printf("round %d: in process %.0f ms, child %.0f ms, miniunz %.0f ms\n", round + 1,
                    inProcess.back() * 1000, child.back() * 1000, reference.back() * 1000);
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    const double a = Median(inProcess), b = Median(child), c = Median(reference);
    std::printf("archive: %ls, %.1f MB unpacked, %d rounds (medians)\n", archive.c_str(), mb, rounds);
    std::printf("ZipExtract in process : %7.0f ms  %6.1f MB/s\n", a * 1000, mb / a);
    std::printf("ZipExtract child      : %7.0f ms  %6.1f MB/s\n", b * 1000, mb / b);
    std::printf("miniunz child         : %7.0f ms  %6.1f MB/s\n", c * 1000, mb / c);
    std::printf("ratio ours / miniunz  : %.3f (children), %.3f (in process against miniunz)\n", b / c, a / c);

    // The install step as the window runs it, against ZipExtract alone in this process.
    InitialiseRuntime(WindowDefinitionBlock(), kStepHandlers);
    LoadStartWindow("窗口");
    std::vector<double> plain, staging, handler, check, worker, alone, closing;
    for (int round = 0; round < rounds; ++round) {
        const StepTimes step = MeasureInstallStep();
        plain.push_back(step.plainWrite);
        staging.push_back(step.staging);
        check.push_back(step.check);
        handler.push_back(step.handler);
        worker.push_back(step.worker);
        std::wstring folder = testsupport::NewScratchFolder(L"bench-alone");
        double start = testsupport::SecondsNow();
        ZipExtract(zip, FromWide(archive), FromWide(folder + L"\\target"), failure);
        alone.push_back(testsupport::SecondsNow() - start);
        testsupport::RemoveTree(folder);
        closing.push_back(step.closing);
        std::printf("round %d: plain write %.1f ms, staging %.1f ms, click %.1f ms, worker phase %.0f ms "
                    "(closing 100: %.0f ms), ZipExtract alone %.0f ms\n",
                    round + 1, step.plainWrite * 1000, step.staging * 1000, step.handler * 1000, step.worker * 1000,
                    step.closing * 1000, alone.back() * 1000);
    }
    const double hd = Median(handler);
    const double w = Median(plain), st = Median(staging), ck = Median(check), al = Median(alone);
    double wk = Median(worker);
    std::printf("install step (medians of %d rounds):\n", rounds);
    std::printf("  staging               : %7.1f ms   %.3f x the plain write of %.1f ms (goal at most 1.2)\n",
                st * 1000, st / w, w * 1000);
    std::printf("  \"安装盒子\" in all     : %7.1f ms   (staging and the change to the directory step)\n", hd * 1000);
    // The closing 100 holds the 2500 ms pause before the finish step by design; the goals are about the rest.
    const double cl = Median(closing);
    std::printf("  closing 100           : %7.1f ms   the final listing and its 75 lines: %.1f ms besides the "
                "%.0f ms pause\n",
                cl * 1000, (cl - kPause) * 1000, kPause * 1000);
    const double wkAll = wk;
    wk -= kPause;
    std::printf("  worker phase          : %7.0f ms   without the pause; %.3f x ZipExtract alone of %.0f ms\n",
                wk * 1000, wk / al, al * 1000);
    std::printf("                          %7.0f ms   with the pause\n", wkAll * 1000);
    std::printf("    of which the check that the staged file is the built-in archive: %.1f ms\n", ck * 1000);
    std::printf("  whole step            : %7.0f ms   goal at most 1.05 x ZipExtract + staging = %.0f ms: %s\n",
                (st + wk) * 1000, (1.05 * al + st) * 1000, st + wk <= 1.05 * al + st ? "met" : "missed");

    // The log as it grows: the time per appended line must stay flat. The built-in archive's largest log folder
    // (35 files) and a folder of 100 files, each listed 25 times over, as the values 20 of an archive of 2,500
    // entries would have it (every value arrives 25 times).
    std::printf("install log, the UI thread's time per appended line as the log grows:\n");
    MeasureGrowingLog(35, 25);
    MeasureGrowingLog(100, 25);
    return 0;
}
