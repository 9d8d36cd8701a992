// The control kit in a real window under the test display: what shows at start, property writes, the edit
// boxes, real mouse input, placement and painting.
#include <windows.h>

#include <doctest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "payload/payload.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_test_hooks.h"

namespace {

using Calls = std::map<std::string, std::vector<int32_t>>;

// Every bound handler of the test table records its calls here.
Calls g_calls;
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
         WriteControlProperty("窗口EX1", WindowExProperty::SkinImage, SkinPicture());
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

// "-" is the tests' marker of handled input (see SettleInput): its calls are left out here.
Calls CallsSoFar()
{
    Calls calls;
    for (const auto& entry : g_calls)
        if (entry.first != "OnMinimizeClicked" && !entry.second.empty()) calls.insert(entry);
    return calls;
}

std::vector<int32_t> CallsOf(const std::string& handler)
{
    auto found = g_calls.find(handler);
    return found == g_calls.end() ? std::vector<int32_t>() : found->second;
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

// Handles this thread's messages until the condition holds; false when it still does not after the limit,
// which is generous: input under a loaded display may take long to arrive, and a test waits no longer than
// its condition needs.
const DWORD kInputLimit = 15000;
bool PumpUntil(const std::function<bool()>& done, DWORD limit = kInputLimit)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limit) return false;
        Pump(10);
    }
    return true;
}

// The window made from a definition (the built-in one unless given) with the test table's handlers.
struct LiveWindow {
    HWND hwnd = nullptr;
    explicit LiveWindow(const std::string& definition = std::string())
    {
        g_calls.clear();
        REQUIRE(KitStart());
        const EmbeddedPayload& block = WindowDefinitionBlock();
        if (definition.empty())
            REQUIRE(KitLoadDefinitionFrom(block.Bytes(), static_cast<size_t>(block.byteCount), kTestHandlers));
        else
            REQUIRE(KitLoadDefinitionFrom(reinterpret_cast<const unsigned char*>(definition.data()),
                                          definition.size(), kTestHandlers));
        REQUIRE(KitCreateWindow("窗口") == KitCreateResult::Created);
        REQUIRE(KitShowWindow("窗口"));
        hwnd = KitWindowHandle();
        REQUIRE(hwnd != nullptr);
        SetForegroundWindow(hwnd);
        Pump(150);
    }
    ~LiveWindow() { KitShutdown(); }
};

// The centre of a control on the screen; a point far off the window when there is no such control, so
// that a row naming a wrong control fails on its own.
POINT CentreOnScreen(const char* control)
{
    RECT r;
    bool found = KitControlRect(control, r);
    CHECK_MESSAGE(found, control);
    if (!found) return {-10000, -10000};
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(KitWindowHandle(), &p);
    return p;
}

// Real input, sent from another thread while this one handles the window's messages: a press on the skin
// starts the desktop's move loop inside this thread's message handling, which returns only on the release.
// Returns once all of it has been sent; what it does shows later, and tests wait for that by condition.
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
    CHECK(PumpUntil([thread] { return WaitForSingleObject(thread, 0) != WAIT_TIMEOUT; }));
    WaitForSingleObject(thread, INFINITE);  // the script lives on this stack
    CloseHandle(thread);
}

void ClickAt(POINT p)
{
    Play({{p, 0}, {p, MOUSEEVENTF_LEFTDOWN}, {p, MOUSEEVENTF_LEFTUP}});
}

void Click(const char* control)
{
    ClickAt(CentreOnScreen(control));
}

// Input is handled in the order it was sent: once a click on "-" (always shown; the test table's handler
// only records it) has been handled, so has everything sent before it, including clicks that raise nothing.
void SettleInput()
{
    const size_t before = CallsOf("OnMinimizeClicked").size();
    Click("超级按钮_功能2");
    CHECK(PumpUntil([before] { return CallsOf("OnMinimizeClicked").size() > before; }));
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

// Where a 571 x 375 window is centred on screens of known sizes.
struct CentredCase {
    int screenWidth, screenHeight, left, top;
};
const CentredCase kCentred[] = {{1920, 1080, 674, 352}, {1024, 768, 226, 196}, {1023, 767, 226, 196},
                                {571, 375, 0, 0},       {500, 300, -35, -37},  {1280, 1024, 354, 324},
                                {1600, 900, 514, 262},  {2560, 1440, 994, 532}};

}  // namespace

