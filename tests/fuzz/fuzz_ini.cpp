// The settings document over the whole read -> change -> write path, on any
// bytes, as an 8-bit file and as a UTF-16 LE one:
//   - bytes parsed and written back unchanged are the same bytes;
//   - after each change, the lines of the file are the old lines but for the
//     changed key's value (its key, "=" and line end kept), the lines added
//     for a missing key or section, or the removed key's lines; the value
//     reads back as written; every other key of every section reads as before;
//   - what the document says is what its bytes say when read again;
//   - setting a value that reads the same changes no byte;
//   - through the settings themselves: a run that changes nothing leaves
//     every other section as it was, and changed insets read back.
// The line checks split the bytes into lines here, apart from the document.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "settings/Utf16Text.h"
#include "tests/support/AsciiKeyNames.h"

namespace {

using quorvelle::IniDocument;

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr std::string_view kSections[] = {"Option", "hotkey", "AutoLock", "S"};
constexpr std::string_view kKeys[] = {"TitleHeight", "showkey", "game.exe", "k"};

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

// The text as units: bytes after a UTF-8 byte-order mark, or the 16-bit
// units of a UTF-16 file after its own (a last odd byte left out). Edges()
// gives what is left out, to be compared apart.
using Units = std::vector<std::uint32_t>;

std::size_t Head(const std::string& bytes, bool utf16) {
    if (utf16) return bytes.substr(0, 2) == "\xFF\xFE" ? 2 : 0;  // a UTF-16 file may have no mark
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// UTF-16 without its mark: a section, comment or key first, an ASCII unit.
bool StartsAsUtf16(const std::string& bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") return true;
    if (bytes.size() < 2 || bytes[1] != '\0') return false;
    const char c = bytes[0];
    return c == '[' || c == ';' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

Units ToUnits(const std::string& bytes, bool utf16) {
    Units units;
    if (!utf16) {
        for (std::size_t i = Head(bytes, false); i < bytes.size(); ++i) {
            units.push_back(static_cast<unsigned char>(bytes[i]));
        }
        return units;
    }
    for (std::size_t i = Head(bytes, true); i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return units;
}

std::string Edges(const std::string& bytes, bool utf16) {
    std::string edges = bytes.substr(0, Head(bytes, utf16));
    if (utf16 && bytes.size() % 2) edges += bytes.back();
    return edges;
}

struct Line {
    Units Text;
    Units Eol;
    bool operator==(const Line& other) const { return Text == other.Text && Eol == other.Eol; }
};

// CR, LF and CR LF end lines.
std::vector<Line> Lines(const Units& units) {
    std::vector<Line> lines;
    for (std::size_t i = 0; i < units.size();) {
        Line line;
        while (i < units.size() && units[i] != '\r' && units[i] != '\n') line.Text.push_back(units[i++]);
        if (i < units.size()) {
            line.Eol.push_back(units[i]);
            if (units[i++] == '\r' && i < units.size() && units[i] == '\n') line.Eol.push_back(units[i++]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool IsBlank(std::uint32_t u) {
    return u == ' ' || u == '\t';
}

// The trimmed text before a line's first "=", as ASCII text, or nullopt
// when the line holds no "=" or has a first byte that makes no key line.
std::optional<std::string> KeyOf(const Units& text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    if (first == text.size() || text[first] == ';' || text[first] == '[') return std::nullopt;
    std::size_t eq = first;
    while (eq < text.size() && text[eq] != '=') ++eq;
    if (eq == text.size()) return std::nullopt;
    std::size_t end = eq;
    while (end > first && IsBlank(text[end - 1])) --end;
    std::string name;
    for (std::size_t i = first; i < end; ++i)
        name += static_cast<char>(text[i] < 0x80 ? Lower(static_cast<char>(text[i])) : 0x7F);
    return name;
}

std::size_t EqualsEnd(const Units& text) {
    std::size_t eq = 0;
    while (text[eq] != '=') ++eq;
    return eq + 1;
}

bool IsSectionLineOf(const Units& text, std::string_view section) {
    std::string s;
    for (const std::uint32_t u : text) s += static_cast<char>(u < 0x80 ? Lower(static_cast<char>(u)) : 0x7F);
    return s == "[" + LowerAscii(section) + "]";
}

// Every value of the document, by section and key, ASCII case folded.
using Values = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

Values AllValues(const IniDocument& doc) {
    Values values;
    for (const std::string& section : doc.Sections()) {
        for (const std::string& key : doc.Keys(section)) {
            const auto value = doc.Get(section, key);
            Check(value.has_value());  // a key that is listed can be read
            values[{LowerAscii(section), LowerAscii(key)}] = value;
        }
    }
    return values;
}

Values Without(Values values, std::string_view section, std::string_view key) {
    values.erase({LowerAscii(section), LowerAscii(key)});
    return values;
}

// What a written value reads back as: in a UTF-16 file the length cut never
// splits a character.
std::string ReadsBackAs(std::string_view value, bool utf16) {
    value = value.substr(0, std::min(value.find_first_of(std::string_view("\r\n\0", 3)), value.size()));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (utf16) return std::string(quorvelle::CutUtf8(value, quorvelle::kIniMaxValue));
    return std::string(value.substr(0, std::min(value.size(), quorvelle::kIniMaxValue)));
}

// The file's lines before and after Set(section, key, ...): one value
// changed in place, or lines added for the key (and its section).
void CheckSetLines(const std::vector<Line>& before, const std::vector<Line>& after, std::string_view section,
                   std::string_view key) {
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    if (head == before.size() && head == after.size()) return;  // nothing changed
    const std::size_t removed = before.size() - head - tail;
    const std::size_t added = after.size() - head - tail;
    if (removed == 1 && added == 1) {
        // The value of the key's line: its key, "=" and line end kept.
        const Line& was = before[head];
        const Line& now = after[head];
        Check(KeyOf(was.Text) == LowerAscii(key) && was.Eol == now.Eol);
        const std::size_t keep = EqualsEnd(was.Text);
        Check(now.Text.size() >= keep && std::equal(was.Text.begin(), was.Text.begin() + keep, now.Text.begin()));
        return;
    }
    // Added lines, after a last line that may have got its line end.
    std::size_t at = head;
    if (removed == 1) {
        Check(before[head].Eol.empty() && before[head].Text == after[head].Text && !after[head].Eol.empty());
        ++at;
    } else {
        Check(removed == 0);
    }
    const std::size_t end = after.size() - tail;
    Check(end - at == 1 || end - at == 2);
    if (end - at == 2) Check(IsSectionLineOf(after[at].Text, section) && tail == 0);
    Check(KeyOf(after[end - 1].Text) == LowerAscii(key));
    for (std::size_t i = at; i < end; ++i) Check(!after[i].Eol.empty());
}

// The file before and after Remove(section, key): the old bytes less the
// whole lines of that key. (A CR left before an LF joins them into one line
// end: an empty line after a removed one may go, its bytes stay.)
void CheckRemoveLines(const std::vector<Line>& before, const Units& after, std::string_view key) {
    std::size_t at = 0;
    for (const Line& line : before) {
        Units bytes = line.Text;
        bytes.insert(bytes.end(), line.Eol.begin(), line.Eol.end());
        if (at + bytes.size() <= after.size() && std::equal(bytes.begin(), bytes.end(), after.begin() + at)) {
            at += bytes.size();
        } else {
            Check(KeyOf(line.Text) == LowerAscii(key));
        }
    }
    Check(at == after.size());
}

void CheckSameAsItsBytes(const IniDocument& doc) {
    const IniDocument again = IniDocument::Parse(doc.Serialize());
    Check(again.Serialize() == doc.Serialize());
    Check(AllValues(again) == AllValues(doc));
}

// The four settings read into plain controls and written back.
class Controls : public quorvelle::SettingsControls {
public:
    quorvelle::HotKeyCode Show = quorvelle::kDefaultShowKey;
    quorvelle::HotKeyCode Lock = quorvelle::kDefaultLockKey;
    std::string TitleHeight = "20";
    std::string BorderWidth = "3";
    quorvelle::HotKeyCode ShowKey() override { return Show; }
    void SetShowKey(quorvelle::HotKeyCode code) override { Show = code; }
    quorvelle::HotKeyCode LockKey() override { return Lock; }
    void SetLockKey(quorvelle::HotKeyCode code) override { Lock = code; }
    std::string TitleHeightText() override { return TitleHeight; }
    void SetTitleHeightText(const std::string& text) override { TitleHeight = text; }
    std::string BorderWidthText() override { return BorderWidth; }
    void SetBorderWidthText(const std::string& text) override { BorderWidth = text; }
};

void CheckSettingsRun(const std::string& bytes, const std::string& newValue) {
    quorvelle::test::AsciiKeyNames names;
    quorvelle::Utf8FileCodec codec;
    IniDocument doc = IniDocument::Parse(bytes);
    const Values before = AllValues(doc);
    Controls controls;
    const auto read = quorvelle::ReadSettings(doc, controls, names, codec);
    const Controls shown = controls;
    quorvelle::WriteSettings(doc, controls, names, codec, read);
    CheckSameAsItsBytes(doc);
    // Nothing changed: the next run reads the same, and every section but
    // the two of the settings reads as before.
    Controls again;
    quorvelle::ReadSettings(doc, again, names, codec);
    Check(again.Show == shown.Show && again.Lock == shown.Lock && again.TitleHeight == shown.TitleHeight &&
          again.BorderWidth == shown.BorderWidth);
    const auto others = [](const Values& values) {
        Values out;
        for (const auto& [name, value] : values) {
            if (name.first != "hotkey" && name.first != "option") out[name] = value;
        }
        return out;
    };
    Check(others(AllValues(doc)) == others(before));
    // A changed inset reads back as typed (one line, trimmed, cut).
    controls.TitleHeight = newValue;
    quorvelle::WriteSettings(doc, controls, names, codec, read);
    Check(doc.Get("Option", "TitleHeight") == ReadsBackAs(newValue, doc.IsUtf16()));
    Check(others(AllValues(doc)) == others(before));
}

}  // namespace

// Input: a flags byte (bit 0: a UTF-16 file; bits 1-2: one to four changes;
// bit 3: a run of the settings on the file too, the costly part),
// for each change a byte (bits 0-1: section, 2-3: key, 4: remove) and the
// value's bytes up to 0xFF, then the file's content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) return 0;
    const auto flags = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    const bool utf16 = flags & 1;
    struct Change {
        std::string_view Section, Key;
        bool Remove;
        std::string Value;
    };
    std::vector<Change> changes;
    for (int i = 0; i < 1 + ((flags >> 1) & 3) && !input.empty(); ++i) {
        const auto op = static_cast<unsigned char>(input[0]);
        input.remove_prefix(1);
        const std::size_t end = std::min(input.find('\xFF'), input.size());
        std::string value(input.substr(0, end));
        changes.push_back({kSections[op & 3], kKeys[(op >> 2) & 3], (op & 0x10) != 0, std::move(value)});
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    const std::string bytes = (utf16 ? std::string("\xFF\xFE") : std::string()) + std::string(input);

    // Read and written back unchanged: the same bytes.
    IniDocument doc = IniDocument::Parse(bytes);
    Check(doc.Serialize() == bytes);
    Check(doc.IsUtf16() == StartsAsUtf16(bytes));
    CheckSameAsItsBytes(doc);
    // A UTF-16 file takes UTF-8, any of it: what is no UTF-8 would read back
    // as U+FFFD.
    if (doc.IsUtf16()) {
        for (Change& change : changes) change.Value = quorvelle::ValidUtf8(change.Value);
    }

    for (const Change& change : changes) {
        const std::string before = doc.Serialize();
        const Values valuesBefore = AllValues(doc);
        if (change.Remove) {
            doc.Remove(change.Section, change.Key);
            Check(!doc.Get(change.Section, change.Key));
        } else {
            Check(doc.Set(change.Section, change.Key, change.Value));
            Check(doc.Get(change.Section, change.Key) == ReadsBackAs(change.Value, doc.IsUtf16()));
        }
        const std::string after = doc.Serialize();
        const bool units16 = doc.IsUtf16();
        Check(Edges(after, units16) == Edges(before, units16));
        const auto linesBefore = Lines(ToUnits(before, units16));
        if (change.Remove) {
            CheckRemoveLines(linesBefore, ToUnits(after, units16), change.Key);
        } else {
            CheckSetLines(linesBefore, Lines(ToUnits(after, units16)), change.Section, change.Key);
        }
        Check(Without(AllValues(doc), change.Section, change.Key) == Without(valuesBefore, change.Section, change.Key));
        CheckSameAsItsBytes(doc);
        // A value that reads the same changes no byte.
        if (const auto value = doc.Get(change.Section, change.Key);
            value && value->size() + 4 < quorvelle::kIniMaxValue) {
            doc.Set(change.Section, change.Key, *value);
            Check(doc.Serialize() == after);
        }
    }

    if (flags & 8) CheckSettingsRun(bytes, changes.empty() ? std::string("21") : changes[0].Value);
    return 0;
}
