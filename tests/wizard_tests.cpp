// The wizard's steps inside the real installer window, run by the real handlers and driven by real clicks:
// this program is the installer's UI thread, so it can read the controls' states and watch every progress
// value as the UI thread receives it.
#include <doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "install/extract.h"
#include "install/progress.h"
#include "payload/payload.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_test_hooks.h"
#include "platform/runtime.h"
#include "tests/in_window.h"
#include "tests/support.h"
#include "wizard/steps.h"
#include "wizard/window.h"

using namespace inwindow;
using testsupport::NewScratchFolder;
using testsupport::ReadFileBytes;
using testsupport::Utf8;
using testsupport::WinPath;

namespace {

// What the UI thread saw of the extraction: every progress value in the order handled, and how many had
// arrived when "-" was handled and when the window was painted.
std::vector<int32_t> g_values;
std::vector<size_t> g_valuesAtMinimise;
std::vector<size_t> g_valuesAtPaint;
std::vector<DWORD> g_progressThreads;

// The install directory of the run, and what the log held after each value that writes it, next to what this
// program's own walk of the log folders found at that moment (the worker waits until the value is handled).
std::wstring g_target;
struct LogAfter {
    int32_t value;
    std::wstring log;
    std::vector<std::wstring> folderLines;  // the lines of each of the five log folders, in the search's order
    DWORD took;                             // milliseconds the handler took
    bool finishStepShown;
};
std::vector<LogAfter> g_logs;


std::wstring LinesOf(const std::wstring& installDirectory, int folder)
{
    return testsupport::LogLinesOf(installDirectory, testsupport::kLogFolders[folder], installDirectory);
}

size_t LineCount(const std::wstring& text)
{
    size_t lines = 0;
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
    return lines;
}

void RecordProgress(int32_t value)
{
    g_values.push_back(value);
    g_progressThreads.push_back(GetCurrentThreadId());
    const DWORD start = GetTickCount();
    OnArchiveProgress(value);
    const DWORD took = GetTickCount() - start;
    if (value == 20 || value == 40 || value == 60 || value == 80 || value == 100) {
        LogAfter after{value, EditText("编辑框EX2"), {}, took, KitControlShown("外形框EX3")};
        for (int folder = 0; folder < 5; ++folder) after.folderLines.push_back(LinesOf(g_target, folder));
        g_logs.push_back(after);
    }
}

void RecordMinimise(int32_t)
{
    g_valuesAtMinimise.push_back(g_values.size());
    OnMinimizeClicked();
}

// The installer's own handlers for the steps; the progress and "-" are watched on their way.
const HandlerBinding kHandlers[] = {
    {"OnWindowCreated", [](int32_t) { OnWindowCreated(); }},
    {"OnInstallClicked", [](int32_t) { OnInstallClicked(); }},
    {"OnBrowseClicked", [](int32_t) { OnBrowseClicked(); }},
    {"OnNextClicked", [](int32_t) { OnNextClicked(); }},
    {"OnArchiveProgress", RecordProgress},
    {"OnMinimizeClicked", RecordMinimise},
    {nullptr, nullptr},
};

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_PAINT) g_valuesAtPaint.push_back(g_values.size());
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

