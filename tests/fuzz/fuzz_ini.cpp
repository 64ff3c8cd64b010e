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
// gives what is left out, to be compared apart. Lines are views into the
// units: no copy a line.
using Units = std::u32string;
using UnitsView = std::u32string_view;

using quorvelle::IniEncoding;

std::size_t Head(const std::string& bytes, IniEncoding encoding) {
    // A UTF-16 file may have no mark.
    if (encoding == IniEncoding::Utf16Le) return bytes.substr(0, 2) == "\xFF\xFE" ? 2 : 0;
    if (encoding == IniEncoding::Utf16Be) return bytes.substr(0, 2) == "\xFE\xFF" ? 2 : 0;
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// UTF-16 without its mark: a section, comment or key first, an ASCII unit,
// its NUL second (LE) or first (BE).
IniEncoding EncodingOf(const std::string& bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") return IniEncoding::Utf16Le;
    if (bytes.substr(0, 2) == "\xFE\xFF") return IniEncoding::Utf16Be;
    const auto asciiFirst = [](char c) {
        return c == '[' || c == ';' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    if (bytes.size() >= 2 && bytes[0] == '\0' && asciiFirst(bytes[1])) return IniEncoding::Utf16Be;
    if (bytes.size() >= 2 && bytes[1] == '\0' && asciiFirst(bytes[0])) return IniEncoding::Utf16Le;
    return IniEncoding::Bytes;
}

Units ToUnits(const std::string& bytes, IniEncoding encoding) {
    Units units;
    units.reserve(bytes.size());
    if (encoding == IniEncoding::Bytes) {
        for (std::size_t i = Head(bytes, encoding); i < bytes.size(); ++i) {
            units.push_back(static_cast<char32_t>(static_cast<unsigned char>(bytes[i])));
        }
        return units;
    }
    const std::size_t low = encoding == IniEncoding::Utf16Be ? 1 : 0;
    for (std::size_t i = Head(bytes, encoding); i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char32_t>(static_cast<unsigned char>(bytes[i + low]) |
                                              (static_cast<unsigned char>(bytes[i + 1 - low]) << 8)));
    }
    return units;
}

std::string Edges(const std::string& bytes, IniEncoding encoding) {
    std::string edges = bytes.substr(0, Head(bytes, encoding));
    if (encoding != IniEncoding::Bytes && bytes.size() % 2) edges += bytes.back();
    return edges;
}

struct Line {
    UnitsView Text;
    UnitsView Eol;
    bool operator==(const Line& other) const { return Text == other.Text && Eol == other.Eol; }
};

// CR, LF and CR LF end lines. The lines see into `units`, which outlives them.
std::vector<Line> Lines(const Units& units) {
    std::vector<Line> lines;
    const UnitsView all = units;
    for (std::size_t i = 0; i < all.size();) {
        const std::size_t begin = i;
        while (i < all.size() && all[i] != U'\r' && all[i] != U'\n') ++i;
        const std::size_t end = i;
        if (i < all.size() && all[i++] == U'\r' && i < all.size() && all[i] == U'\n') ++i;
        lines.push_back({all.substr(begin, end - begin), all.substr(end, i - end)});
    }
    return lines;
}

bool IsBlank(char32_t u) {
    return u == ' ' || u == '\t';
}

// The trimmed text before a line's first "=", as ASCII text, or nullopt
// when the line holds no "=" or has a first byte that makes no key line.
std::optional<std::string> KeyOf(UnitsView text) {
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

std::size_t EqualsEnd(UnitsView text) {
    std::size_t eq = 0;
    while (text[eq] != '=') ++eq;
    return eq + 1;
}

bool IsSectionLineOf(UnitsView text, std::string_view section) {
    std::string s;
    for (const char32_t u : text) s += static_cast<char>(u < 0x80 ? Lower(static_cast<char>(u)) : 0x7F);
    return s == "[" + LowerAscii(section) + "]";
}

// Every value of the document, by section and key, ASCII case folded and
// sorted. The document lists each section and key once as folded, so each
// name is there once; one array, not a node a value.
using Values = std::vector<std::pair<std::pair<std::string, std::string>, std::string>>;

Values AllValues(const IniDocument& doc) {
    Values values;
    for (const std::string& section : doc.Sections()) {
        const std::string folded = LowerAscii(section);
        for (auto& [key, value] : doc.Entries(section)) values.push_back({{folded, LowerAscii(key)}, std::move(value)});
    }
    std::sort(values.begin(), values.end());
    Check(std::adjacent_find(values.begin(), values.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }) == values.end());
    return values;
}

// The keys listed read as Get reads them, each once: the one-pass read and
// the look-up agree. Each look-up walks the section, so a long one has an
// even spread of 64 of its keys looked up (its first and last among them),
// not all: a section of a thousand keys would cost a million steps.
void CheckListedKeysRead(const IniDocument& doc) {
    for (const std::string& section : doc.Sections()) {
        const auto entries = doc.Entries(section);
        const auto keys = doc.Keys(section);
        Check(entries.size() == keys.size());
        const std::size_t stride = std::max<std::size_t>(1, keys.size() / 64);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            Check(entries[i].first == keys[i]);
            if (i % stride == 0 || i + 1 == keys.size()) Check(doc.Get(section, keys[i]) == entries[i].second);
        }
    }
}

