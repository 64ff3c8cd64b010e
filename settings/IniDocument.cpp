#include "settings/IniDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace quorvelle {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsEol(char c) {
    return c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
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
    std::size_t n = std::min(value.size(), kIniMaxValue);
    if (utf8) {
        while (n > 0 && n < value.size() && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;
    }
    return value.substr(0, n);
}

// ---------------------------------------------------------------------------
// UTF-16 LE. Its units are held as UTF-8, with an unpaired surrogate as its
// own three bytes (as WTF-8 does), so that any sequence of units, valid or
// not, comes back as the same units.

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

// One character of UTF-8 at `i`: its code point and length, or length 0
// when the bytes there are no character. `surrogates` lets a surrogate's own
// three bytes through, as the text of a UTF-16 file holds them.
std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view s, std::size_t i, bool surrogates) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return {c, 1};
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return {0, 0};
    }
    if (i + length > s.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF) return {0, 0};
    if (!surrogates && cp >= 0xD800 && cp <= 0xDFFF) return {0, 0};
    return {cp, length};
}

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    const auto put = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, length] = DecodeUtf8(text, i, true);
        if (length == 0) cp = 0xFFFD, length = 1;  // the document never holds such bytes
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
        i += length;
    }
    return out;
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = DecodeUtf8(s, i, false).second;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Text to go into a UTF-16 file: what is no UTF-8 becomes U+FFFD, so that
// the file says what the document says.
std::string ValidUtf8(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = DecodeUtf8(s, i, false).second;
        if (length == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(s.substr(i, length));
            i += length;
        }
    }
    return out;
}

// Names that a line can hold so that it reads back as that name.
bool IsSectionName(std::string_view name) {
    return Trim(name) == name && name.find_first_of("\r\n") == std::string_view::npos;
}

bool IsKeyName(std::string_view name) {
    return Trim(name) == name && name.find_first_of("\r\n=") == std::string_view::npos &&
           (name.empty() || (name.front() != ';' && name.front() != '['));
}

// Names in file order, each once, the first spelling kept. Each name is
// compared with the distinct ones so far: sections hold tens of names, and
// a long run of one name costs one comparison a line.
std::vector<std::string> FirstOfEach(const std::vector<std::string_view>& names) {
    std::vector<std::string> out;
    for (const std::string_view name : names) {
        bool seen = false;
        for (auto it = out.rbegin(); it != out.rend() && !seen; ++it) seen = EqualIgnoreCase(*it, name);
        if (!seen) out.emplace_back(name);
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

}  // namespace

IniDocument::IniDocument(std::string newline) : newline_(std::move(newline)) {}

IniDocument IniDocument::Parse(std::string bytes, std::string newline) {
    IniDocument doc(std::move(newline));
    if (std::string_view(bytes).substr(0, kUtf16LeBom.size()) == kUtf16LeBom) {
        doc.encoding_ = IniEncoding::Utf16Le;
        const std::string_view units = std::string_view(bytes).substr(kUtf16LeBom.size());
        doc.text_ = Utf16LeToUtf8(units);
        if (units.size() % 2 != 0) doc.oddByte_.assign(1, units.back());
    } else {
        doc.text_ = std::move(bytes);
        if (std::string_view(doc.text_).substr(0, kUtf8Bom.size()) == kUtf8Bom) doc.textStart_ = kUtf8Bom.size();
    }
    doc.IndexSections();
    return doc;
}

std::string IniDocument::Serialize() const {
    if (encoding_ == IniEncoding::Bytes) return text_;
    return std::string(kUtf16LeBom) + Utf8ToUtf16Le(text_) + oddByte_;
}

// Only the section lines are found here, by their "[": a file of many keys
// costs little more than its reading. Keys are looked for in their section
// when asked.
void IniDocument::IndexSections() {
    sections_.clear();
    const std::string_view text = text_;
    std::size_t pos = textStart_;
    while (pos < text.size()) {
        const void* hit = std::memchr(text.data() + pos, '[', text.size() - pos);
        if (hit == nullptr) break;
        const auto bracket = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        std::size_t begin = bracket;
        while (begin > textStart_ && IsBlank(text[begin - 1])) --begin;
        if (begin > textStart_ && !IsEol(text[begin - 1])) {
            pos = bracket + 1;  // not the first thing on its line
            continue;
        }
        const Line line = LineAt(text, bracket);
        const std::string_view trimmed = Trim(text.substr(bracket, line.End - bracket));
        const std::size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            sections_.push_back({begin, line.Next(), std::string(Trim(trimmed.substr(1, close - 1)))});
        }
        pos = line.Next();
    }
}