TEST_CASE("at start only the window's own controls, the welcome line and the install button show")
{
    LiveWindow live;
    const WindowDefinition* d = KitDefinition();
    REQUIRE(d != nullptr);
    for (const ControlRecord& r : d->controls) {
        INFO(r.name);
        bool shown = KitControlShown(r.name);
        CHECK(shown == (kShownAtStart.count(r.name) == 1));
        // What is hidden at start: the three frames of the later steps, whatever lies in them, and the ZIP
        // object, which is never shown.
        const ControlRecord* parent = d->Find(r.parent);
        bool inFrame = parent && parent->kind == ControlClass::ShapeframeEx;
        if (!shown) CHECK((r.kind == ControlClass::ShapeframeEx || r.kind == ControlClass::Zip || inFrame));
    }
    CHECK_FALSE(IsWindowVisible(KitNativeEdit("编辑框EX1")));
    CHECK_FALSE(IsWindowVisible(KitNativeEdit("编辑框EX2")));
    // The creation handler ran once, before the window could be seen.
    CHECK(CallsOf("OnWindowCreated") == std::vector<int32_t>{0});
    CHECK_FALSE(g_visibleWhenCreated);
    CHECK(KitWindowCount() == 1);
}

TEST_CASE("a control of every class shows at start unless its definition hides it; the ZIP object never")
{
    LiveWindow live("QUELLORIN WINDOW DEFINITION 1\n"
                    "window 窗口 0 0 400 300\n"
                    "control 皮肤 WindowEx 窗口 0 0 400 300\n"
                    "control 外形框 ShapeframeEx 窗口 10 10 380 280\n"
                    "control 标签 LabelEx 外形框 10 10 100 20\n"
                    "control 按钮 ButtonEx 外形框 10 40 100 30\n"
                    "control 超级按钮 SuperbuttonEx 外形框 120 40 30 30\n"
                    "control 选择框 ChoiceboxEx 外形框 10 80 150 24\n"
                    "control 滑块条 SliderbarEx 外形框 10 110 300 24\n"
                    "control 进度条 ProgressbarEx 外形框 10 140 300 20\n"
                    "control 编辑框 EditboxEx 外形框 10 170 300 24\n"
                    "control 图片框 PictureEx 外形框 320 10 32 32\n"
                    "control 压缩 Zip 窗口 0 0 32 32\n"
                    "end 11\n");
    struct Case {
        const char* control;
        bool shown;
    };
    const Case cases[] = {
        {"皮肤", true},   {"外形框", true}, {"标签", true},   {"按钮", true},   {"超级按钮", true}, {"选择框", true},
        {"滑块条", true}, {"进度条", true}, {"编辑框", true}, {"图片框", true}, {"压缩", false},
    };
    for (const Case& c : cases) {
        INFO(c.control);
        CHECK(KitControlShown(c.control) == c.shown);
        CHECK(ReadControlProperty(c.control, CommonProperty::Visible).number == (c.shown ? 1 : 0));
    }
    CHECK(IsWindowVisible(KitNativeEdit("编辑框")));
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
    // The place on this screen, from the table of known screens.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    INFO("screen " << sw << "x" << sh);
    const CentredCase* known = nullptr;
    for (const CentredCase& c : kCentred)
        if (c.screenWidth == sw && c.screenHeight == sh) known = &c;
    REQUIRE_MESSAGE(known != nullptr, "a screen size without a known centred place: add it to kCentred");
    CHECK(r.left == known->left);
    CHECK(r.top == known->top);
    // The properties of the window give the same place.
    CHECK(ReadControlProperty("窗口", CommonProperty::Left).number == r.left);
    CHECK(ReadControlProperty("窗口", WindowProperty::Placement).number == Placement::Centred);
}

