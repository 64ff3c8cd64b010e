#include "settings/IniDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/AsciiCase.h"
#include "core/Text.h"
#include "settings/FoldedNames.h"
#include "settings/Utf16Text.h"

namespace quorvelle {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsEol(char c) {
    return c == '\r' || c == '\n';
}

bool EqualIgnoreCase(std::string_view a, std::string_view b) {
    return EqualsIgnoringAsciiCase(a, b);
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// One pair of matching quotes around a trimmed value, as the private-profile
// functions drop them; 0 when there is none.
char OuterQuote(std::string_view trimmed) {
    if (trimmed.size() >= 2 && IsQuote(trimmed.front()) && trimmed.back() == trimmed.front()) return trimmed.front();
    return 0;
}

// A value as the reading rules see it before the length cut: up to a NUL,
// without outer blanks and without one pair of quotes.
std::string_view Unquoted(std::string_view raw) {
    if (auto nul = raw.find('\0'); nul != std::string_view::npos) raw = raw.substr(0, nul);
    raw = Trim(raw);
    if (OuterQuote(raw)) raw = raw.substr(1, raw.size() - 2);
    return raw;
}

// The length cut; in UTF-8 text it never splits a character.
std::string_view CutValue(std::string_view value, bool utf8) {
    return utf8 ? CutUtf8(value, kIniMaxValue) : value.substr(0, std::min(value.size(), kIniMaxValue));
}

// A UTF-16 file without its byte-order mark, as some editors save one: it
// starts with a section, a comment or a key, each an ASCII unit, its NUL
// second (LE) or first (BE).
bool StartsAsUtf16WithoutBom(std::string_view bytes, bool bigEndian) {
    if (bytes.size() < 2 || bytes[bigEndian ? 0 : 1] != '\0') return false;
    const char c = bytes[bigEndian ? 1 : 0];
    return c == '[' || c == ';' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Names that a line can hold so that it reads back as that name.
bool IsSectionName(std::string_view name) {
    return Trim(name) == name && name.find_first_of("\r\n") == std::string_view::npos;
}

bool IsKeyName(std::string_view name) {
    return Trim(name) == name && name.find_first_of("\r\n=") == std::string_view::npos &&
           (name.empty() || (name.front() != ';' && name.front() != '['));
}

// Names in file order, each once, the first spelling kept.
std::vector<std::string> FirstOfEach(const std::vector<std::string_view>& names) {
    std::vector<std::string> out;
    FoldedNames kept(names.size());
    const auto nameAt = [&out](std::size_t i) { return std::string_view(out[i]); };
    for (const std::string_view name : names) {
        if (kept.Insert(name, out.size(), nameAt)) out.emplace_back(name);
    }
    return out;
}

// One allocation for text made of pieces.
std::string Join(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view piece : pieces) out.append(piece);
    return out;
}

// A value as a line holds it: as given, or trimmed between quotes.
std::string ValueText(std::string_view value, char quote) {
    if (!quote) return std::string(value);
    const std::string_view mark(&quote, 1);
    return Join({mark, Trim(value), mark});
}

struct Line {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t EolLength = 0;
    std::size_t Next() const { return End + EolLength; }
};

// The first CR or LF at or after `from`, or the text's end. Eight bytes at a
// time: a file of many short lines costs little more than its bytes.
std::size_t FindEol(std::string_view text, std::size_t from) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if (hasZeroByte(word ^ (kOnes * '\r')) || hasZeroByte(word ^ (kOnes * '\n'))) break;
    }
    while (i < text.size() && !IsEol(text[i])) ++i;
    return i;
}

// CR, LF and CR LF each end a line.
Line LineAt(std::string_view text, std::size_t begin) {
    Line line{begin, FindEol(text, begin), 0};
    if (line.End < text.size()) {
        line.EolLength = (text[line.End] == '\r' && line.End + 1 < text.size() && text[line.End + 1] == '\n') ? 2 : 1;
    }
    return line;
}

char FirstFolded(std::string_view name) {
    return name.empty() ? '\0' : AsciiLower(name.front());
}

