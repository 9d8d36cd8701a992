/*
 * Parses a line-based text definition of one window and its controls into a WindowDefinition. Run
 * splits the bytes into lines, checks the fixed first line, skips blank and # lines, and passes
 * every other line through Tokenise to Line, which dispatches to Head, SettingLine or EventLine.
 * Head opens a record filled with class defaults and makes it current_; the setting and event
 * lines that follow modify that record, and an end line carrying the control count closes the
 * definition. ParseWindowDefinition fills a scratch definition and moves it to the caller only on
 * success.
 */
#include "platform/kit/window_definition.h"

#include <cstring>
#include <set>

namespace {

using S = SettingType;

// quoted separates a quoted text from a bare word, so "12" in quotes is refused where a number is
// expected.
struct Token {
    Text value;
    bool quoted = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives 0..15 for a hex digit and -1 for anything else.
int HexDigit(char h)
{
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return -1;
}

// One escape of a quoted text, its backslash at i: \\ \" \r \n \t \xHH. Moves i past it.
bool ReadEscape(const Text& line, size_t& i, Text& value, std::string& why)
{
    // Each pair holds the character after the backslash and the character it stands for.
    static const char kSimple[][2] = {{'\\', '\\'}, {'"', '"'}, {'r', '\r'}, {'n', '\n'}, {'t', '\t'}};
    // ReadQuoted calls this only when a character follows the backslash.
    const char escape = line[i + 1];
    i += 2;
    for (const auto& simple : kSimple) {
        if (escape == simple[0]) {
            value += simple[1];
            return true;
        }
    }
    if (escape != 'x') {
        why = "unknown escape";
        return false;
    }
    const size_t n = line.size();
    int high = i < n ? HexDigit(line[i]) : -1;
    int low = i + 1 < n ? HexDigit(line[i + 1]) : -1;
    if (high < 0 || low < 0) {
        why = "bad \\x escape";
        return false;
    }
    // For example, \x4A gives 4 * 16 + 10 = 74.
    value += static_cast<char>(high * 16 + low);
    i += 2;
    return true;
}

// A quoted text from its opening quote at i to its closing quote, walking code page 936 characters so that a
// trail byte is never taken for a quote or a backslash. Moves i past the closing quote.
bool ReadQuoted(const Text& line, size_t& i, Token& token, std::string& why)
{
    token.quoted = true;
    const size_t n = line.size();
    for (++i;;) {
        // A backslash as the last byte cannot start an escape, so it also counts as unterminated
        // text.
        if (i >= n || (line[i] == '\\' && i + 1 >= n)) {
            why = "unterminated text";
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // Multi-byte characters are copied whole; a lead byte with no trail byte left in the line
        // fails.
        const size_t length = CharacterLengthAt(line, i);
        if (IsGbkLeadByte(c) && length < 2) {
            why = "broken character in text";
            return false;
        }
        if (c == '"') break;
        if (c == '\\') {
            if (!ReadEscape(line, i, token.value, why)) return false;
            continue;
        }
        // Raw control bytes other than tab are refused; they must be written as escapes.
        if (c < 0x20 && c != '\t') {
            why = "control character in text";
            return false;
        }
        token.value.append(line, i, length);
        i += length;
    }
    ++i;  // the closing quote
    // A closing quote must be followed by a blank or by the end of the line, so "a"b is an error
    // rather than two tokens.
    if (i < n && !IsBlank(line[i])) {
        why = "text not followed by a blank";
        return false;
    }
    return true;
}

// A bare word from i to the next blank or the end of the line.
bool ReadBare(const Text& line, size_t& i, Token& token, std::string& why)
{
    // A quote or a control byte fails the word. Multi-byte characters are taken whole, so only
    // lead bytes are checked against these.
    while (i < line.size() && !IsBlank(line[i])) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '"' || c < 0x20) {
            why = "stray character";
            return false;
        }
        const size_t length = CharacterLengthAt(line, i);
        token.value.append(line, i, length);
        i += length;
    }
    return true;
}

// Splits one line into tokens: quoted texts and bare words, separated by blanks.
bool Tokenise(const Text& line, std::vector<Token>& tokens, std::string& why)
{
    // Leading, trailing and repeated blanks produce no tokens, so an all-blank line gives an empty
    // vector.
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        Token token;
        const bool read = line[i] == '"' ? ReadQuoted(line, i, token, why) : ReadBare(line, i, token, why);
        if (!read) return false;
        tokens.push_back(std::move(token));
    }
    return true;
}