TEST_CASE("centring truncates toward zero on any screen")
{
    for (const CentredCase& c : kCentred) {
        int left = 0, top = 0;
        KitCentredPlace(c.screenWidth, c.screenHeight, 571, 375, left, top);
        INFO(c.screenWidth << "x" << c.screenHeight);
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
    struct Stored {
        int32_t written, stored;
    };
    const Stored stored[] = {{-4, Placement::Normal}, {9, Placement::Maximised}};
    for (const Stored& s : stored) {
        INFO("written " << s.written);
        WriteControlProperty("窗口", WindowProperty::Placement, s.written);
        CHECK(ReadControlProperty("窗口", WindowProperty::Placement).number == s.stored);
    }
    RECT hiddenRect;
    GetWindowRect(live.hwnd, &hiddenRect);
    CHECK(EqualRect(&before, &hiddenRect));  // not applied while hidden
    CHECK_FALSE(IsWindowVisible(live.hwnd));

    WriteControlProperty("窗口", WindowProperty::Placement, Placement::Centred);
    ShowWindow(live.hwnd, SW_SHOW);
    Pump(50);
    // "-" writes 2: minimised at once.
    WriteControlProperty("窗口", WindowProperty::Placement, Placement::Minimised);
    CHECK(PumpUntil([&] { return IsIconic(live.hwnd) != FALSE; }));
    // Centred again: restored first, then in the middle of the screen.
    WriteControlProperty("窗口", WindowProperty::Placement, Placement::Centred);
    CHECK(PumpUntil([&] { return !IsIconic(live.hwnd); }));
    RECT after;
    GetWindowRect(live.hwnd, &after);
    CHECK(EqualRect(&before, &after));
    // Maximised: a window that cannot be resized covers the screen, and normal brings its size back.
    WriteControlProperty("窗口", WindowProperty::Placement, Placement::Maximised);
    Pump(50);
    GetWindowRect(live.hwnd, &after);
    CHECK(after.right - after.left == GetSystemMetrics(SM_CXSCREEN));
    CHECK(after.bottom - after.top == GetSystemMetrics(SM_CYSCREEN));
    CHECK(SendMessageW(live.hwnd, WM_NCHITTEST, 0, MAKELPARAM(after.left + 300, after.top + 20)) == HTCLIENT);
    WriteControlProperty("窗口", WindowProperty::Placement, Placement::Normal);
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
        WriteControlProperty(c.control, SliderbarExProperty::Position, c.written);
        CHECK(ReadControlProperty(c.control, SliderbarExProperty::Position).number == c.read);
    }
}

TEST_CASE("a frame shows and hides its children with it")
{
    LiveWindow live;
    const char* children[] = {"滑块条EX1", "标签EX1", "标签EX2", "编辑框EX1", "按钮_安装3", "选择框EX21",
                              "按钮_上一步", "按钮_下一步"};
    WriteControlProperty("外形框EX1", ShapeframeExProperty::Visible, 1);
    CHECK(ReadControlProperty("外形框EX1", ShapeframeExProperty::Visible).number == 1);
    for (const char* child : children) CHECK_MESSAGE(KitControlShown(child), child);
    CHECK(IsWindowVisible(KitNativeEdit("编辑框EX1")));
    CHECK_FALSE(KitControlShown("编辑框EX2"));  // another frame's child

    WriteControlProperty("外形框EX1", ShapeframeExProperty::Visible, 0);
    for (const char* child : children) {
        INFO(child);
        CHECK_FALSE(KitControlShown(child));
    }
    CHECK_FALSE(IsWindowVisible(KitNativeEdit("编辑框EX1")));
    // The children's own visibility never changed.
    CHECK(ReadControlProperty("编辑框EX1", EditboxExProperty::Visible).number == 1);
    CHECK(ReadControlProperty("按钮_下一步", ButtonExProperty::Visible).number == 1);

    // The welcome controls hide through their own class's visibility property.
    struct Own {
        const char* control;
        int visible;
    };
    const Own welcome[] = {{"标签EX5", LabelExProperty::Visible}, {"按钮_安装", ButtonExProperty::Visible}};
    for (const Own& w : welcome) {
        INFO(w.control);
        WriteControlProperty(w.control, w.visible, 0);
        CHECK_FALSE(KitControlShown(w.control));
        CHECK(ReadControlProperty(w.control, w.visible).number == 0);
    }
}