// The two sets of values are the same but for that key's, compared in one
// walk without copies.
bool SameBut(const Values& a, const Values& b, std::string_view section, std::string_view key) {
    const std::pair<std::string, std::string> skip{LowerAscii(section), LowerAscii(key)};
    auto i = a.begin();
    auto j = b.begin();
    while (true) {
        if (i != a.end() && i->first == skip) ++i;
        if (j != b.end() && j->first == skip) ++j;
        if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
        if (*i != *j) return false;
        ++i;
        ++j;
    }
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
        const UnitsView rest = UnitsView(after).substr(std::min(at, after.size()));
        if (rest.substr(0, line.Text.size()) == line.Text &&
            rest.substr(line.Text.size(), line.Eol.size()) == line.Eol) {
            at += line.Text.size() + line.Eol.size();
        } else {
            Check(KeyOf(line.Text) == LowerAscii(key));
        }
    }
    Check(at == after.size());
}

// `bytes` and `values` are the document's own (Serialize(), AllValues(doc)).
void CheckSameAsItsBytes(const std::string& bytes, const Values& values) {
    const IniDocument again = IniDocument::Parse(bytes);
    Check(again.Serialize() == bytes);
    Check(AllValues(again) == values);
}

// The settings read and written back, as a run of the form does with edits
// that show what they are given.
void CheckSettingsRun(const IniDocument& original, const Values& before, const std::string& newValue) {
    // One source for every run, as the program keeps one: it names the keys
    // for its look-ups once.
    static quorvelle::test::AsciiKeyNames names;
    quorvelle::Utf8FileCodec codec;
    IniDocument doc = original;
    const quorvelle::SettingsRead read = quorvelle::ReadSettings(doc, quorvelle::Settings{}, names, codec);
    quorvelle::Settings now = read.Values;
    now.Language.reset();  // none chosen
    quorvelle::WriteSettings(doc, names, codec, read, now);
    const Values written = AllValues(doc);
    CheckSameAsItsBytes(doc.Serialize(), written);
    // Nothing changed: the next run reads the same, and every section but
    // the two of the values reads as before, the lock's list included.
    const quorvelle::Settings again = quorvelle::ReadSettings(doc, quorvelle::Settings{}, names, codec).Values;
    Check(again == read.Values);
    const auto others = [](const Values& values) {
        Values out;
        for (const auto& entry : values) {
            if (entry.first.first != "hotkey" && entry.first.first != "option") out.push_back(entry);
        }
        return out;
    };
    const Values othersBefore = others(before);
    Check(others(written) == othersBefore);
    // A changed inset reads back as typed (one line, trimmed, cut).
    now.TitleHeight = newValue;
    quorvelle::WriteSettings(doc, names, codec, read, now);
    Check(doc.Get("Option", "TitleHeight") == ReadsBackAs(newValue, doc.IsUtf16()));
    Check(others(AllValues(doc)) == othersBefore);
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
    Check(doc.Encoding() == EncodingOf(bytes));
    Values values = AllValues(doc);
    CheckSameAsItsBytes(bytes, values);
    const Values read = values;
    // The settings run starts from the document as read, copied, not parsed again.
    const std::optional<IniDocument> original = (flags & 8) ? std::optional<IniDocument>(doc) : std::nullopt;
    CheckListedKeysRead(doc);
    // A UTF-16 file takes UTF-8, any of it: what is no UTF-8 would read back
    // as U+FFFD.
    if (doc.IsUtf16()) {
        for (Change& change : changes) change.Value = quorvelle::ValidUtf8(change.Value);
    }

    // The bytes and values before each change are those after the last,
    // worked out once.
    std::string current = bytes;
    for (const Change& change : changes) {
        const std::string before = std::move(current);
        const Values valuesBefore = std::move(values);
        if (change.Remove) {
            doc.Remove(change.Section, change.Key);
            Check(!doc.Get(change.Section, change.Key));
        } else {
            Check(doc.Set(change.Section, change.Key, change.Value));
            Check(doc.Get(change.Section, change.Key) == ReadsBackAs(change.Value, doc.IsUtf16()));
        }
        const std::string after = doc.Serialize();
        const IniEncoding units16 = doc.Encoding();
        Check(Edges(after, units16) == Edges(before, units16));
        const Units unitsBefore = ToUnits(before, units16);
        const Units unitsAfter = ToUnits(after, units16);
        const auto linesBefore = Lines(unitsBefore);
        if (change.Remove) {
            CheckRemoveLines(linesBefore, unitsAfter, change.Key);
        } else {
            CheckSetLines(linesBefore, Lines(unitsAfter), change.Section, change.Key);
        }
        values = AllValues(doc);
        Check(SameBut(values, valuesBefore, change.Section, change.Key));
        CheckSameAsItsBytes(after, values);
        // A value that reads the same changes no byte.
        if (const auto value = doc.Get(change.Section, change.Key);
            value && value->size() + 4 < quorvelle::kIniMaxValue) {
            doc.Set(change.Section, change.Key, *value);
            Check(doc.Serialize() == after);
        }
        current = after;
    }

    CheckListedKeysRead(doc);

    if (flags & 8) CheckSettingsRun(*original, read, changes.empty() ? std::string("21") : changes[0].Value);
    return 0;
}