// The number of "[" that start a line from `from` on: at most as many
// sections follow, so that the table is sized once.
// The first "[" at or after `from`, or the text's end. A file of many small
// sections has one every few bytes: those are found without a call.
std::size_t FindBracket(std::string_view text, std::size_t from) {
    constexpr std::size_t kNear = 16;
    const std::size_t near = std::min(text.size(), from + kNear);
    for (std::size_t i = from; i < near; ++i) {
        if (text[i] == '[') return i;
    }
    if (near == text.size()) return near;
    const void* hit = std::memchr(text.data() + near, '[', text.size() - near);
    return hit == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

// The number of bytes `c` in `text`, eight at a time.
std::size_t CountByte(std::string_view text, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
        // The high bit of each byte that was `c`, and of no other; their sum
        // as the top byte of the product.
        const std::uint64_t found = ~(((x & kLows) + kLows) | x | kLows);
        count += static_cast<std::size_t>(((found >> 7) * kOnes) >> 56);
    }
    for (; i < text.size(); ++i) count += text[i] == c ? 1 : 0;
    return count;
}

// Where a key line's name ends and its "=" is, by the one rule for a key
// line: its first character that is no blank is no ";" (a comment) and no
// "[", and an "=" follows on the line; its name is the trimmed text before
// that "=". {first, name end, "="}; nullopt for no key line.
struct KeyAt {
    std::size_t First = 0;
    std::size_t NameEnd = 0;
    std::size_t Equals = 0;
};
inline std::optional<KeyAt> KeyOfLine(std::string_view text, const Line& line) {
    std::size_t first = line.Begin;
    while (first < line.End && IsBlank(text[first])) ++first;
    if (first == line.End || text[first] == ';' || text[first] == '[') return std::nullopt;
    const void* eq = std::memchr(text.data() + first, '=', line.End - first);
    if (eq == nullptr) return std::nullopt;
    const auto equals = static_cast<std::size_t>(static_cast<const char*>(eq) - text.data());
    std::size_t nameEnd = equals;
    while (nameEnd > first && IsBlank(text[nameEnd - 1])) --nameEnd;
    return KeyAt{first, nameEnd, equals};
}

}  // namespace

IniDocument::IniDocument(std::string newline) : newline_(std::move(newline)) {}

IniDocument IniDocument::Parse(std::string bytes, std::string newline) {
    IniDocument doc(std::move(newline));
    const std::string_view head = std::string_view(bytes).substr(0, kUtf16LeBom.size());
    const bool leBom = head == kUtf16LeBom;
    const bool beBom = head == kUtf16BeBom;
    const bool big = beBom || (!leBom && StartsAsUtf16WithoutBom(bytes, true));
    if (leBom || big || StartsAsUtf16WithoutBom(bytes, false)) {
        doc.encoding_ = big ? IniEncoding::Utf16Be : IniEncoding::Utf16Le;
        doc.utf16Bom_ = leBom || beBom;
        const std::string_view units = std::string_view(bytes).substr(doc.utf16Bom_ ? kUtf16LeBom.size() : 0);
        doc.text_ = Utf16ToWtf8(units, big);
        if (units.size() % 2 != 0) doc.oddByte_.assign(1, units.back());
    } else {
        doc.text_ = std::move(bytes);
        if (std::string_view(doc.text_).substr(0, kUtf8Bom.size()) == kUtf8Bom) doc.textStart_ = kUtf8Bom.size();
    }
    doc.Index();
    return doc;
}

std::string IniDocument::Serialize() const {
    if (encoding_ == IniEncoding::Bytes) return text_;
    const bool big = encoding_ == IniEncoding::Utf16Be;
    const std::string_view bom = !utf16Bom_ ? std::string_view() : big ? kUtf16BeBom : kUtf16LeBom;
    return std::string(bom) + Wtf8ToUtf16(text_, big) + oddByte_;
}

bool IniDocument::HoldsOnlyAscii() const {
    return encoding_ == IniEncoding::Bytes && IsAscii(text_);
}

bool IniDocument::ConvertToUtf16() {
    if (!HoldsOnlyAscii()) return IsUtf16();
    // ASCII is the same text in both: every position stays where it was.
    encoding_ = IniEncoding::Utf16Le;
    utf16Bom_ = true;
    return true;
}