TEST_CASE("from the welcome step to the end of the extraction by real clicks, with the window live throughout")
{
    // The temporary folder of this run, where the archive is staged.
    const std::wstring temp = NewScratchFolder(L"wizard-temp");
    UseTemporaryFolder(temp);
    const std::wstring target = NewScratchFolder(L"wizard-target") + L"\\安装";
    g_target = target;

    InitialiseRuntime(WindowDefinitionBlock(), kHandlers);
    LoadStartWindow("窗口");
    HWND window = KitWindowHandle();
    REQUIRE(window);
    SetForegroundWindow(window);
    REQUIRE(SetWindowSubclass(window, CountPaints, 1, 0));
    PumpUntil([] { return false; }, 300);

    // Welcome: "安装盒子" stages the archive and brings up the directory step with its indicator at 333.
    CHECK(Number("滑块条EX1", SliderbarExProperty::Position) == 1);
    Click("按钮_安装");
    REQUIRE(PumpUntil([] { return KitControlShown("外形框EX1"); }));
    CHECK(ReadFileBytes(temp + L"\\Vantrel.zip") == ReadFileBytes(WinPath(QUELLORIN_ARCHIVE_FILE)));
    CHECK(Number("滑块条EX1", SliderbarExProperty::Position) == 333);
    CHECK_FALSE(KitControlShown("标签EX5"));
    CHECK_FALSE(KitControlShown("按钮_安装"));
    CHECK_FALSE(KitControlShown("外形框EX2"));
    CHECK(ReadControlProperty("编辑框EX1", EditboxExProperty::Text).text == "D:\\Program Files");

    // Directory: a double click on "下一步" shows the install step at 666 and starts one worker.
    WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(target));
    CHECK(Number("滑块条EX2", SliderbarExProperty::Position) == 1);
    Click("按钮_下一步", 2);
    REQUIRE(PumpUntil([] { return KitControlShown("外形框EX2"); }));
    CHECK(Number("滑块条EX2", SliderbarExProperty::Position) == 666);
    CHECK_FALSE(KitControlShown("外形框EX1"));

    // While the worker runs, the window paints, and "-" is answered.
    auto paintedDuringExtraction = [] {
        for (size_t at : g_valuesAtPaint)
            if (at > 0 && (g_values.empty() || g_values.back() != 100 || at < g_values.size())) return true;
        return false;
    };
    CHECK(PumpUntil(paintedDuringExtraction, 60000));
    Click("超级按钮_功能2");
    REQUIRE(PumpUntil([] { return !g_values.empty() && g_values.back() == 100; }, 60000));
    PumpUntil([] { return false; }, 1000);  // a second worker would go on raising values meanwhile

    // One worker: one value per entry of the built-in archive and one closing 100, each on the UI thread.
    CHECK(g_values == ValuesOfCompleteExtraction(107));
    CHECK(g_progressThreads == std::vector<DWORD>(g_values.size(), GetCurrentThreadId()));
    CHECK(Number("进度条EX1", ProgressbarExProperty::Position) == 100);
    CHECK(testsupport::FileExists(target + L"\\QuellorinII\\Vantrel2.exe"));

    REQUIRE(g_valuesAtMinimise.size() == 1);
    MESSAGE("\"-\" was handled after " << g_valuesAtMinimise[0] << " of 108 values");
    CHECK(g_valuesAtMinimise[0] < g_values.size());
    CHECK(IsIconic(window));
    ShowWindow(window, SW_RESTORE);

    // The log: the top folder's lines at 20, then one folder more at each of 40, 60 and 80, each as the folder
    // stood then; at 100 the five folders afresh, then the finish step after the pause.
    REQUIRE(g_logs.size() == 5);
    std::wstring log;
    const size_t linesAdded[] = {3, 4, 3, 5};
    for (int k = 0; k < 4; ++k) {
        CAPTURE(g_logs[k].value);
        CHECK(g_logs[k].value == 20 * (k + 1));
        log += g_logs[k].folderLines[k];
        CHECK(Utf8(g_logs[k].log) == Utf8(log));
        CHECK(LineCount(g_logs[k].folderLines[k]) == linesAdded[k]);
        CHECK_FALSE(g_logs[k].finishStepShown);
    }
    const LogAfter& last = g_logs[4];
    std::wstring full;
    for (const std::wstring& lines : last.folderLines) full += lines;
    CHECK(Utf8(last.log) == Utf8(full));
    CHECK(LineCount(full) == 75);
    const size_t linesPerFolder[] = {28, 4, 3, 5, 35};
    for (int folder = 0; folder < 5; ++folder) CHECK(LineCount(last.folderLines[folder]) == linesPerFolder[folder]);
    CHECK(last.took > 2500);
    CHECK(last.finishStepShown);
    CHECK(Number("滑块条EX3", SliderbarExProperty::Position) == 997);
    CHECK_FALSE(KitControlShown("外形框EX2"));
}