TEST_CASE("edit boxes: texts in code page 936 round-trip through the native control")
{
    LiveWindow live;
    CHECK(ReadControlProperty("编辑框EX1", EditboxExProperty::Text).text == "D:\\Program Files");
    CHECK(ReadControlProperty("编辑框EX2", EditboxExProperty::Text).text.empty());

    const std::string first = "D:\\Program Files\\QuellorinII\\数据.txt\r\n";
    const std::string second = "E:\\誠\\抓包工具.exe\r\n";  // a character whose second byte is "\"
    // Each insertion in turn, and the whole text after it: -1 appends, an index inserts before that
    // character, an index past the end appends.
    struct Insertion {
        int32_t position;
        std::string text;
        std::string after;
        int32_t length;  // in characters
    };
    const Insertion insertions[] = {
        {-1, first, first, 37},
        {-1, second, first + second, 52},
        {0, "头", "头" + first + second, 53},
        {1000, "尾", "头" + first + second + "尾", 54},
    };
    for (const Insertion& step : insertions) {
        INFO("insert at " << step.position);
        CHECK(exui_charuwenben_EditboxEx("编辑框EX2", step.position, step.text) == step.length);
        CHECK(ReadControlProperty("编辑框EX2", EditboxExProperty::Text).text == step.after);
    }
    // The native control holds the same characters in UTF-16.
    wchar_t wide[128] = {};
    GetWindowTextW(KitNativeEdit("编辑框EX2"), wide, 128);
    CHECK(std::wstring(wide).find(L"\u8aa0\\\u6293\u5305") != std::wstring::npos);

    // -2 inserts at the caret.
    SendMessageW(KitNativeEdit("编辑框EX1"), EM_SETSEL, 2, 2);
    exui_charuwenben_EditboxEx("编辑框EX1", -2, "新");
    CHECK(ReadControlProperty("编辑框EX1", EditboxExProperty::Text).text == "D:新\\Program Files");

    struct Written {
        const char* box;
        std::string text;
    };
    const Written written[] = {{"编辑框EX2", ""}, {"编辑框EX1", "C:\\安装目录"}};
    for (const Written& w : written) {
        INFO(w.box << " <- " << w.text);
        WriteControlProperty(w.box, EditboxExProperty::Text, w.text);
        CHECK(ReadControlProperty(w.box, EditboxExProperty::Text).text == w.text);
    }

    // A long log scrolls; appending keeps the newest line in view.
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 1);
    for (int i = 0; i < 60; ++i) exui_charuwenben_EditboxEx("编辑框EX2", -1, "第" + std::to_string(i) + "行\r\n");
    Pump(50);
    CHECK(SendMessageW(KitNativeEdit("编辑框EX2"), EM_GETFIRSTVISIBLELINE, 0, 0) > 40);
}

TEST_CASE("clicks: only a shown control raises its event, once, when pressed and released on it")
{
    LiveWindow live;
    g_calls.clear();
    Click("按钮_安装");
    CHECK(PumpUntil([] { return !CallsOf("OnInstallClicked").empty(); }));
    CHECK(CallsSoFar() == Calls{{"OnInstallClicked", {0}}});

    // Hidden: the same place no longer reacts; a hidden frame's button neither.
    WriteControlProperty("按钮_安装", ButtonExProperty::Visible, 0);
    WriteControlProperty("标签EX5", LabelExProperty::Visible, 0);
    Pump(30);
    Click("按钮_安装");
    Click("按钮_下一步");
    Click("按钮_下一步1");
    SettleInput();
    CHECK(CallsSoFar() == Calls{{"OnInstallClicked", {0}}});

    // Shown with its frame, the next button clicks; the previous button has no handler and does nothing.
    WriteControlProperty("外形框EX1", ShapeframeExProperty::Visible, 1);
    Pump(30);
    Click("按钮_上一步");
    Click("按钮_下一步");
    CHECK(PumpUntil([] { return !CallsOf("OnNextClicked").empty(); }));
    CHECK(CallsSoFar() == Calls{{"OnInstallClicked", {0}}, {"OnNextClicked", {0}}});

    // Pressed on one button and released on another: no click.
    POINT previous = CentreOnScreen("按钮_上一步"), next = CentreOnScreen("按钮_下一步");
    Play({{previous, 0}, {previous, MOUSEEVENTF_LEFTDOWN}, {next, 0}, {next, MOUSEEVENTF_LEFTUP}});
    SettleInput();
    CHECK(CallsSoFar() == Calls{{"OnInstallClicked", {0}}, {"OnNextClicked", {0}}});

    // Each click of the user turns a check box over.
    CHECK(ReadControlProperty("选择框EX21", ChoiceboxExProperty::Checked).number == 0);
    for (int32_t expected : {1, 0}) {
        INFO("turned to " << expected);
        Click("选择框EX21");
        CHECK(PumpUntil(
            [=] { return ReadControlProperty("选择框EX21", ChoiceboxExProperty::Checked).number == expected; }));
    }

    // The title-bar buttons.
    Click("超级按钮_功能1");
    CHECK(PumpUntil([] { return !CallsOf("OnCloseClicked").empty(); }));
    CHECK(CallsOf("OnCloseClicked") == std::vector<int32_t>{0});
}

