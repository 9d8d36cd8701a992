// The control kit in a real window under the test display: what shows at start, property writes, the edit
// boxes, real mouse input, placement and painting.
#include <windows.h>

#include <doctest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "payload/payload.h"
#include "platform/kit/kit_test_hooks.h"

namespace {

// Every bound handler of the test table records its calls here.
std::map<std::string, std::vector<int32_t>> g_calls;
bool g_visibleWhenCreated = true;

void Record(const char* name, int32_t argument)
{
    g_calls[name].push_back(argument);
}

const HandlerBinding kTestHandlers[] = {
    {"OnWindowCreated",
     [](int32_t a) {
         Record("OnWindowCreated", a);
         g_visibleWhenCreated = IsWindowVisible(KitWindowHandle()) != FALSE;
         WriteControlProperty("窗口EX1", 11, SkinPicture());
     }},
    {"OnInstallClicked", [](int32_t a) { Record("OnInstallClicked", a); }},
    {"OnBrowseClicked", [](int32_t a) { Record("OnBrowseClicked", a); }},
    {"OnNextClicked", [](int32_t a) { Record("OnNextClicked", a); }},
    {"OnArchiveProgress", [](int32_t a) { Record("OnArchiveProgress", a); }},
    {"OnFinishClicked", [](int32_t a) { Record("OnFinishClicked", a); }},
    {"OnMinimizeClicked", [](int32_t a) { Record("OnMinimizeClicked", a); }},
    {"OnCloseClicked", [](int32_t a) { Record("OnCloseClicked", a); }},
    {nullptr, nullptr},
};

size_t CallCount()
{
    size_t n = 0;
    for (const auto& entry : g_calls) n += entry.second.size();
    return n;
}

void Pump(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    MSG message;
    do {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

// A live installer window for one test case.
struct LiveWindow {
    HWND hwnd = nullptr;
    LiveWindow()
    {
        g_calls.clear();
        REQUIRE(KitStart());
        const EmbeddedPayload& block = WindowDefinitionBlock();
        REQUIRE(KitLoadDefinitionFrom(block.Bytes(), static_cast<size_t>(block.byteCount), kTestHandlers));
        REQUIRE(KitCreateWindow("窗口") == KitCreateResult::Created);
        REQUIRE(KitShowWindow("窗口"));
        hwnd = KitWindowHandle();
        REQUIRE(hwnd != nullptr);
        SetForegroundWindow(hwnd);
        Pump(150);
    }
    ~LiveWindow() { KitShutdown(); }
};

POINT CentreOnScreen(const char* control)
{
    RECT r;
    REQUIRE(KitControlRect(control, r));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(KitWindowHandle(), &p);
    return p;
}

// Real input, sent from another thread while this one handles the window's messages: a press on the skin
// starts the desktop's move loop inside this thread's message handling, which returns only on the release.
struct InputStep {
    POINT at;
    DWORD buttonFlags;  // 0: only move there
};

void Play(const std::vector<InputStep>& steps)
{
    struct Script {
        std::vector<InputStep> steps;
        static DWORD WINAPI Run(void* parameter)
        {
            for (const InputStep& step : static_cast<Script*>(parameter)->steps) {
                SetCursorPos(step.at.x, step.at.y);
                INPUT input = {};
                input.type = INPUT_MOUSE;
                input.mi.dwFlags = MOUSEEVENTF_MOVE | step.buttonFlags;  // a move by nothing, then the button
                SendInput(1, &input, sizeof(input));
                Sleep(60);
            }
            return 0;
        }
    } script{steps};
    HANDLE thread = CreateThread(nullptr, 0, Script::Run, &script, 0, nullptr);
    REQUIRE(thread != nullptr);
    DWORD start = GetTickCount();
    while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT && GetTickCount() - start < 10000) Pump(10);
    CloseHandle(thread);
    Pump(60);
}

void ClickAt(POINT p)
{
    Play({{p, 0}, {p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}});
}

void Click(const char* control)
{
    ClickAt(CentreOnScreen(control));
}

// The window's pixels as the screen shows them.
COLORREF ScreenPixel(int clientX, int clientY)
{
    POINT p = {clientX, clientY};
    ClientToScreen(KitWindowHandle(), &p);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

long ColourDistance(COLORREF a, COLORREF b)
{
    return labs(long(GetRValue(a)) - GetRValue(b)) + labs(long(GetGValue(a)) - GetGValue(b)) +
           labs(long(GetBValue(a)) - GetBValue(b));
}

const std::set<std::string> kShownAtStart = {"窗口EX1", "图片框EX1", "图片框EX2",      "图片框EX3",
                                             "图片框EX4", "zuo5",      "标签EX4",        "超级按钮_功能2",
                                             "超级按钮_功能1", "标签EX5", "按钮_安装"};

}  // namespace

TEST_CASE("at start only the window's own controls, the welcome line and the install button show")
{
    LiveWindow live;
    const WindowDefinition* d = KitDefinition();
    REQUIRE(d != nullptr);
    int hidden = 0;
    for (const ControlRecord& r : d->controls) {
        INFO(r.name);
        bool shown = KitControlShown(r.name);
        CHECK(shown == (kShownAtStart.count(r.name) == 1));
        if (!shown && r.kind != ControlClass::ShapeframeEx && r.kind != ControlClass::Zip) ++hidden;
    }
    CHECK(hidden == 19);  // the children of the three frames
    CHECK_FALSE(IsWindowVisible(KitNativeEdit("编辑框EX1")));
    CHECK_FALSE(IsWindowVisible(KitNativeEdit("编辑框EX2")));
    // The creation handler ran once, before the window could be seen.
    CHECK(g_calls["OnWindowCreated"].size() == 1);
    CHECK_FALSE(g_visibleWhenCreated);
    CHECK(KitWindowCount() == 1);
}

TEST_CASE("the window is a borderless, unowned, centred popup with an empty title")
{
    LiveWindow live;
    LONG style = GetWindowLongW(live.hwnd, GWL_STYLE), exStyle = GetWindowLongW(live.hwnd, GWL_EXSTYLE);
    CHECK((style & WS_POPUP) != 0);
    CHECK((style & WS_CAPTION) == 0);
    CHECK((style & WS_THICKFRAME) == 0);
    CHECK((style & WS_MINIMIZEBOX) != 0);
    CHECK((style & WS_SYSMENU) != 0);
    CHECK((exStyle & WS_EX_TOOLWINDOW) == 0);
    CHECK(GetWindow(live.hwnd, GW_OWNER) == nullptr);
    CHECK(GetWindowTextLengthW(live.hwnd) == 0);
    RECT r;
    GetWindowRect(live.hwnd, &r);
    CHECK(r.right - r.left == 571);
    CHECK(r.bottom - r.top == 375);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (sw == 1920 && sh == 1080) {
        CHECK(r.left == 674);
        CHECK(r.top == 352);
    }
    CHECK(r.left == (sw - 571) / 2);
    CHECK(r.top == (sh - 375) / 2);
    // The properties of the window give the same place.
    CHECK(ReadControlProperty("窗口", 0).number == r.left);
    CHECK(ReadControlProperty("窗口", 18).number == 1);
}

TEST_CASE("centring truncates toward zero on any screen")
{
    struct Case {
        int sw, sh, left, top;
    };
    const Case cases[] = {{1920, 1080, 674, 352}, {1024, 768, 226, 196}, {1023, 767, 226, 196},
                          {571, 375, 0, 0},       {500, 300, -35, -37}};
    for (const Case& c : cases) {
        int left = 0, top = 0;
        KitCentredPlace(c.sw, c.sh, 571, 375, left, top);
        INFO(c.sw << "x" << c.sh);
        CHECK(left == c.left);
        CHECK(top == c.top);
    }
}

TEST_CASE("placement state: stored within 0..3, applied at once only while visible")
{
    LiveWindow live;
    RECT before;
    GetWindowRect(live.hwnd, &before);
    ShowWindow(live.hwnd, SW_HIDE);
    WriteControlProperty("窗口", 18, -4);
    CHECK(ReadControlProperty("窗口", 18).number == 0);
    WriteControlProperty("窗口", 18, 9);
    CHECK(ReadControlProperty("窗口", 18).number == 3);
    RECT hiddenRect;
    GetWindowRect(live.hwnd, &hiddenRect);
    CHECK(EqualRect(&before, &hiddenRect));  // not applied while hidden
    CHECK_FALSE(IsWindowVisible(live.hwnd));

    WriteControlProperty("窗口", 18, 1);
    ShowWindow(live.hwnd, SW_SHOW);
    Pump(50);
    // "-" writes 2: minimised at once.
    WriteControlProperty("窗口", 18, 2);
    Pump(50);
    CHECK(IsIconic(live.hwnd));
    // Centred again: restored first, then in the middle of the screen.
    WriteControlProperty("窗口", 18, 1);
    Pump(50);
    CHECK_FALSE(IsIconic(live.hwnd));
    RECT after;
    GetWindowRect(live.hwnd, &after);
    CHECK(EqualRect(&before, &after));
    // Maximised: a window that cannot be resized covers the screen, and normal brings its size back.
    WriteControlProperty("窗口", 18, 3);
    Pump(50);
    GetWindowRect(live.hwnd, &after);
    CHECK(after.right - after.left == GetSystemMetrics(SM_CXSCREEN));
    CHECK(after.bottom - after.top == GetSystemMetrics(SM_CYSCREEN));
    CHECK(SendMessageW(live.hwnd, WM_NCHITTEST, 0, MAKELPARAM(after.left + 300, after.top + 20)) == HTCLIENT);
    WriteControlProperty("窗口", 18, 0);
    Pump(50);
    GetWindowRect(live.hwnd, &after);
    CHECK(after.right - after.left == 571);
    CHECK(after.bottom - after.top == 375);
}

TEST_CASE("positions are clamped to their ranges")
{
    LiveWindow live;
    struct Case {
        const char* control;
        int32_t written, read;
    };
    const Case cases[] = {
        {"进度条EX1", -5, 0}, {"进度条EX1", 150, 100}, {"进度条EX1", 57, 57},   {"进度条EX1", 100, 100},
        {"滑块条EX1", 333, 333}, {"滑块条EX2", -1, 0}, {"滑块条EX3", 2000, 1000}, {"滑块条EX3", 997, 997},
    };
    for (const Case& c : cases) {
        INFO(c.control << " <- " << c.written);
        WriteControlProperty(c.control, 8, c.written);
        CHECK(ReadControlProperty(c.control, 8).number == c.read);
    }
}

TEST_CASE("a frame shows and hides its children with it")
{
    LiveWindow live;
    const char* children[] = {"滑块条EX1", "标签EX1", "标签EX2", "编辑框EX1", "按钮_安装3", "选择框EX21",
                              "按钮_上一步", "按钮_下一步"};
    WriteControlProperty("外形框EX1", 10, 1);
    CHECK(ReadControlProperty("外形框EX1", 10).number == 1);
    for (const char* child : children) CHECK_MESSAGE(KitControlShown(child), child);
    CHECK(IsWindowVisible(KitNativeEdit("编辑框EX1")));
    CHECK_FALSE(KitControlShown("编辑框EX2"));  // another frame's child

    WriteControlProperty("外形框EX1", 10, 0);
    for (const char* child : children) {
        INFO(child);
        CHECK_FALSE(KitControlShown(child));
    }
    CHECK_FALSE(IsWindowVisible(KitNativeEdit("编辑框EX1")));
    // The children's own visibility never changed.
    CHECK(ReadControlProperty("编辑框EX1", 21).number == 1);
    CHECK(ReadControlProperty("按钮_下一步", 12).number == 1);

    // The welcome controls hide through their own class's visibility numbers.
    WriteControlProperty("标签EX5", 15, 0);
    WriteControlProperty("按钮_安装", 12, 0);
    CHECK_FALSE(KitControlShown("标签EX5"));
    CHECK_FALSE(KitControlShown("按钮_安装"));
    CHECK(ReadControlProperty("按钮_安装", 12).number == 0);
}

TEST_CASE("edit boxes: texts in code page 936 round-trip through the native control")
{
    LiveWindow live;
    CHECK(ReadControlProperty("编辑框EX1", 8).text == "D:\\Program Files");
    CHECK(ReadControlProperty("编辑框EX2", 8).text.empty());

    const std::string first = "D:\\Program Files\\QuellorinII\\数据.txt\r\n";
    const std::string second = "E:\\誠\\抓包工具.exe\r\n";  // a character whose second byte is "\"
    int32_t length = exui_charuwenben_EditboxEx("编辑框EX2", -1, first);
    CHECK(length == 37);
    exui_charuwenben_EditboxEx("编辑框EX2", -1, second);
    CHECK(ReadControlProperty("编辑框EX2", 8).text == first + second);
    // The native control holds the same characters in UTF-16.
    wchar_t wide[128] = {};
    GetWindowTextW(KitNativeEdit("编辑框EX2"), wide, 128);
    CHECK(std::wstring(wide).find(L"\u8aa0\\\u6293\u5305") != std::wstring::npos);

    exui_charuwenben_EditboxEx("编辑框EX2", 0, "头");
    CHECK(ReadControlProperty("编辑框EX2", 8).text == "头" + first + second);
    exui_charuwenben_EditboxEx("编辑框EX2", 1000, "尾");  // past the end: at the end
    CHECK(ReadControlProperty("编辑框EX2", 8).text == "头" + first + second + "尾");

    // -2 inserts at the caret.
    SendMessageW(KitNativeEdit("编辑框EX1"), EM_SETSEL, 2, 2);
    exui_charuwenben_EditboxEx("编辑框EX1", -2, "新");
    CHECK(ReadControlProperty("编辑框EX1", 8).text == "D:新\\Program Files");

    WriteControlProperty("编辑框EX2", 8, std::string());
    CHECK(ReadControlProperty("编辑框EX2", 8).text.empty());
    WriteControlProperty("编辑框EX1", 8, std::string("C:\\安装目录"));
    CHECK(ReadControlProperty("编辑框EX1", 8).text == "C:\\安装目录");

    // A long log scrolls; appending keeps the newest line in view.
    WriteControlProperty("外形框EX2", 10, 1);
    for (int i = 0; i < 60; ++i) exui_charuwenben_EditboxEx("编辑框EX2", -1, "第" + std::to_string(i) + "行\r\n");
    Pump(50);
    CHECK(SendMessageW(KitNativeEdit("编辑框EX2"), EM_GETFIRSTVISIBLELINE, 0, 0) > 40);
}

TEST_CASE("clicks: only a shown control raises its event, once, when pressed and released on it")
{
    LiveWindow live;
    g_calls.clear();
    Click("按钮_安装");
    CHECK(g_calls["OnInstallClicked"] == std::vector<int32_t>{0});
    CHECK(CallCount() == 1);

    // Hidden: the same place no longer reacts; a hidden frame's button neither.
    WriteControlProperty("按钮_安装", 12, 0);
    WriteControlProperty("标签EX5", 15, 0);
    Pump(30);
    Click("按钮_安装");
    Click("按钮_下一步");
    Click("按钮_下一步1");
    CHECK(CallCount() == 1);

    // Shown with its frame, the next button clicks; the previous button has no handler and does nothing.
    WriteControlProperty("外形框EX1", 10, 1);
    Pump(30);
    Click("按钮_下一步");
    Click("按钮_上一步");
    CHECK(g_calls["OnNextClicked"].size() == 1);
    CHECK(CallCount() == 2);

    // Pressed on one button and released on another: no click.
    POINT previous = CentreOnScreen("按钮_上一步"), next = CentreOnScreen("按钮_下一步");
    Play({{previous, 0}, {previous, MOUSEEVENTF_LEFTDOWN}, {next, 0}, {next, MOUSEEVENTF_LEFTUP}});
    CHECK(CallCount() == 2);

    // Each click of the user turns a check box over.
    CHECK(ReadControlProperty("选择框EX21", 10).number == 0);
    Click("选择框EX21");
    CHECK(ReadControlProperty("选择框EX21", 10).number == 1);
    Click("选择框EX21");
    CHECK(ReadControlProperty("选择框EX21", 10).number == 0);

    // The title-bar buttons.
    Click("超级按钮_功能1");
    CHECK(g_calls["OnCloseClicked"].size() == 1);
}

TEST_CASE("the skin drags the window where no control takes the mouse")
{
    LiveWindow live;
    RECT w;
    GetWindowRect(live.hwnd, &w);
    auto hit = [&](const char* control) {
        POINT p = CentreOnScreen(control);
        return SendMessageW(live.hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    };
    CHECK(SendMessageW(live.hwnd, WM_NCHITTEST, 0, MAKELPARAM(w.left + 420, w.top + 100)) == HTCAPTION);
    CHECK(hit("标签EX4") == HTCAPTION);  // the title is passive
    CHECK(hit("按钮_安装") == HTCLIENT);
    CHECK(hit("超级按钮_功能2") == HTCLIENT);
    CHECK(hit("按钮_下一步") == HTCAPTION);  // hidden with its frame

    // A real drag moves the window by the pointer's way.
    POINT from = {w.left + 420, w.top + 100};
    std::vector<InputStep> steps = {{from, 0}, {from, MOUSEEVENTF_LEFTDOWN}};
    for (int step = 1; step <= 4; ++step) steps.push_back({{from.x + 20 * step, from.y + 15 * step}, 0});
    steps.push_back({{from.x + 80, from.y + 60}, MOUSEEVENTF_LEFTUP});
    Play(steps);
    RECT moved;
    GetWindowRect(live.hwnd, &moved);
    CHECK(moved.left == w.left + 80);
    CHECK(moved.top == w.top + 60);
    CHECK(g_calls["OnInstallClicked"].empty());
}

TEST_CASE("events raised by the run time reach the bound handler with their argument")
{
    LiveWindow live;
    g_calls.clear();
    RaiseControlEvent("ZIP压缩1", 1, 57);
    RaiseControlEvent("ZIP压缩1", 1, 100);
    CHECK(g_calls["OnArchiveProgress"] == std::vector<int32_t>{57, 100});
    RaiseControlEvent("ZIP压缩1", 0, 1);   // not bound
    RaiseControlEvent("按钮_上一步", 0, 0);  // not bound
    RaiseControlEvent("没有的控件", 0, 0);
    CHECK(CallCount() == 2);
    CHECK_FALSE(KitControlShown("ZIP压缩1"));  // never shown
}

TEST_CASE("painting: the skin, the black frame, the bar, and only what changed")
{
    LiveWindow live;
    Pump(100);
    CHECK(ColourDistance(ScreenPixel(0, 0), RGB(0, 0, 0)) == 0);
    CHECK(ColourDistance(ScreenPixel(570, 200), RGB(0, 0, 0)) == 0);
    CHECK(ColourDistance(ScreenPixel(285, 374), RGB(0, 0, 0)) == 0);
    // The skin covers the face: an empty spot is neither the black of the frame nor the window's background.
    CHECK(ColourDistance(ScreenPixel(420, 100), RGB(0, 0, 0)) > 60);

    WriteControlProperty("标签EX5", 15, 0);
    WriteControlProperty("按钮_安装", 12, 0);
    WriteControlProperty("外形框EX2", 10, 1);
    UpdateWindow(live.hwnd);
    Pump(50);
    RECT bar;
    REQUIRE(KitControlRect("进度条EX1", bar));
    int y = (bar.top + bar.bottom) / 2, x = bar.left + (bar.right - bar.left) * 3 / 4;
    COLORREF empty = ScreenPixel(x, y);
    // A new value invalidates the bar's rectangle and nothing else.
    WriteControlProperty("进度条EX1", 8, 100);
    RECT update;
    REQUIRE(GetUpdateRect(live.hwnd, &update, FALSE));
    CHECK(EqualRect(&update, &bar));
    UpdateWindow(live.hwnd);
    Pump(50);
    COLORREF full = ScreenPixel(x, y);
    CHECK(ColourDistance(empty, full) > 60);
    // Writing the same value again repaints nothing.
    WriteControlProperty("进度条EX1", 8, 100);
    CHECK_FALSE(GetUpdateRect(live.hwnd, &update, FALSE));
}

TEST_CASE("the text face falls back to an installed CJK face")
{
    LiveWindow live;
    std::wstring face = KitResolvedFaceName("微软雅黑");
    INFO(std::string(face.begin(), face.end()));
    const std::set<std::wstring> cjk = {L"微软雅黑", L"Microsoft YaHei", L"WenQuanYi Micro Hei",
                                        L"WenQuanYi Zen Hei", L"SimSun", L"NSimSun", L"Noto Sans CJK SC",
                                        L"Droid Sans Fallback"};
    CHECK(cjk.count(face) == 1);
}

TEST_CASE("a destroyed window is gone for the kit")
{
    LiveWindow live;
    CHECK(KitCreateWindow("窗口") == KitCreateResult::Failed);  // one at a time
    CHECK(KitCreateWindow("别的窗口") == KitCreateResult::NoSuchWindow);
    DestroyWindow(live.hwnd);
    CHECK(KitWindowCount() == 0);
    CHECK_FALSE(KitShowWindow("窗口"));
    CHECK(ReadControlProperty("编辑框EX1", 8).text.empty());
    WriteControlProperty("进度条EX1", 8, 50);  // nothing to write to, and no harm
    // And a new one can be made.
    CHECK(KitCreateWindow("窗口") == KitCreateResult::Created);
    CHECK(KitWindowCount() == 1);
}
