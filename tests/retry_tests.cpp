// A failed installation inside the real installer window, run by the real handlers and driven by real clicks:
// this program is the installer's UI thread, so it reads the controls themselves once the failure box is closed,
// and watches every progress value of the failed run and of the retry.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "install/extract.h"
#include "install/progress.h"
#include "payload/payload.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_test_hooks.h"
#include "platform/runtime.h"
#include "tests/in_window.h"
#include "tests/process_tools.h"
#include "tests/sandbox.h"
#include "tests/support.h"
#include "wizard/steps.h"
#include "wizard/window.h"

using namespace inwindow;
using testsupport::NewScratchFolder;
using testsupport::Utf8;

namespace {

std::vector<int32_t> g_values;
bool g_finishStepSeen = false;
bool g_minimiseAt20 = false;  // the user minimises the window while the installation runs

void RecordProgress(int32_t value)
{
    g_values.push_back(value);
    OnArchiveProgress(value);
    g_finishStepSeen = g_finishStepSeen || KitControlShown("外形框EX3");
    if (value == 20 && g_minimiseAt20) WriteControlProperty("窗口", WindowProperty::Placement, Placement::Minimised);
}

const HandlerBinding kHandlers[] = {
    {"OnWindowCreated", [](int32_t) { OnWindowCreated(); }},
    {"OnInstallClicked", [](int32_t) { OnInstallClicked(); }},
    {"OnNextClicked", [](int32_t) { OnNextClicked(); }},
    {"OnArchiveProgress", RecordProgress},
    {nullptr, nullptr},
};

// A message box of this process as another thread saw it, before it pressed its OK button with a real click.
struct BoxSeen {
    std::atomic<bool> answered{false};
    HWND owner = nullptr;
    bool ownerMinimised = true;
    std::wstring caption, text;
};

// On a thread of its own, since the box holds the UI thread until it is closed.
void AnswerMessageBox(BoxSeen& seen)
{
    HWND box = nullptr;
    if (!driver::WaitUntil(60000, [&] { return (box = processtools::DialogOf(GetCurrentProcessId())) != nullptr; })) return;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerMinimised = IsIconic(seen.owner) != FALSE;
    seen.caption = processtools::WindowText(box);
    seen.text = processtools::MessageBoxText(box);
    driver::ClickDialogButton(box, IDOK);
    seen.answered = true;
}

}  // namespace

TEST_CASE("a failure takes the window back to the directory step as the user left it, and a retry completes")
{
    UseTemporaryFolder(NewScratchFolder(L"retry-temp"));
    // A file stands where the folder QuellorinII\Icon must go: the installation fails there, after the values 20
    // and 40 have written their lines to the log.
    const std::wstring target = NewScratchFolder(L"retry-target") + L"\\安装";
    const std::wstring inTheWay = target + L"\\QuellorinII\\Icon";
    for (const wchar_t* folder : {L"", L"\\QuellorinII"}) REQUIRE(CreateDirectoryW((target + folder).c_str(), nullptr));
    REQUIRE(testsupport::WriteFileBytes(inTheWay, "x", 1));

    InitialiseRuntime(WindowDefinitionBlock(), kHandlers);
    LoadStartWindow("窗口");
    HWND window = KitWindowHandle();
    REQUIRE(window);
    SetForegroundWindow(window);
    PumpUntil([] { return false; }, 300);
    Click("按钮_安装");
    REQUIRE(PumpUntil([] { return KitControlShown("外形框EX1"); }));
    WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(target));
    Click("选择框EX21");
    REQUIRE(PumpUntil([] { return Number("选择框EX21", ChoiceboxExProperty::Checked) != 0; }));

    BoxSeen seen;
    std::thread answerer([&seen] { AnswerMessageBox(seen); });
    g_minimiseAt20 = true;
    Click("按钮_下一步");
    REQUIRE(PumpUntil([] { return KitControlShown("外形框EX2"); }));
    const bool back = PumpUntil([&] { return seen.answered && KitControlShown("外形框EX1"); }, 60000);
    answerer.join();
    REQUIRE(back);

    // The box was the window's own, brought back from the task bar with it, captioned with the title the user
    // reads, naming the folder and the cause.
    CHECK(seen.owner == window);
    CHECK_FALSE(seen.ownerMinimised);
    CHECK(Utf8(seen.caption) == Utf8(L"QuellorinII - 安装程序(Vc1.291正式版)"));
    CHECK(seen.text.find(L"无法创建文件夹：\r\n" + inTheWay + L"\\\r\n") != std::wstring::npos);
    // A value came after each entry before the failed one, and no closing 100: the finish step never showed.
    const testsupport::CentralDirectory directory = testsupport::ReadCentralDirectory(sandboxed::ArchiveFileBytes());
    size_t failed = 0;
    while (failed < directory.records.size() && directory.records[failed].name != "QuellorinII/Icon/") ++failed;
    const std::vector<int32_t> complete = ValuesOfCompleteExtraction(107);
    REQUIRE(failed < complete.size());
    CHECK(g_values == std::vector<int32_t>(complete.begin(), complete.begin() + static_cast<long>(failed)));
    CHECK(std::count(g_values.begin(), g_values.end(), 20) == 1);
    CHECK(std::count(g_values.begin(), g_values.end(), 40) == 1);
    CHECK_FALSE(g_finishStepSeen);

    // The directory step as the user left it; behind it the install step as at its start.
    CHECK(Number("滑块条EX1", SliderbarExProperty::Position) == 333);
    CHECK_FALSE(KitControlShown("外形框EX2"));
    CHECK_FALSE(KitControlShown("外形框EX3"));
    CHECK(ReadControlProperty("编辑框EX1", EditboxExProperty::Text).text == FromWide(target));
    CHECK(Number("选择框EX21", ChoiceboxExProperty::Checked) != 0);
    CHECK(Number("进度条EX1", ProgressbarExProperty::Position) == 0);
    CHECK(EditText("编辑框EX2").empty());
    CHECK(testsupport::ReadFileBytes(inTheWay) == std::vector<unsigned char>{'x'});

    // With the way cleared, "下一步" again installs the whole tree and reaches the finish step.
    REQUIRE(DeleteFileW(inTheWay.c_str()));
    g_values.clear();
    g_minimiseAt20 = false;
    Click("按钮_下一步");
    REQUIRE(PumpUntil([] { return KitControlShown("外形框EX3"); }, 60000));
    CHECK(g_values == ValuesOfCompleteExtraction(107));
    CHECK(Number("滑块条EX3", SliderbarExProperty::Position) == 997);
    CHECK(sandboxed::TreeComplete(target));
}