// Accepts a bare decimal with an optional leading minus; plus signs and quoted tokens are refused.
// At most 10 digits keeps the int64 sum from overflowing before the int32 check, so -2147483648
// passes and 2147483648 fails. value is written only on success.
bool ParseInt(const Token& token, int32_t& value)
{
    if (token.quoted || token.value.empty()) return false;
    const Text& s = token.value;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i >= s.size() || s.size() - i > 10) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ParseIntIn(const Token& token, int32_t low, int32_t high, int32_t& value)
{
    return ParseInt(token, value) && value >= low && value <= high;
}

// Reads four tokens starting at at, as red, green, blue and opacity, each 0..255; e.g. 255 0 0
// 255.
bool ParseColourAt(const std::vector<Token>& t, size_t at, Colour& colour)
{
    if (at + 4 > t.size()) return false;
    int32_t v[4];
    for (int k = 0; k < 4; ++k)
        if (!ParseIntIn(t[at + k], 0, 255, v[k])) return false;
    colour.red = uint8_t(v[0]);
    colour.green = uint8_t(v[1]);
    colour.blue = uint8_t(v[2]);
    colour.opacity = uint8_t(v[3]);
    return true;
}

bool IsName(const Token& token)
{
    return !token.quoted && !token.value.empty();
}

// The word that must come before a value of each type in a definition line.
const char* TypeWord(SettingType type)
{
    switch (type) {
    case S::Integer: return "int";
    case S::Boolean: return "bool";
    case S::Text: return "text";
    case S::Colour: return "colour";
    case S::Font: return "font";
    case S::Picture: return "picture";
    case S::Block: return "block";
    }
    return "";
}

// Reads "TYPE VALUE..." from tokens[at..] as a value of the given type; the tokens must end there.
bool ParseValue(const std::vector<Token>& t, size_t at, SettingType type, SettingValue& value, std::string& why)
{
    // The value is reset first, so fields that do not belong to the type stay at their defaults.
    value = SettingValue();
    value.type = type;
    if (at >= t.size() || t[at].quoted || t[at].value != TypeWord(type)) {
        why = std::string("expected a value of type ") + TypeWord(type);
        return false;
    }
    ++at;
    // rest counts the tokens after the type word, and each type needs an exact count: one for int,
    // bool, text and picture, four for colour, three or eight for font.
    size_t rest = t.size() - at;
    switch (type) {
    case S::Integer:
        if (rest != 1 || !ParseInt(t[at], value.number)) break;
        return true;
    case S::Boolean:
        if (rest != 1 || !ParseIntIn(t[at], 0, 1, value.number)) break;
        return true;
    case S::Text:
    case S::Picture:
        if (rest != 1 || !t[at].quoted) break;
        value.text = t[at].value;
        return true;
    case S::Colour:
        if (rest != 4 || !ParseColourAt(t, at, value.colour)) break;
        return true;
    case S::Font: {
        // A font is a quoted non-empty face, a size of 1..500 and a style word, optionally
        // followed by "halo" and four colour numbers; e.g. font "Face" 12 bold halo 0 0 0 255.
        if (rest != 3 && rest != 8) break;
        if (!t[at].quoted || t[at].value.empty()) break;
        value.font.face = t[at].value;
        int32_t size = 0;
        if (!ParseIntIn(t[at + 1], 1, 500, size)) break;
        value.font.size = size;
        const Text& style = t[at + 2].value;
        if (t[at + 2].quoted) break;
        if (style == "regular") value.font.style = 0;
        else if (style == "bold") value.font.style = kFontBold;
        else if (style == "italic") value.font.style = kFontItalic;
        else if (style == "bold-italic") value.font.style = kFontBold | kFontItalic;
        else break;
        if (rest == 8) {
            if (t[at + 3].quoted || t[at + 3].value != "halo") break;
            if (!ParseColourAt(t, at + 4, value.font.haloColour)) break;
            value.font.halo = true;
        }
        return true;
    }
    case S::Block:
        why = "a byte block cannot be given in the definition";
        return false;
    }
    // Every break above ends here, with a message that names the type.
    why = std::string("bad ") + TypeWord(type) + " value";
    return false;
}