// Only the section lines are found here, by their "[": a file of many keys
// costs little more than its reading. A section's key lines are indexed in
// the one pass that first reads the section.
void IniDocument::Index() {
    sections_.clear();
    keyLines_.clear();
    ForgetLookUps();
    const std::string_view text = text_;
    // Most files have a handful of sections; one with many is counted once
    // rather than grown and moved again and again.
    constexpr std::size_t kFewSections = 64;
    std::size_t pos = textStart_;
    while (pos < text.size()) {
        const std::size_t bracket = FindBracket(text, pos);
        if (bracket == text.size()) break;
        std::size_t begin = bracket;
        while (begin > textStart_ && IsBlank(text[begin - 1])) --begin;
        if (begin > textStart_ && !IsEol(text[begin - 1])) {
            pos = bracket + 1;  // not the first thing on its line
            continue;
        }
        // One look at each byte of the line: its end, and its last "]"
        // (blanks after it aside, the trimmed line's last one too).
        std::size_t end = bracket + 1;
        std::size_t close = 0;
        for (; end < text.size() && !IsEol(text[end]); ++end) {
            if (text[end] == ']') close = end;
        }
        std::size_t next = end;
        if (end < text.size()) next += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        // A name is held as 32-bit offsets: a header line of 4 GiB is none.
        if (close != 0 && end - begin <= UINT32_MAX) {
            const std::string_view name = Trim(text.substr(bracket + 1, close - bracket - 1));
            // An empty name may be a view of nothing at all: it is held at the header.
            const std::size_t nameBegin =
                name.empty() ? 0 : static_cast<std::size_t>(name.data() - text.data()) - begin;
            if (sections_.size() == kFewSections) {
                sections_.reserve(kFewSections +
                                  std::min(CountByte(text.substr(bracket), '['), (text.size() - bracket) / 3 + 1));
            }
            sections_.push_back({begin, next, static_cast<std::uint32_t>(nameBegin),
                                 static_cast<std::uint32_t>(name.size()), 0, false, FirstFolded(name)});
        }
        pos = next;
    }
}

void IniDocument::ForgetLookUps() {
    for (LookedUp& l : looked_) l.Used = false;
}

std::string_view IniDocument::NameOf(const Section& section) const {
    return std::string_view(text_).substr(section.Header + section.NameBegin, section.NameSize);
}

// The key lines of a section, by KeyOfLine's rule. Lines are found eight
// bytes at a time and each index entry is eight bytes: a long section costs
// little more than reading its bytes.
const std::vector<IniDocument::KeyLine>& IniDocument::KeyLines(std::size_t index) const {
    const Section& section = sections_[index];
    if (section.Keys == 0) {
        keyLines_.emplace_back();
        section.Keys = static_cast<std::uint32_t>(keyLines_.size());
    }
    // Held only until the next section is first read, which may move it.
    std::vector<KeyLine>& keys = keyLines_[section.Keys - 1];
    if (section.Indexed) return keys;
    keys.clear();
    const std::string_view text = text_;
    // Offsets within a section are 32-bit: a section of 4 GiB or more is
    // read up to there.
    const std::size_t end = std::min(BodyEnd(index), section.Body + std::size_t{UINT32_MAX});
    for (std::size_t pos = section.Body; pos < end;) {
        const Line line = LineAt(text, pos);
        pos = line.Next();
        if (const auto key = KeyOfLine(text, line)) {
            keys.push_back({static_cast<std::uint32_t>(key->First - section.Body),
                            static_cast<std::uint32_t>(key->NameEnd - key->First)});
        }
    }
    section.Indexed = true;
    return keys;
}

std::string_view IniDocument::NameOf(std::size_t section, const KeyLine& key) const {
    return std::string_view(text_).substr(sections_[section].Body + key.NameBegin, key.NameSize);
}

// The whole line of an indexed key.
IniDocument::KeyText IniDocument::TextOf(std::size_t section, const KeyLine& key) const {
    const std::string_view text = text_;
    const std::size_t name = sections_[section].Body + key.NameBegin;
    KeyText found;
    found.Begin = name;
    while (found.Begin > sections_[section].Body && !IsEol(text[found.Begin - 1])) --found.Begin;
    const Line line = LineAt(text, name);
    found.End = line.End;
    found.EolLength = line.EolLength;
    found.EqualsEnd = name + key.NameSize;
    while (text[found.EqualsEnd] != '=') ++found.EqualsEnd;
    ++found.EqualsEnd;
    found.ValueBegin = found.EqualsEnd;
    while (found.ValueBegin < found.End && IsBlank(text[found.ValueBegin])) ++found.ValueBegin;
    return found;
}

