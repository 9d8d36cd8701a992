// Each progress value as the install step handles it, in the real installer window: this program is the UI
// thread, loads the window once, shows the install step and hands the handler values one at a time, over a real
// tree of folders and files in a scratch folder.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "install/progress.h"
#include "payload/payload.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_test_hooks.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "tests/in_window.h"
#include "tests/support.h"

using inwindow::EditText;
using inwindow::Number;
using testsupport::NewScratchFolder;
using testsupport::WriteFileBytes;

namespace {

const HandlerBinding kNoHandlers[] = {{nullptr, nullptr}};

// The installer window, loaded once for the program, on the install step with its bar at 0 and its log empty.
void InstallStep()
{
    static bool loaded = false;
    if (!loaded) {
        InitialiseRuntime(WindowDefinitionBlock(), kNoHandlers);
        LoadStartWindow("窗口");
        loaded = true;
    }
    REQUIRE(KitWindowHandle());
    WriteControlProperty("外形框EX3", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("外形框EX1", ShapeframeExProperty::Visible, 0);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 1);
    WriteControlProperty("滑块条EX3", SliderbarExProperty::Position, 1);
    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, 0);
    WriteControlProperty("编辑框EX2", EditboxExProperty::Text, Text());
}

using testsupport::kLogFolders;

// A tree below a scratch folder with files in each log folder (hidden and read-only ones among them) and in
// folders below them, which the log never shows.
struct InstalledTree {
    std::wstring root = NewScratchFolder(L"progress");
    InstalledTree()
    {
        const std::vector<std::vector<const wchar_t*>> files = {
            {L"Vantrel2.exe", L"说明.txt", L"hidden.dat"},
            {L"a.pak", L"b.pak", L"c"},
            {L"bg.png"},
            {L"one.dat", L"two.dat"},
            {L"i1.ico", L"i2.ico", L"i3.ico", L"i4.ico"},
        };
        for (size_t f = 0; f < 5; ++f) {
            CreateDirectoryW((root + kLogFolders[f]).c_str(), nullptr);
            for (const wchar_t* name : files[f]) REQUIRE(WriteFileBytes(root + kLogFolders[f] + name, "x", 1));
        }
        CreateDirectoryW((root + L"\\QuellorinII\\Data\\That\\deeper").c_str(), nullptr);
        REQUIRE(WriteFileBytes(root + L"\\QuellorinII\\Data\\That\\deeper\\never.txt", "x", 1));
        SetFileAttributesW((root + L"\\QuellorinII\\hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW((root + L"\\QuellorinII\\Icon\\i2.ico").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    ~InstalledTree()
    {
        SetFileAttributesW((root + L"\\QuellorinII\\Icon\\i2.ico").c_str(), FILE_ATTRIBUTE_NORMAL);
        testsupport::RemoveTree(root);
    }
};

// The lines of one log folder as this program's own walk of it finds them: the install directory as typed,
// the folder, the name, "\r\n"; in the order of the search.
std::wstring LinesOf(const std::wstring& installDirectory, int folder)
{
    return testsupport::LogLinesOf(installDirectory, testsupport::kLogFolders[folder], installDirectory);
}

// What a timer saw of the window during the pause after 100.
struct PauseSample {
    DWORD sinceBarFull;
    int32_t bar;
    bool installStepShown, finishStepShown;
    size_t logLength;
};
DWORD g_barFullAt = 0;
std::vector<PauseSample> g_samples;

void CALLBACK SamplePause(HWND, UINT, UINT_PTR, DWORD)
{
    g_samples.push_back({GetTickCount() - g_barFullAt, Number("进度条EX1", ProgressbarExProperty::Position),
                         KitControlShown("外形框EX2"), KitControlShown("外形框EX3"), EditText("编辑框EX2").size()});
}

}  // namespace

TEST_CASE("values other than 100 move the bar; 20, 40, 60 and 80 append their folder's lines to the log")
{
    InstalledTree tree;
    const std::wstring earlier = L"已有的一行\r\n";
    struct Case {
        const char* what;
        std::wstring installDirectory;
        std::vector<int32_t> values;
        int32_t bar;
        std::vector<int> foldersAppended;
    };
    const std::wstring root = tree.root;
    const std::vector<Case> cases = {
        {"50 only moves the bar", root, {50}, 50, {}},
        {"values next to the multiples only move the bar", root, {0, 19, 21, 39, 41, 59, 61, 79, 81, 99}, 99, {}},
        {"below 0 is shown as 0", root, {-5}, 0, {}},
        {"above 100 is shown as 100 and nothing else", root, {150}, 100, {}},
        {"20: the top folder", root, {20}, 20, {0}},
        {"20 twice: the top folder twice", root, {20, 20}, 20, {0, 0}},
        {"40, 60, 80: one folder each", root, {40, 60, 80}, 80, {1, 2, 3}},
        {"a directory ending in \\ keeps the doubled separator", root + L"\\", {20, 80}, 80, {0, 3}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        InstallStep();
        WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(c.installDirectory));
        WriteControlProperty("编辑框EX2", EditboxExProperty::Text, FromWide(earlier));
        for (int32_t value : c.values) OnArchiveProgress(value);

        std::wstring expected = earlier;
        for (int folder : c.foldersAppended) expected += LinesOf(c.installDirectory, folder);
        CHECK(Number("进度条EX1", ProgressbarExProperty::Position) == c.bar);
        CHECK(testsupport::Utf8(EditText("编辑框EX2")) == testsupport::Utf8(expected));
        CHECK(KitControlShown("外形框EX2"));
        CHECK_FALSE(KitControlShown("外形框EX3"));
        CHECK(Number("滑块条EX3", SliderbarExProperty::Position) == 1);
    }
    // The lines of the doubled separator hold it as typed.
    CHECK(LinesOf(root + L"\\", 0).find(root + L"\\\\QuellorinII\\Vantrel2.exe\r\n") != std::wstring::npos);
}

TEST_CASE("100 replaces the log by the five folders' lines, pauses with the window live, then shows the finish "
          "step")
{
    InstalledTree tree;
    InstallStep();
    WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(tree.root));
    WriteControlProperty("编辑框EX2", EditboxExProperty::Text, "before 100\r\n");

    g_samples.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, SamplePause);
    REQUIRE(timer);
    g_barFullAt = GetTickCount();
    OnArchiveProgress(100);
    const DWORD took = GetTickCount() - g_barFullAt;
    KillTimer(nullptr, timer);