// Builds a setting's starting value from the schema's defaultValue text, written in the same TYPE
// VALUE form as a definition line. ParseValue resets the value first, so the fixed font face
// survives only when the schema gives no default text. Parse failures are not reported.
SettingValue DefaultValue(const SettingSchema& setting)
{
    SettingValue value;
    value.type = setting.type;
    if (setting.type == S::Font) value.font.face = "微软雅黑";
    if (setting.defaultValue && *setting.defaultValue) {
        std::vector<Token> tokens;
        std::string why;
        Tokenise(setting.defaultValue, tokens, why);
        ParseValue(tokens, 0, setting.type, value, why);
    }
    return value;
}

// Gives one value per schema setting, in schema order; Setting(number) indexes this vector through
// OwnSettingIndex.
void FillDefaults(ControlRecord& record)
{
    record.settings.clear();
    for (const SettingSchema& s : SchemaOf(record.kind).settings) record.settings.push_back(DefaultValue(s));
}

// The first line must be exactly these words, a space and kVersion.
const char kMagic[] = "QUELLORIN WINDOW DEFINITION";
const int kVersion = 1;

// current_ is the record that the following setting and event lines belong to. lastSetting_ and
// lastEvent_ enforce strictly ascending numbers within a record and are reset by Head. names_
// refuses a name used twice across the window and its controls, and ended_ refuses content after
// the end line.
class Parser {
public:
    Parser(WindowDefinition& out) : out_(out) {}

    bool Run(const unsigned char* bytes, size_t size, std::string& why, int& lineNumber);

private:
    bool Line(const std::vector<Token>& t, std::string& why);
    bool Head(const std::vector<Token>& t, std::string& why);
    bool SettingLine(const std::vector<Token>& t, std::string& why);
    bool EventLine(const std::vector<Token>& t, std::string& why);

    WindowDefinition& out_;
    ControlRecord* current_ = nullptr;
    bool sawWindow_ = false;
    bool ended_ = false;
    int lastSetting_ = -1;
    int lastEvent_ = -1;
    std::set<Text> names_;
};

// Lines are split on \n with one trailing \r dropped. lineNumber counts every line, skipped ones
// included, so the number it reports back on failure is the physical line.
bool Parser::Run(const unsigned char* bytes, size_t size, std::string& why, int& lineNumber)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    size_t pos = 0;
    lineNumber = 0;
    std::vector<Token> tokens;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        Text line(text + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A NUL anywhere fails the whole parse.
        if (line.find('\0') != Text::npos) {
            why = "NUL byte";
            return false;
        }
        if (lineNumber == 1) {
            // The first line: the magic words and the version, nothing else.
            std::string expected = std::string(kMagic) + " " + std::to_string(kVersion);
            // Two checks give two errors: a different prefix means the input is no definition at
            // all, while the right prefix with anything else after it, such as another version or
            // trailing blanks, is an unsupported version.
            if (line.compare(0, std::strlen(kMagic), kMagic) != 0) {
                why = "not a window definition";
                return false;
            }
            if (line != expected) {
                why = "unsupported version line";
                return false;
            }
            continue;
        }
        size_t first = line.find_first_not_of(" \t");
        // Empty lines, all-blank lines and lines whose first non-blank is # are skipped, even
        // after the end line.
        if (first == Text::npos || line[first] == '#') continue;
        if (ended_) {
            why = "text after the end line";
            return false;
        }
        if (!Tokenise(line, tokens, why)) return false;
        if (!Line(tokens, why)) return false;
    }
    // Only an input of size 0 leaves the loop without reading a line.
    if (lineNumber == 0) {
        why = "empty definition";
        return false;
    }
    if (!ended_) {
        why = "no end line";
        return false;
    }
    return true;
}