std::size_t IniDocument::BodyEnd(std::size_t index) const {
    return index + 1 < sections_.size() ? sections_[index + 1].Header : text_.size();
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name, std::size_t* index) const {
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (EqualIgnoreCase(sections_[i].Name, name)) {
            if (index) *index = i;
            return &sections_[i];
        }
    }
    return nullptr;
}

// Calls visit(KeyLine) for each key line of the section, in order, until it
// returns false.
template <class Visit>
void IniDocument::ForEachKeyLine(std::size_t section, Visit&& visit) const {
    const std::string_view text = text_;
    const std::size_t end = BodyEnd(section);
    for (std::size_t pos = sections_[section].Body; pos < end;) {
        const Line line = LineAt(text, pos);
        pos = line.Next();
        std::size_t first = line.Begin;
        while (first < line.End && IsBlank(text[first])) ++first;
        if (first == line.End || text[first] == ';' || text[first] == '[') continue;
        const void* eq = std::memchr(text.data() + first, '=', line.End - first);
        if (eq == nullptr) continue;
        KeyLine key;
        key.Begin = line.Begin;
        key.End = line.End;
        key.EolLength = line.EolLength;
        key.EqualsEnd = static_cast<std::size_t>(static_cast<const char*>(eq) - text.data()) + 1;
        key.ValueBegin = key.EqualsEnd;
        while (key.ValueBegin < key.End && IsBlank(text[key.ValueBegin])) ++key.ValueBegin;
        key.Name = Trim(text.substr(first, key.EqualsEnd - 1 - first));
        if (!visit(key)) return;
    }
}

// The same answer as a walk over the key lines, cheaper: a line is only
// looked at closely when it starts with the name. Keys are looked for at
// start in sections that may be long.
std::optional<IniDocument::KeyLine> IniDocument::FindKey(std::size_t section, std::string_view key) const {
    // Names no key line has: the trimmed text before a line's first "=".
    if (Trim(key) != key || key.find_first_of("=\r\n") != std::string_view::npos ||
        (!key.empty() && (key.front() == ';' || key.front() == '['))) {
        return std::nullopt;
    }
    const std::string_view text = text_;
    const std::size_t end = BodyEnd(section);
    for (std::size_t pos = sections_[section].Body; pos < end;) {
        std::size_t first = pos;
        while (first < end && IsBlank(text[first])) ++first;
        if (end - first >= key.size() && EqualIgnoreCase(text.substr(first, key.size()), key)) {
            std::size_t equals = first + key.size();
            while (equals < end && IsBlank(text[equals])) ++equals;
            if (equals < end && text[equals] == '=') {
                const Line line = LineAt(text, pos);
                KeyLine found;
                found.Begin = line.Begin;
                found.End = line.End;
                found.EolLength = line.EolLength;
                found.EqualsEnd = equals + 1;
                found.ValueBegin = found.EqualsEnd;
                while (found.ValueBegin < found.End && IsBlank(text[found.ValueBegin])) ++found.ValueBegin;
                found.Name = text.substr(first, key.size());
                return found;
            }
        }
        pos = LineAt(text, first).Next();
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

void IniDocument::Splice(std::size_t section, std::size_t at, std::size_t removed, std::string_view inserted) {
    text_.replace(at, removed, inserted);
    const auto delta = static_cast<std::ptrdiff_t>(inserted.size()) - static_cast<std::ptrdiff_t>(removed);
    for (std::size_t i = section + 1; i < sections_.size(); ++i) {
        sections_[i].Header = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(sections_[i].Header) + delta);
        sections_[i].Body = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(sections_[i].Body) + delta);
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
        sections_.push_back({header, body, std::string(section)});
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
    std::vector<KeyLine> lines;
    ForEachKeyLine(index, [&](const KeyLine& line) {
        if (EqualIgnoreCase(line.Name, key)) lines.push_back(line);
        return true;
    });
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
    ForEachKeyLine(index, [&](const KeyLine& line) {
        names.push_back(line.Name);
        return true;
    });
    return FirstOfEach(names);
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string_view> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_) names.emplace_back(s.Name);
    return FirstOfEach(names);
}

}  // namespace quorvelle