std::size_t IniDocument::BodyEnd(std::size_t index) const {
    return index + 1 < sections_.size() ? sections_[index + 1].Header : text_.size();
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name, std::size_t* index) const {
    // The start asks for a few names many times over: each is looked for
    // through the sections once.
    std::size_t found = kNoSection;
    const auto cached = std::find_if(looked_.begin(), looked_.end(),
                                     [name](const LookedUp& l) { return l.Used && EqualIgnoreCase(l.Name, name); });
    if (cached != looked_.end()) {
        found = cached->Index;
    } else {
        const char first = FirstFolded(name);
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            // Size and first letter first: most names differ there, and the
            // text need not be read.
            const Section& candidate = sections_[i];
            if (candidate.NameSize == name.size() && candidate.First == first &&
                EqualIgnoreCase(NameOf(candidate), name)) {
                found = i;
                break;
            }
        }
        looked_[nextLooked_] = {std::string(name), found, true};
        nextLooked_ = (nextLooked_ + 1) % looked_.size();
    }
    if (found == kNoSection) return nullptr;
    if (index) *index = found;
    return &sections_[found];
}

// The first key line of that name: names no line has (blanks around them,
// "=", a line end, a leading ";" or "[") match none.
std::optional<IniDocument::KeyText> IniDocument::FindKey(std::size_t section, std::string_view key) const {
    for (const KeyLine& line : KeyLines(section)) {
        if (line.NameSize == key.size() && EqualIgnoreCase(NameOf(section, line), key)) return TextOf(section, line);
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    std::size_t index = 0;
    if (!FindSection(section, &index)) return std::nullopt;
    const auto line = FindKey(index, key);
    if (!line) return std::nullopt;
    const std::string_view raw = std::string_view(text_).substr(line->ValueBegin, line->End - line->ValueBegin);
    return std::string(CutValue(Unquoted(raw), IsUtf16()));
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    if (auto value = Get(section, key)) return *std::move(value);
    return Cut(def);
}

std::string IniDocument::Cut(std::string_view value) const {
    return std::string(CutValue(value, IsUtf16()));
}

std::string_view IniDocument::Eol() const {
    // New lines copy the file's own first line end.
    const Line first = LineAt(text_, 0);
    if (first.EolLength == 2) return "\r\n";
    if (first.EolLength == 1) return text_[first.End] == '\r' ? "\r" : "\n";
    return newline_;
}

// Changes the text inside one section; the sections after it move (their
// key lines are held from their own start), and its own key lines are
// indexed again when next read.
void IniDocument::Splice(std::size_t section, std::size_t at, std::size_t removed, std::string_view inserted) {
    text_.replace(at, removed, inserted);
    sections_[section].Indexed = false;
    const auto delta = static_cast<std::ptrdiff_t>(inserted.size()) - static_cast<std::ptrdiff_t>(removed);
    const auto move = [delta](std::size_t& offset) {
        offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + delta);
    };
    for (std::size_t i = section + 1; i < sections_.size(); ++i) {
        move(sections_[i].Header);
        move(sections_[i].Body);
    }
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsSectionName(section) || !IsKeyName(key)) return false;
    if (IsUtf16() && (!IsUtf8(section) || !IsUtf8(key))) return false;
    // A value is one line: what follows a line end or NUL would otherwise
    // turn into lines of its own, or be lost on the next read.
    value = value.substr(0, std::min(value.find_first_of(std::string_view("\r\n\0", 3)), value.size()));
    std::string checked;
    if (IsUtf16()) {
        checked = ValidUtf8(value);
        value = checked;
    }
    const std::string_view trimmed = Trim(value);
    // A value that would lose quotes of its own on reading gets a pair more.
    const char quote = OuterQuote(trimmed) ? '"' : 0;
    const std::string_view eol = Eol();

    std::size_t index = 0;
    if (!FindSection(section, &index)) {
        const std::string_view before = text_.size() > textStart_ && !IsEol(text_.back()) ? eol : std::string_view();
        const std::size_t header = text_.size() + before.size();
        const std::size_t body = header + section.size() + 2 + eol.size();
        text_ += Join({before, "[", section, "]", eol, key, "=", ValueText(value, quote), eol});
        sections_.push_back(
            {header, body, 1, static_cast<std::uint32_t>(section.size()), 0, false, FirstFolded(section)});
        ForgetLookUps();  // one may have found it missing
        return true;
    }

    if (const auto line = FindKey(index, key)) {
        const std::string_view raw = std::string_view(text_).substr(line->ValueBegin, line->End - line->ValueBegin);
        if (Unquoted(raw) == trimmed) return true;  // reads the same: the line stays as it is
        // The file's own quotes stay; else the file's "key = value" spacing
        // does, unless the new value brings blanks of its own.
        const char own = OuterQuote(Trim(raw.substr(0, std::min(raw.find('\0'), raw.size()))));
        const std::size_t from =
            own || quote || (!value.empty() && !IsBlank(value.front())) ? line->ValueBegin : line->EqualsEnd;
        Splice(index, from, line->End - from, ValueText(value, own ? own : quote));
        return true;
    }

    // After the section's last line that holds anything, so that blank lines
    // that separate it from the next section stay where they are.
    Line anchor = LineAt(text_, sections_[index].Header);
    const std::size_t end = BodyEnd(index);
    for (std::size_t pos = sections_[index].Body; pos < end;) {
        const Line line = LineAt(text_, pos);
        pos = line.Next();
        if (!Trim(std::string_view(text_).substr(line.Begin, line.End - line.Begin)).empty()) anchor = line;
    }
    const std::string_view before = anchor.EolLength == 0 ? eol : std::string_view();
    // A CR before an LF would make one line end of the two, and the line
    // after ours would be lost into it.
    const std::size_t at = anchor.Next();
    const std::string_view after = eol == "\r" && at < text_.size() && text_[at] == '\n' ? "\r\n" : eol;
    Splice(index, at, 0, Join({before, key, "=", ValueText(value, quote), after}));
    return true;
}