// t is never empty here, because Run skips blank lines. Dispatch goes by the first bare token, and
// a leading integer marks a setting line.
bool Parser::Line(const std::vector<Token>& t, std::string& why)
{
    const Token& first = t[0];
    if (first.quoted) {
        why = "a line cannot begin with a text";
        return false;
    }
    if (first.value == "window" || first.value == "control") return Head(t, why);
    if (first.value == "event") return EventLine(t, why);
    if (first.value == "end") {
        int32_t count = 0;
        if (t.size() != 2 || !ParseInt(t[1], count)) {
            why = "bad end line";
            return false;
        }
        if (!sawWindow_) {
            why = "no window record";
            return false;
        }
        // The count must equal the number of controls read; e.g. a window with three controls ends
        // with "end 3".
        if (count < 0 || static_cast<size_t>(count) != out_.controls.size()) {
            why = "end count differs from the number of controls";
            return false;
        }
        ended_ = true;
        current_ = nullptr;
        return true;
    }
    int32_t number = 0;
    if (ParseInt(first, number)) return SettingLine(t, why);
    why = "unknown line";
    return false;
}

// The head is "window NAME LEFT TOP WIDTH HEIGHT" (6 tokens) or "control NAME CLASS PARENT LEFT
// TOP WIDTH HEIGHT" (8 tokens).
bool Parser::Head(const std::vector<Token>& t, std::string& why)
{
    bool isWindow = t[0].value == "window";
    size_t expected = isWindow ? 6 : 8;
    if (t.size() != expected) {
        why = "bad record head";
        return false;
    }
    // Exactly one window record is allowed, and it must come first: a window after a window fails,
    // and so does a control before any window.
    if (isWindow == sawWindow_) {
        why = isWindow ? "a second window record" : "a control before the window record";
        return false;
    }
    if (!IsName(t[1])) {
        why = "bad name";
        return false;
    }
    ControlRecord record;
    record.name = t[1].value;
    size_t geometry = 2;
    if (isWindow) {
        record.kind = ControlClass::Window;
    } else {
        const ClassSchema* schema = IsName(t[2]) ? FindClassSchema(t[2].value) : nullptr;
        if (!schema || schema->kind == ControlClass::Window) {
            why = "unknown class";
            return false;
        }
        record.kind = schema->kind;
        if (!IsName(t[3])) {
            why = "bad parent";
            return false;
        }
        record.parent = t[3].value;
        // The parent must already be defined and must be the window or a container class, so
        // parents always come before their children.
        const ControlRecord* parent = out_.Find(record.parent);
        if (!parent || !SchemaOf(parent->kind).container) {
            why = "parent is neither the window nor a frame defined above";
            return false;
        }
        geometry = 4;
    }
    int32_t* fields[4] = {&record.left, &record.top, &record.width, &record.height};
    for (int k = 0; k < 4; ++k) {
        // Left and top must lie in -100000..100000, width and height in 0..100000.
        int32_t low = k < 2 ? -100000 : 0;
        if (!ParseIntIn(t[geometry + k], low, 100000, *fields[k])) {
            why = "bad place or size";
            return false;
        }
    }
    // The name is checked only after all other fields are valid.
    if (!names_.insert(record.name).second) {
        why = "name used twice";
        return false;
    }
    // Defaults are filled first so that the record's own setting lines overwrite them.
    FillDefaults(record);
    if (isWindow) {
        out_.window = std::move(record);
        current_ = &out_.window;
        sawWindow_ = true;
    } else {
        out_.controls.push_back(std::move(record));
        current_ = &out_.controls.back();
    }
    lastSetting_ = -1;
    lastEvent_ = -1;
    return true;
}