TEST_CASE("the skin drags the window where no control takes the mouse")
{
    LiveWindow live;
    RECT w;
    GetWindowRect(live.hwnd, &w);
    struct Spot {
        const char* control;  // nullptr: an empty spot of the skin
        LRESULT hit;
    };
    const Spot spots[] = {
        {nullptr, HTCAPTION},
        {"标签EX4", HTCAPTION},      // the title is passive
        {"按钮_安装", HTCLIENT},
        {"超级按钮_功能2", HTCLIENT},
        {"按钮_下一步", HTCAPTION},  // hidden with its frame
    };
    for (const Spot& s : spots) {
        INFO((s.control ? s.control : "the empty skin"));
        POINT p = s.control ? CentreOnScreen(s.control) : POINT{w.left + 420, w.top + 100};
        CHECK(SendMessageW(live.hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == s.hit);
    }

    // A real drag moves the window by the pointer's way.
    POINT from = {w.left + 420, w.top + 100};
    std::vector<InputStep> steps = {{from, 0}, {from, MOUSEEVENTF_LEFTDOWN}};
    for (int step = 1; step <= 4; ++step) steps.push_back({{from.x + 20 * step, from.y + 15 * step}, 0});
    steps.push_back({{from.x + 80, from.y + 60}, MOUSEEVENTF_LEFTUP});
    Play(steps);
    RECT moved = {0, 0, 0, 0};
    PumpUntil([&] {
        GetWindowRect(live.hwnd, &moved);
        return moved.left == w.left + 80 && moved.top == w.top + 60;
    });
    CHECK(moved.left == w.left + 80);
    CHECK(moved.top == w.top + 60);
    SettleInput();
    CHECK(CallsOf("OnInstallClicked").empty());
}

TEST_CASE("events raised by the run time reach the bound handler with their argument")
{
    LiveWindow live;
    g_calls.clear();
    RaiseControlEvent("ZIP压缩1", ControlEvent::ZipProgress, 57);
    RaiseControlEvent("ZIP压缩1", ControlEvent::ZipProgress, 100);
    RaiseControlEvent("ZIP压缩1", 0, 1);                      // an event the ZIP object does not raise
    RaiseControlEvent("按钮_上一步", ControlEvent::Click, 0);  // not bound
    RaiseControlEvent("没有的控件", ControlEvent::Click, 0);
    CHECK(CallsSoFar() == Calls{{"OnArchiveProgress", {57, 100}}});
    CHECK_FALSE(KitControlShown("ZIP压缩1"));  // never shown
}

TEST_CASE("painting: the skin, the black frame, the bar, and only what changed")
{
    LiveWindow live;
    Pump(100);
    struct Pixel {
        int x, y;
        const char* what;
    };
    const Pixel frame[] = {{0, 0, "top left corner"}, {570, 200, "right edge"}, {285, 374, "bottom edge"}};
    for (const Pixel& p : frame) {
        INFO(p.what);
        CHECK(ColourDistance(ScreenPixel(p.x, p.y), RGB(0, 0, 0)) == 0);
    }
    // The skin covers the face: an empty spot is neither the black of the frame nor the window's background.
    CHECK(ColourDistance(ScreenPixel(420, 100), RGB(0, 0, 0)) > 60);

    WriteControlProperty("标签EX5", LabelExProperty::Visible, 0);
    WriteControlProperty("按钮_安装", ButtonExProperty::Visible, 0);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 1);
    UpdateWindow(live.hwnd);
    Pump(50);
    RECT bar;
    REQUIRE(KitControlRect("进度条EX1", bar));
    int y = (bar.top + bar.bottom) / 2, x = bar.left + (bar.right - bar.left) * 3 / 4;
    COLORREF empty = ScreenPixel(x, y);
    // A new value invalidates the bar's rectangle and nothing else.
    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, 100);
    RECT update;
    REQUIRE(GetUpdateRect(live.hwnd, &update, FALSE));
    CHECK(EqualRect(&update, &bar));
    UpdateWindow(live.hwnd);
    Pump(50);
    COLORREF full = ScreenPixel(x, y);
    CHECK(ColourDistance(empty, full) > 60);
    // Writing the same value again repaints nothing.
    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, 100);
    CHECK_FALSE(GetUpdateRect(live.hwnd, &update, FALSE));
}

