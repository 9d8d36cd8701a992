// The built-in window definition: what it holds, and that damaged definitions are refused.
#include <doctest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "payload/payload.h"
#include "platform/kit/kit.h"
#include "platform/kit/window_definition.h"
#include "tests/own_definition.h"

using owndefinition::Block;
using owndefinition::kNoHandlers;

namespace {

// Returns the embedded block's first byteCount bytes as a string. The length comes from the count,
// not from a terminating null.
std::string BuiltinText()
{
    const EmbeddedPayload& block = WindowDefinitionBlock();
    return std::string(reinterpret_cast<const char*>(block.Bytes()), static_cast<size_t>(block.byteCount));
}

// A thin wrapper. The reason for a refusal goes to why only when why is given.
bool Parse(const std::string& text, WindowDefinition& out, std::string* why = nullptr)
{
    return ParseWindowDefinition(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, why);
}

// Parses the embedded text and stops the test when it is refused, printing the parser's reason.
// Every test that calls this relies on the built-in text parsing.
WindowDefinition Builtin()
{
    WindowDefinition definition;
    std::string why;
    bool parsed = Parse(BuiltinText(), definition, &why);
    INFO(why);
    REQUIRE(parsed);
    return definition;
}

std::string StepNames()
{
    // Each name here is four bytes (two two-byte characters), so the row is 1 + 4 × 4 + 3 × 37 =
    // 128 bytes, the length the texts test checks.
    std::string gap(37, ' ');
    return " 首页" + gap + "目录" + gap + "安装" + gap + "完成";
}

// The record of that name; a failed check (not the end of the test) when there is none, so that one row
// naming a wrong control does not hide the other rows.
const ControlRecord* Get(const WindowDefinition& d, const char* name)
{
    const ControlRecord* record = d.Find(name);
    // Callers get nullptr back and must skip that row's checks themselves.
    CHECK_MESSAGE(record != nullptr, name);
    return record;
}

// The own setting of a record, or a failed check when the record or the setting is missing.
const SettingValue* SettingOf(const WindowDefinition& d, const char* name, int number)
{
    const ControlRecord* record = Get(d, name);
    // The setting is asked for only when the record exists, so a missing control gives one failure
    // (from Get), not two.
    const SettingValue* setting = record ? record->Setting(number) : nullptr;
    if (record) CHECK_MESSAGE(setting != nullptr, name << " has no setting " << number);
    return setting;
}

// The text with its first "from" replaced; a failed check when "from" is not there (the row then fails too).
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    CHECK_MESSAGE(at != std::string::npos, from);
    // Only the first match is replaced. When from is absent, the good text comes back unchanged;
    // in the damage table the parser then accepts it, so parsed no longer equals wellFormed.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

TEST_CASE("the built-in definition holds the window and its 34 controls where they lie")
{
    WindowDefinition d = Builtin();
    CHECK(d.window.name == "窗口");
    CHECK(d.window.kind == ControlClass::Window);
    // std::tie against make_tuple compares all four numbers in a single check.
    CHECK(std::tie(d.window.left, d.window.top, d.window.width, d.window.height) == std::make_tuple(50, 50, 571, 375));
    CHECK(d.window.Setting(WindowProperty::Placement)->number == Placement::Centred);
    CHECK(d.window.Setting(WindowProperty::Title)->text.empty());  // no title text of its own

    struct Place {
        const char* name;
        ControlClass kind;
        const char* parent;
        int left, top, width, height;
    };
    using C = ControlClass;
    // Thirty-four rows, one per control, in definition order. Each parent is either the window's
    // name or one of the three shape frames, whose rows come earlier.
    const Place places[] = {
        {"窗口EX1", C::WindowEx, "窗口", 8, 8, 1198, 665},
        {"图片框EX4", C::PictureEx, "窗口", 0, 0, 571, 2},
        {"图片框EX2", C::PictureEx, "窗口", 0, 373, 571, 2},
        {"图片框EX3", C::PictureEx, "窗口", 0, 0, 2, 375},
        {"图片框EX1", C::PictureEx, "窗口", 569, 0, 2, 375},
        {"zuo5", C::PictureEx, "窗口", 8, 8, 32, 32},
        {"标签EX4", C::LabelEx, "窗口", 48, 8, 296, 32},
        {"超级按钮_功能2", C::SuperbuttonEx, "窗口", 498, 8, 32, 32},
        {"超级按钮_功能1", C::SuperbuttonEx, "窗口", 531, 8, 32, 32},
        {"标签EX5", C::LabelEx, "窗口", 112, 152, 352, 40},
        {"按钮_安装", C::ButtonEx, "窗口", 189, 288, 194, 56},
        {"外形框EX1", C::ShapeframeEx, "窗口", 8, 48, 555, 319},
        {"外形框EX2", C::ShapeframeEx, "窗口", 8, 48, 555, 319},
        {"外形框EX3", C::ShapeframeEx, "窗口", 8, 48, 555, 319},
        {"ZIP压缩1", C::Zip, "窗口", 465, 8, 32, 32},
        {"滑块条EX1", C::SliderbarEx, "外形框EX1", 17, 24, 520, 24},
        {"标签EX1", C::LabelEx, "外形框EX1", 17, 48, 523, 24},
        {"标签EX2", C::LabelEx, "外形框EX1", 19, 104, 77, 24},
        {"编辑框EX1", C::EditboxEx, "外形框EX1", 97, 104, 407, 24},
        {"按钮_安装3", C::ButtonEx, "外形框EX1", 511, 104, 50, 25},
        {"选择框EX21", C::ChoiceboxEx, "外形框EX1", 21, 168, 192, 24},
        {"按钮_上一步", C::ButtonEx, "外形框EX1", 364, 280, 88, 32},
        {"按钮_下一步", C::ButtonEx, "外形框EX1", 459, 280, 88, 32},
        {"滑块条EX2", C::SliderbarEx, "外形框EX2", 17, 24, 520, 24},
        {"标签EX6", C::LabelEx, "外形框EX2", 17, 48, 523, 24},
        {"编辑框EX2", C::EditboxEx, "外形框EX2", 17, 88, 520, 176},
        {"进度条EX1", C::ProgressbarEx, "外形框EX2", 17, 272, 520, 32},
        {"滑块条EX3", C::SliderbarEx, "外形框EX3", 17, 24, 520, 24},
        {"标签EX3", C::LabelEx, "外形框EX3", 17, 48, 523, 24},
        {"标签EX7", C::LabelEx, "外形框EX3", 0, 99, 560, 40},
        {"选择框EX2", C::ChoiceboxEx, "外形框EX3", 26, 192, 166, 24},
        {"选择框EX4", C::ChoiceboxEx, "外形框EX3", 26, 225, 166, 24},
        {"选择框EX5", C::ChoiceboxEx, "外形框EX3", 26, 257, 166, 24},
        {"按钮_下一步1", C::ButtonEx, "外形框EX3", 460, 280, 88, 32},
    };
    // Exactly these controls, in this order (later ones lie above earlier ones).
    std::vector<std::string> expected, defined;
    for (const Place& p : places) expected.push_back(p.name);
    for (const ControlRecord& r : d.controls) defined.push_back(r.name);
    // Comparing the ordered name lists catches a missing, extra, renamed or reordered control at
    // once. The loop below then checks each row's fields.
    CHECK(defined == expected);
    for (const Place& p : places) {
        INFO(p.name);
        const ControlRecord* r = Get(d, p.name);
        // A missing record has already failed in Get, and the remaining rows are still checked.
        if (!r) continue;
        CHECK(r->kind == p.kind);
        CHECK(r->parent == p.parent);
        CHECK(std::tie(r->left, r->top, r->width, r->height) == std::make_tuple(p.left, p.top, p.width, p.height));
        // No control in the built-in definition carries a tag or starts disabled.
        CHECK(r->tag.empty());
        CHECK_FALSE(r->disabled);
    }
}

TEST_CASE("texts and states at start are the window's own, byte for byte")
{
    WindowDefinition d = Builtin();
    struct TextOf {
        const char* name;
        int setting;
        std::string text;
    };
    namespace L = LabelExProperty;
    namespace B = ButtonExProperty;
    // Each row gives the expected text of one setting, compared as raw bytes. The encoding of
    // these literals must therefore match that of the embedded definition.
    const TextOf texts[] = {
        {"标签EX4", L::Text, "QuellorinII - 安装程序(Vc1.291正式版)"},
        {"超级按钮_功能2", SuperbuttonExProperty::Text, "-"},
        {"超级按钮_功能1", SuperbuttonExProperty::Text, "X"},
        {"标签EX5", L::Text, "欢迎使用QuellorinII"},
        {"按钮_安装", B::Text, "安装盒子"},
        {"标签EX1", L::Text, StepNames()},
        {"标签EX6", L::Text, StepNames()},
        {"标签EX3", L::Text, StepNames()},
        {"标签EX2", L::Text, "安装路径："},
        {"编辑框EX1", EditboxExProperty::Text, "D:\\Program Files"},
        {"按钮_安装3", B::Text, ""},
        {"选择框EX21", ChoiceboxExProperty::Text, " Dorrisk数据抓取工具"},
        {"按钮_上一步", B::Text, "上一步"},
        {"按钮_下一步", B::Text, "下一步"},
        {"编辑框EX2", EditboxExProperty::Text, ""},
        {"标签EX7", L::Text, "QuellorinII已成功安装至您的电脑中"},
        {"选择框EX2", ChoiceboxExProperty::Text, " 创建桌面快捷方式"},
        {"选择框EX4", ChoiceboxExProperty::Text, " 访问Morvane论坛官网"},
        {"选择框EX5", ChoiceboxExProperty::Text, " 运行Quellorin"},
        {"按钮_下一步1", B::Text, "完成"},
        // materials
        {"按钮_安装", B::Material, "默认颜色按钮.ex"},
        {"选择框EX4", ChoiceboxExProperty::Material, "半透明选择框"},
        {"外形框EX2", ShapeframeExProperty::Material, "默认颜色外形框"},
        {"进度条EX1", ProgressbarExProperty::Material, "默认颜色进度条"},
        // the skin's picture is empty until the window's creation handler gives it one
        {"窗口EX1", WindowExProperty::SkinImage, ""},
    };
    for (const TextOf& t : texts) {
        // INFO adds the control and setting number to the report only when a check in this
        // iteration fails.
        INFO(t.name << " setting " << t.setting);
        if (const SettingValue* setting = SettingOf(d, t.name, t.setting)) CHECK(setting->text == t.text);
    }
    // The row of step names: 128 bytes, one blank first, 37 between the names, none at the end.
    if (const SettingValue* steps = SettingOf(d, "标签EX1", L::Text)) {
        // StepNames also builds the expected row above, so these three checks pin the length and
        // both ends independently of it.
        CHECK(steps->text.size() == 128);
        CHECK(steps->text.substr(0, 5) == " 首页");
        CHECK(steps->text.substr(124) == "完成");
    }

    struct NumberOf {
        const char* name;
        int setting;
        int value;
    };
    namespace C = ChoiceboxExProperty;
    namespace S = SliderbarExProperty;
    namespace P = ProgressbarExProperty;
    namespace E = EditboxExProperty;
    // Each row gives the expected number of one setting: visibility as 1 or 0, checked states,
    // positions and ranges, alignment, wrapping and line modes. The three shape frames start
    // hidden, and every other control listed starts shown.
    const NumberOf numbers[] = {
        // visibility settings of each class
        {"窗口EX1", WindowExProperty::Visible, 1}, {"图片框EX1", PictureExProperty::Visible, 1},
        {"zuo5", PictureExProperty::Visible, 1}, {"标签EX4", L::Visible, 1},
        {"超级按钮_功能1", SuperbuttonExProperty::Visible, 1}, {"按钮_安装", ButtonExProperty::Visible, 1},
        {"外形框EX1", ShapeframeExProperty::Visible, 0}, {"外形框EX2", ShapeframeExProperty::Visible, 0},
        {"外形框EX3", ShapeframeExProperty::Visible, 0}, {"选择框EX21", C::Visible, 1},
        {"滑块条EX1", S::Visible, 1}, {"进度条EX1", P::Visible, 1}, {"编辑框EX2", E::Visible, 1},
        // checked: only the packet-capture option starts off
        {"选择框EX21", C::Checked, 0}, {"选择框EX2", C::Checked, 1}, {"选择框EX4", C::Checked, 1},
        {"选择框EX5", C::Checked, 1},
        // indicators at 1 of 0..1000, the bar at 0 of 0..100; the knob 24 x 24
        {"滑块条EX1", S::Position, 1}, {"滑块条EX2", S::Position, 1}, {"滑块条EX3", S::Position, 1},
        {"滑块条EX3", S::Minimum, 0}, {"滑块条EX3", S::Maximum, 1000}, {"滑块条EX1", S::KnobSize, 24},
        {"进度条EX1", P::Position, 0}, {"进度条EX1", P::Minimum, 0}, {"进度条EX1", P::Maximum, 100},
        // labels: alignment 1 (left, middle) or 4 (centred); the welcome line never wraps
        {"标签EX4", L::Alignment, 1}, {"标签EX1", L::Alignment, 1}, {"标签EX2", L::Alignment, 1},
        {"标签EX5", L::Alignment, 4}, {"标签EX7", L::Alignment, 4}, {"标签EX5", L::Wrapping, 0},
        {"标签EX7", L::Wrapping, 1},
        // the path box is one line, the log several with a vertical scroll bar
        {"编辑框EX1", E::MultiLine, 0}, {"编辑框EX2", E::MultiLine, 1}, {"编辑框EX2", E::VerticalScrollBar, 1},
    };
    for (const NumberOf& n : numbers) {
        INFO(n.name << " setting " << n.setting);
        if (const SettingValue* setting = SettingOf(d, n.name, n.setting)) CHECK(setting->number == n.value);
    }
}

TEST_CASE("fonts and colours follow the window's text styles and looks")
{
    WindowDefinition d = Builtin();
    struct FontOf {
        const char* name;
        int setting;
        int size;
        int style;
    };
    // Font styles are bit flags: bold, or bold with italic. A style of 0 is the plain style of the
    // two edit boxes.
    const int B = kFontBold, BI = kFontBold | kFontItalic;
    const int L = LabelExProperty::Font, E = EditboxExProperty::Font, C = ChoiceboxExProperty::Font,
              Bu = ButtonExProperty::Font, S = SuperbuttonExProperty::Font;
    const FontOf fonts[] = {
        {"标签EX4", L, 14, B}, {"标签EX5", L, 26, BI}, {"标签EX7", L, 19, B}, {"标签EX1", L, 12, B},
        {"标签EX6", L, 12, B}, {"标签EX3", L, 12, B}, {"标签EX2", L, 14, B}, {"编辑框EX1", E, 12, 0},
        {"编辑框EX2", E, 12, 0}, {"选择框EX21", C, 13, B}, {"选择框EX2", C, 13, B}, {"选择框EX4", C, 13, B},
        {"选择框EX5", C, 13, B}, {"按钮_下一步", Bu, 13, B}, {"按钮_上一步", Bu, 13, B}, {"按钮_下一步1", Bu, 13, B},
        {"按钮_安装", Bu, 16, B}, {"超级按钮_功能2", S, 26, B}, {"超级按钮_功能1", S, 18, B},
    };
    for (const FontOf& f : fonts) {
        INFO(f.name);
        const SettingValue* setting = SettingOf(d, f.name, f.setting);
        if (!setting) continue;
        const FontSpec& spec = setting->font;
        CHECK(spec.face == "微软雅黑");
        CHECK(spec.size == f.size);
        CHECK(spec.style == f.style);
        // Only the welcome label has a halo, so every other row expects none.
        CHECK(spec.halo == (std::string(f.name) == "标签EX5"));
    }
    if (const SettingValue* welcome = SettingOf(d, "标签EX5", L))
        CHECK(welcome->font.haloColour.Packed() == 0xB9606060u);  // RGB 96, 96, 96 at 185

    struct ColourOf {
        const char* name;
        int setting;
        uint32_t argb;
    };
    // Packed colours hold alpha in the top byte, followed by red, green and blue, as the row
    // comments show: 0x990080FE is alpha 153 over 0, 128, 254.
    const ColourOf colours[] = {
        {"标签EX4", LabelExProperty::TextColour, 0xFEFFFFFFu},
        {"按钮_安装", ButtonExProperty::TextColour, 0xFEFFFFFFu},
        {"选择框EX5", ChoiceboxExProperty::TextColour, 0xFEFFFFFFu},
        {"编辑框EX1", EditboxExProperty::TextColour, 0xFEFFFFFFu},
        {"超级按钮_功能2", SuperbuttonExProperty::TextColour, 0xFEFFFFFFu},
        {"滑块条EX2", SliderbarExProperty::TrackColour, 0x33000000u},  // track: black at 51
        {"滑块条EX2", SliderbarExProperty::FillColour, 0x990080FEu},   // fill: 0, 128, 254 at 153
        {"进度条EX1", ProgressbarExProperty::TrackColour, 0x80000000u},  // track: black at 128
        {"编辑框EX1", EditboxExProperty::BoxColour, 0x33000000u},        // boxes: black at 51
        {"编辑框EX2", EditboxExProperty::BoxColour, 0x33000000u},
        {"图片框EX3", PictureExProperty::FillColour, 0xFF000000u},
    };
    for (const ColourOf& c : colours) {
        INFO(c.name << " setting " << c.setting);
        if (const SettingValue* setting = SettingOf(d, c.name, c.setting)) CHECK(setting->colour.Packed() == c.argb);
    }
}

TEST_CASE("exactly the eight event bindings")
{
    WindowDefinition d = Builtin();
    // A set of (owner, event, handler) triples, so order does not matter. The window's own
    // bindings sit under its name, next to those of the controls.
    std::set<std::tuple<std::string, int, std::string>> bindings;
    for (const EventBinding& e : d.window.events) bindings.insert({d.window.name, e.event, e.handler});
    for (const ControlRecord& r : d.controls)
        for (const EventBinding& e : r.events) bindings.insert({r.name, e.event, e.handler});
    std::set<std::tuple<std::string, int, std::string>> expected = {
        {"窗口", 0, "OnWindowCreated"},      {"按钮_安装", 0, "OnInstallClicked"},
        {"按钮_安装3", 0, "OnBrowseClicked"}, {"按钮_下一步", 0, "OnNextClicked"},
        {"ZIP压缩1", 1, "OnArchiveProgress"}, {"按钮_下一步1", 0, "OnFinishClicked"},
        {"超级按钮_功能2", 0, "OnMinimizeClicked"}, {"超级按钮_功能1", 0, "OnCloseClicked"},
    };
    // Set equality fails on any binding that is added, dropped, renamed, or moved to another
    // control or event number.
    CHECK(bindings == expected);
}

TEST_CASE("quoted texts take escapes and walk code page 936 characters")
{
    // 0xD5 0x5C is one character whose second byte is a backslash; it must not escape the closing quote.
    std::string text = "QUELLORIN WINDOW DEFINITION 1\n"
                       "window W 0 0 10 10\n"
                       "control L LabelEx W 0 0 5 5\n"
                       "  8 text \"a\\\\b\\\"c\\r\\n\\t\\x41\xD5\x5C\"\n"
                       "  11 font \"X\" 9 italic halo 1 2 3 4\n"
                       "end 1\r\n";
    WindowDefinition d;
    std::string why;
    REQUIRE_MESSAGE(Parse(text, d, &why), why);
    // The definition's quoted value is a\\b\"c\r\n\t\x41 followed by the two raw bytes. Each
    // escape becomes its one character and \x41 becomes A. The bytes 0xD5 0x5C stay as they are,
    // and the quote after them still closes the text.
    CHECK(d.controls[0].Setting(LabelExProperty::Text)->text == "a\\b\"c\r\n\tA\xD5\x5C");
    // Setting lines are numbered: the value under 8 is read back as LabelExProperty::Text, and the
    // one under 11 as LabelExProperty::Font.
    const FontSpec& font = d.controls[0].Setting(LabelExProperty::Font)->font;
    CHECK(font.style == kFontItalic);
    CHECK(font.halo);
    // The halo's four numbers 1 2 3 4 pack as 0x04010203: the fourth lands in the alpha byte and
    // the first three in red, green and blue.
    CHECK(font.haloColour.Packed() == 0x04010203u);
    // Settings not given keep the class's defaults.
    CHECK(d.controls[0].Setting(LabelExProperty::Visible)->number == 1);
    CHECK(d.controls[0].Setting(LabelExProperty::TextColour)->colour.Packed() == 0xFEFFFFFFu);
}

TEST_CASE("a control of every class is visible by default, through its own class's visibility property")
{
    // Only the header and the window line; one control per class is appended below.
    std::string text = "QUELLORIN WINDOW DEFINITION 1\n"
                       "window W 0 0 10 10\n";
    struct Case {
        const char* className;
        int visible;  // the class's own visibility property; 0: the class has none (never shown)
    };
    const Case cases[] = {
        {"WindowEx", WindowExProperty::Visible},       {"ShapeframeEx", ShapeframeExProperty::Visible},
        {"LabelEx", LabelExProperty::Visible},         {"ButtonEx", ButtonExProperty::Visible},
        {"SuperbuttonEx", SuperbuttonExProperty::Visible}, {"ChoiceboxEx", ChoiceboxExProperty::Visible},
        {"SliderbarEx", SliderbarExProperty::Visible}, {"ProgressbarEx", ProgressbarExProperty::Visible},
        {"EditboxEx", EditboxExProperty::Visible},     {"PictureEx", PictureExProperty::Visible},
        {"Zip", 0},
    };
    // Each class gets one control named C plus the class name, all children of W, so the names are
    // unique and Get can find each one.
    for (const Case& c : cases) text += std::string("control C") + c.className + " " + c.className + " W 0 0 5 5\n";
    // The end line must give the control count, here the 11 cases.
    text += "end " + std::to_string(sizeof cases / sizeof cases[0]) + "\n";
    WindowDefinition d;
    std::string why;
    REQUIRE_MESSAGE(Parse(text, d, &why), why);
    for (const Case& c : cases) {
        INFO(c.className);
        const ClassSchema* schema = FindClassSchema(c.className);
        REQUIRE(schema != nullptr);
        // The schema's visibility property must be the one the table names. Zip's is 0, so its
        // control is only checked to exist.
        CHECK(schema->visibleSetting == c.visible);
        const ControlRecord* record = Get(d, (std::string("C") + c.className).c_str());
        if (!record || c.visible == 0) continue;
        const SettingValue* visible = record->Setting(c.visible);
        CHECK_MESSAGE(visible != nullptr, "no visibility setting");
        if (visible) CHECK(visible->number == 1);
    }
}

TEST_CASE("a damaged definition is refused, by the parser and by the kit")
{
    // The damages start from the embedded text so that they follow its exact bytes.
    const std::string good = BuiltinText();
    struct Damage {
        const char* what;
        std::string text;
        bool wellFormed = false;  // text the parser takes, which only the kit refuses
    };
    // Every damage edits the built-in text through Replaced, so a row whose target string has
    // disappeared fails rather than testing the good definition. "end 34" is the control-count
    // line, and the three edits of "窗口 48 8 296 32" damage one control's placement numbers. The
    // two bool rows require settings in rising number order and bools of 0 or 1.
    const Damage damages[] = {
        {"empty", ""},
        {"truncated in the middle", good.substr(0, good.size() / 2)},
        {"no end line", Replaced(good, "end 34", "")},
        {"wrong count", Replaced(good, "end 34", "end 33")},
        {"count not a number", Replaced(good, "end 34", "end 3x4")},
        {"bad magic", Replaced(good, "QUELLORIN WINDOW DEFINITION 1", "QUELLORIN WINDOW DEFINITON 1")},
        {"other version", Replaced(good, "QUELLORIN WINDOW DEFINITION 1", "QUELLORIN WINDOW DEFINITION 2")},
        {"unknown class", Replaced(good, "zuo5 PictureEx", "zuo5 PictureExtra")},
        {"bad number", Replaced(good, "窗口 48 8 296 32", "窗口 48 8 29x6 32")},
        {"number too large", Replaced(good, "窗口 48 8 296 32", "窗口 48 8 99999999999 32")},
        {"negative size", Replaced(good, "窗口 48 8 296 32", "窗口 48 8 -296 32")},
        {"missing field", Replaced(good, "窗口 48 8 296 32", "窗口 48 8 296")},
        {"parent that does not exist", Replaced(good, "SliderbarEx 外形框EX1", "SliderbarEx 外形框EX9")},
        {"parent that is not a frame", Replaced(good, "SliderbarEx 外形框EX1", "SliderbarEx 按钮_安装")},
        {"duplicate name", Replaced(good, "control 图片框EX2 ", "control 图片框EX4 ")},
        {"name of the window reused", Replaced(good, "control 图片框EX2 ", "control 窗口 ")},
        {"unknown setting", Replaced(good, "  18 int 1", "  19 int 1")},
        {"setting of the wrong type", Replaced(good, "  18 int 1", "  18 text \"1\"")},
        {"bool out of range", Replaced(good, "  9 bool 1\n  10 bool 0\n  13 bool 1", "  9 bool 2")},
        {"settings out of order", Replaced(good, "  9 bool 1\n  10 bool 0", "  10 bool 0\n  9 bool 1")},
        {"colour out of range", Replaced(good, "colour 0 0 0 51", "colour 0 0 0 256")},
        {"unknown font style", Replaced(good, "26 bold-italic", "26 heavy")},
        {"unterminated text", Replaced(good, "\"安装盒子\"", "\"安装盒子")},
        {"unknown escape", Replaced(good, "\"安装盒子\"", "\"安装\\q盒子\"")},
        {"event the class lacks", Replaced(good, "event 1 OnArchiveProgress", "event 0 OnArchiveProgress")},
        {"unknown material", Replaced(good, "\"半透明选择框\"", "\"不存在的材料\""), true},
        {"a byte block given as text", Replaced(good, "  10 bool 0\n  13 bool 1", "  10 bool 0\n  11 block")},
        {"text after the end", good + "control X LabelEx 窗口 0 0 1 1\n"},
        {"unknown line", Replaced(good, "  event 0 OnWindowCreated", "  on 0 OnWindowCreated")},
    };
    for (const Damage& damage : damages) {
        INFO(damage.what);
        WindowDefinition d;
        // The parser and the kit both see every text. Only the unknown material gets past the
        // parser, and the kit must refuse them all.
        bool parsed = Parse(damage.text, d);
        // Block hands the text to the kit in the same payload type that WindowDefinitionBlock
        // gives.
        bool loaded = KitLoadDefinition(Block(damage.text).Payload(), kNoHandlers);
        CHECK(parsed == damage.wellFormed);
        CHECK_FALSE(loaded);
    }
    // The same bytes undamaged load, and a block whose header is wrong does not.
    CHECK(KitLoadDefinition(Block(good).Payload(), kNoHandlers));
    CHECK(KitLoadDefinition(WindowDefinitionBlock(), kNoHandlers));
    // The second argument of Block gives a header the kit must refuse, even though the text inside
    // is the good one.
    CHECK_FALSE(KitLoadDefinition(Block(good, 2).Payload(), kNoHandlers));
}