bool IniDocument::Remove(std::string_view section, std::string_view key) {
    std::size_t index = 0;
    if (!FindSection(section, &index)) return false;
    std::vector<KeyText> lines;
    for (const KeyLine& line : KeyLines(index)) {
        if (EqualIgnoreCase(NameOf(index, line), key)) lines.push_back(TextOf(index, line));
    }
    // From the last, so that the positions of the others still hold.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        Splice(index, it->Begin, it->End + it->EolLength - it->Begin, {});
    }
    return !lines.empty();
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
    std::size_t index = 0;
    if (!FindSection(section, &index)) return {};
    std::vector<std::string_view> names;
    for (const KeyLine& line : KeyLines(index)) names.push_back(NameOf(index, line));
    return FirstOfEach(names);
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    FoldedNames kept(KeyLinesAtMost(section));
    const auto nameAt = [&out](std::size_t i) { return std::string_view(out[i].first); };
    VisitKeyLines(section, [&](std::string_view name, std::string_view value) {
        if (kept.Insert(name, out.size(), nameAt)) out.emplace_back(name, value);
    });
    return out;
}

std::size_t IniDocument::KeyLinesAtMost(std::string_view section) const {
    std::size_t index = 0;
    if (!FindSection(section, &index)) return 0;
    // Every key line has its "=".
    const std::size_t body = sections_[index].Body;
    return CountByte(std::string_view(text_).substr(body, BodyEnd(index) - body), '=');
}

IniDocument::KeyLineWalk IniDocument::WalkKeyLines(std::string_view section) const {
    std::size_t index = 0;
    if (!FindSection(section, &index)) return {};
    const std::size_t body = sections_[index].Body;
    // As far as the index reads a section.
    return {body, std::min(BodyEnd(index), body + std::size_t{UINT32_MAX}), {}, {}};
}

bool IniDocument::NextKeyLine(KeyLineWalk& walk) const {
    const std::string_view text = text_;
    while (walk.Pos < walk.End) {
        const Line line = LineAt(text, walk.Pos);
        walk.Pos = line.Next();
        const auto key = KeyOfLine(text, line);
        if (!key) continue;
        std::size_t value = key->Equals + 1;
        while (value < line.End && IsBlank(text[value])) ++value;
        walk.Key = text.substr(key->First, key->NameEnd - key->First);
        walk.Value = CutValue(Unquoted(text.substr(value, line.End - value)), IsUtf16());
        return true;
    }
    return false;
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string_view> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_) names.emplace_back(NameOf(s));
    return FirstOfEach(names);
}

}  // namespace quorvelle