TEST_CASE("changes that follow a paint closely are painted together, none lost")
{
    LiveWindow live;
    WriteControlProperty("标签EX5", LabelExProperty::Visible, 0);
    WriteControlProperty("按钮_安装", ButtonExProperty::Visible, 0);
    WriteControlProperty("外形框EX2", ShapeframeExProperty::Visible, 1);
    RECT bar;
    REQUIRE(KitControlRect("进度条EX1", bar));
    const int y = (bar.top + bar.bottom) / 2, x = bar.left + (bar.right - bar.left) * 3 / 4;
    REQUIRE(PumpUntil([&] { return KitControlShown("进度条EX1"); }));
    Pump(100);
    const COLORREF empty = ScreenPixel(x, y);

    // A burst of values right after a paint, as an extraction raises them: the last one reaches the screen.
    for (int32_t value : {100, 0, 100, 0, 100}) {
        WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, value);
        UpdateWindow(live.hwnd);
    }
    CHECK(PumpUntil([&] { return ColourDistance(ScreenPixel(x, y), empty) > 60; }));
    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, 0);
    CHECK(PumpUntil([&] { return ColourDistance(ScreenPixel(x, y), empty) == 0; }));
}

TEST_CASE("the text face falls back to an installed CJK face that has the installer's characters")
{
    LiveWindow live;
    // Faces that texts of the definition may end up with: the named one where it is installed (on Windows,
    // under either of its names), else the CJK face our machines' set-up installs.
    const std::set<std::wstring> known = {L"微软雅黑", L"Microsoft YaHei", L"WenQuanYi Micro Hei"};
    struct Case {
        const char* face;
    };
    const Case cases[] = {{"微软雅黑"}, {"没有这种字体"}};
    for (const Case& c : cases) {
        INFO(c.face);
        std::wstring face = KitResolvedFaceName(c.face);
        INFO(std::string(face.begin(), face.end()));
        CHECK(known.count(face) == 1);
        // The face has glyphs for the installer's Chinese texts.
        HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
        REQUIRE(font != nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        const wchar_t text[] = L"欢迎使用安装盒子";
        WORD glyphs[8] = {};
        DWORD got = GetGlyphIndicesW(dc, text, 8, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
        CHECK(got == 8);
        for (int i = 0; i < 8; ++i) {
            INFO("character " << i);
            CHECK(glyphs[i] != 0xFFFF);
        }
    }
}

TEST_CASE("a destroyed window is gone for the kit")
{
    LiveWindow live;
    CHECK(KitCreateWindow("窗口") == KitCreateResult::Failed);  // one at a time
    CHECK(KitCreateWindow("别的窗口") == KitCreateResult::NoSuchWindow);
    DestroyWindow(live.hwnd);
    CHECK(KitWindowCount() == 0);
    CHECK_FALSE(KitShowWindow("窗口"));
    CHECK(ReadControlProperty("编辑框EX1", EditboxExProperty::Text).text.empty());
    WriteControlProperty("进度条EX1", ProgressbarExProperty::Position, 50);  // nothing to write to, and no harm
    // And a new one can be made.
    CHECK(KitCreateWindow("窗口") == KitCreateResult::Created);
    CHECK(KitWindowCount() == 1);
}