// Tag, Disabled and MousePointer go to record fields; any other number must be a setting of the
// record's class and replaces its default. A record's settings come before its events and in
// strictly ascending number, so 3 then 7 passes, while 7 then 3, or 3 twice, fails.
bool Parser::SettingLine(const std::vector<Token>& t, std::string& why)
{
    if (!current_) {
        why = "setting outside a record";
        return false;
    }
    if (lastEvent_ >= 0) {
        why = "setting after an event";
        return false;
    }
    int32_t number = 0;
    // This parse cannot fail, because Line calls SettingLine only after the same parse has
    // succeeded.
    ParseInt(t[0], number);
    if (number <= lastSetting_) {
        why = "settings out of order";
        return false;
    }
    lastSetting_ = number;
    SettingValue value;
    switch (number) {
    case CommonProperty::Tag:
        if (!ParseValue(t, 1, S::Text, value, why)) return false;
        current_->tag = value.text;
        return true;
    case CommonProperty::Disabled:
        if (!ParseValue(t, 1, S::Boolean, value, why)) return false;
        current_->disabled = value.number != 0;
        return true;
    case CommonProperty::MousePointer:
        if (!ParseValue(t, 1, S::Integer, value, why)) return false;
        current_->mousePointer = value.number;
        return true;
    default:
        break;
    }
    const SettingSchema* schema = FindSettingSchema(SchemaOf(current_->kind), number);
    if (!schema) {
        why = "no such setting in this class";
        return false;
    }
    if (!ParseValue(t, 1, schema->type, value, why)) return false;
    *current_->Setting(number) = value;
    return true;
}

// The line is "event NUMBER HANDLER". The number must be one of the class's events and must ascend
// within the record, and the handler must be a bare name.
bool Parser::EventLine(const std::vector<Token>& t, std::string& why)
{
    if (!current_) {
        why = "event outside a record";
        return false;
    }
    int32_t event = 0;
    if (t.size() != 3 || !ParseInt(t[1], event) || !IsName(t[2])) {
        why = "bad event line";
        return false;
    }
    const std::vector<int>& events = SchemaOf(current_->kind).events;
    bool known = false;
    for (int e : events) known = known || e == event;
    if (!known) {
        why = "the class has no such event";
        return false;
    }
    if (event <= lastEvent_) {
        why = "events out of order";
        return false;
    }
    lastEvent_ = event;
    current_->events.push_back({event, t[2].value});
    return true;
}

}  // namespace

// Returns null for numbers below FirstOwn, which are the common properties, and for numbers past
// the settings filled in for the class.
const SettingValue* ControlRecord::Setting(int number) const
{
    if (number < CommonProperty::FirstOwn || OwnSettingIndex(number) >= settings.size()) return nullptr;
    return &settings[OwnSettingIndex(number)];
}

SettingValue* ControlRecord::Setting(int number)
{
    if (number < CommonProperty::FirstOwn || OwnSettingIndex(number) >= settings.size()) return nullptr;
    return &settings[OwnSettingIndex(number)];
}

// The window matches only once it has a name, and controls are searched in definition order, so
// the first match wins.
const ControlRecord* WindowDefinition::Find(const Text& name) const
{
    if (!window.name.empty() && window.name == name) return &window;
    for (const ControlRecord& control : controls)
        if (control.name == name) return &control;
    return nullptr;
}

// out is replaced only on success, and error may be null; every failure message starts with the
// line number that Run reached.
bool ParseWindowDefinition(const unsigned char* bytes, size_t size, WindowDefinition& out, std::string* error)
{
    WindowDefinition definition;
    std::string why;
    int line = 0;
    Parser parser(definition);
    if (!bytes || !parser.Run(bytes, size, why, line)) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return false;
    }
    out = std::move(definition);
    return true;
}