    std::wstring expected;
    for (int folder = 0; folder < 5; ++folder) expected += LinesOf(tree.root, folder);
    CHECK(testsupport::Utf8(EditText("编辑框EX2")) == testsupport::Utf8(expected));
    CHECK(took > 2500);
    CHECK(Number("进度条EX1", ProgressbarExProperty::Position) == 100);
    CHECK(Number("滑块条EX3", SliderbarExProperty::Position) == 997);
    CHECK_FALSE(KitControlShown("外形框EX2"));
    CHECK(KitControlShown("外形框EX3"));

    // Throughout the pause the window handled its events: the bar full, the whole log, still the install step.
    REQUIRE_FALSE(g_samples.empty());
    MESSAGE(g_samples.size() << " timer ticks handled during the pause, the last " << g_samples.back().sinceBarFull
                             << " ms after the bar reached 100");
    CHECK(g_samples.back().sinceBarFull >= 2300);
    for (const PauseSample& s : g_samples) {
        CAPTURE(s.sinceBarFull);
        CHECK(s.bar == 100);
        CHECK(s.installStepShown);
        CHECK_FALSE(s.finishStepShown);
        CHECK(s.logLength == expected.size());
    }
}

namespace {

// A window of this thread that, when its note arrives, puts another install directory into the path box.
const UINT kChangeDirectory = WM_APP + 7;
std::wstring g_otherDirectory;

LRESULT CALLBACK ChangeDirectoryOnNote(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kChangeDirectory)
        WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(g_otherDirectory));
    return DefWindowProcW(window, message, wParam, lParam);
}

// A real key press (F13, which nothing acts on) is waiting in this thread's queue.
bool KeyPressWaiting()
{
    SetForegroundWindow(KitWindowHandle());
    return testsupport::SendKeyAndWaitUntilPending();
}

}  // namespace

TEST_CASE("the path box is read afresh for the lines: events handled during the listing can change it")
{
    InstalledTree tree;
    InstallStep();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ChangeDirectoryOnNote;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ChangeDirectoryOnNote";
    RegisterClassW(&windowClass);
    HWND helper = CreateWindowW(L"ChangeDirectoryOnNote", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    REQUIRE(helper);

    // The listing runs on the tree's top folder; waiting input lets the window handle its events after the first
    // name, the note among them, so every line is built with the directory the box holds by then.
    g_otherDirectory = L"Q:\\另一个目录";
    WriteControlProperty("编辑框EX1", EditboxExProperty::Text, FromWide(tree.root));
    REQUIRE(KeyPressWaiting());
    PostMessageW(helper, kChangeDirectory, 0, 0);
    OnArchiveProgress(20);

    std::wstring expected = LinesOf(tree.root, 0);
    for (size_t at = 0; (at = expected.find(tree.root, at)) != std::wstring::npos; at += g_otherDirectory.size())
        expected.replace(at, tree.root.size(), g_otherDirectory);
    CHECK(testsupport::Utf8(EditText("编辑框EX2")) == testsupport::Utf8(expected));
    CHECK(LinesOf(tree.root, 0).size() > 0);
    DestroyWindow(helper);
}
