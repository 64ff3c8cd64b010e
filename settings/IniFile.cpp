#include "settings/IniFile.h"

#include <algorithm>
#include <vector>

#include "app/Exception.h"
#include "settings/FileReplace.h"

namespace quorvelle {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

enum class LineKind { Other, Section, Key };

struct Line {
    std::size_t Begin = 0;      // first byte of the line in the content
    std::size_t End = 0;        // one past its last byte, line end excluded
    std::size_t EolLength = 0;  // 0 for a last line without a line end
    LineKind Kind = LineKind::Other;
    std::string_view Name;         // section or key name, trimmed
    std::size_t EqualsEnd = 0;     // keys: first byte after "="
    std::size_t ValueBegin = 0;    // keys: first byte after "=" and its blanks
};

// Splits on LF (a CR before it belongs to the line end) and classifies each
// line. The content is not copied; the views point into it.
std::vector<Line> ParseLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        Line line;
        line.Begin = pos;
        const std::size_t lf = content.find('\n', pos);
        if (lf == std::string_view::npos) {
            line.End = content.size();
            pos = content.size();
        } else {
            line.End = lf;
            line.EolLength = 1;
            if (lf > pos && content[lf - 1] == '\r') {
                line.End = lf - 1;
                line.EolLength = 2;
            }
            pos = lf + 1;
        }
        std::size_t textBegin = line.Begin;
        if (line.Begin == 0 && content.substr(0, kUtf8Bom.size()) == kUtf8Bom) textBegin = kUtf8Bom.size();
        if (textBegin > line.End) textBegin = line.End;
        std::string_view text = content.substr(textBegin, line.End - textBegin);
        std::string_view trimmed = Trim(text);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const std::size_t close = trimmed.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                line.Kind = LineKind::Section;
                line.Name = Trim(trimmed.substr(1, close - 1));
            }
        } else if (!trimmed.empty() && trimmed.front() != ';') {
            const std::size_t eq = text.find('=');
            if (eq != std::string_view::npos) {
                line.Kind = LineKind::Key;
                line.Name = Trim(text.substr(0, eq));
                line.EqualsEnd = textBegin + eq + 1;
                std::size_t v = line.EqualsEnd;
                while (v < line.End && IsBlank(content[v])) ++v;
                line.ValueBegin = v;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Index of the first section line of that name, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Kind == LineKind::Section && EqualIgnoreCase(lines[i].Name, section)) return i;
    }
    return lines.size();
}

// Index of the first key line of that name in the section that starts at
// `sectionIndex`, or lines.size().
std::size_t FindKey(const std::vector<Line>& lines, std::size_t sectionIndex, std::string_view key) {
    for (std::size_t i = sectionIndex + 1; i < lines.size() && lines[i].Kind != LineKind::Section; ++i) {
        if (lines[i].Kind == LineKind::Key && EqualIgnoreCase(lines[i].Name, key)) return i;
    }
    return lines.size();
}

std::string_view CutValue(std::string_view value) {
    if (auto nul = value.find('\0'); nul != std::string_view::npos) value = value.substr(0, nul);
    value = Trim(value);
    return value.substr(0, std::min(value.size(), kIniMaxValue));
}

// A value is one line: whatever follows a line end or NUL would otherwise
// turn into lines of its own, or be lost on the next read.
std::string_view SingleLine(std::string_view value) {
    return value.substr(0, std::min(value.find_first_of(std::string_view("\r\n\0", 3)), value.size()));
}

}  // namespace

std::optional<std::string> IniLookup(std::string_view content, std::string_view section, std::string_view key) {
    const auto lines = ParseLines(content);
    const std::size_t s = FindSection(lines, section);
    if (s == lines.size()) return std::nullopt;
    const std::size_t k = FindKey(lines, s, key);
    if (k == lines.size()) return std::nullopt;
    const Line& line = lines[k];
    return std::string(CutValue(content.substr(line.ValueBegin, line.End - line.ValueBegin)));
}

std::string IniReplace(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view value, std::string_view newline) {
    value = SingleLine(value);
    const auto lines = ParseLines(content);
    // New lines copy the file's own line end.
    std::string eol(newline);
    for (const Line& line : lines) {
        if (line.EolLength != 0) {
            eol = std::string(content.substr(line.End, line.EolLength));
            break;
        }
    }
    std::string out;
    out.reserve(content.size() + key.size() + value.size() + section.size() + 8);

    const std::size_t s = FindSection(lines, section);
    if (s == lines.size()) {
        out.append(content);
        if (!content.empty() && content.back() != '\n') out += eol;
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    const std::size_t k = FindKey(lines, s, key);
    if (k != lines.size()) {
        const Line& line = lines[k];
        // Keep the file's "key = value" spacing, unless the new value brings
        // blanks of its own (so writing a value twice changes nothing).
        const bool keepBlanks = !value.empty() && !IsBlank(value.front());
        out.append(content.substr(0, keepBlanks ? line.ValueBegin : line.EqualsEnd));
        out.append(value);
        out.append(content.substr(line.End));
        return out;
    }
    // After the section's last line that holds anything, so that blank lines
    // that separate it from the next section stay where they are.
    std::size_t after = s;
    for (std::size_t i = s + 1; i < lines.size() && lines[i].Kind != LineKind::Section; ++i) {
        if (!Trim(content.substr(lines[i].Begin, lines[i].End - lines[i].Begin)).empty()) after = i;
    }
    const Line& anchor = lines[after];
    const std::size_t insertAt = anchor.End + anchor.EolLength;
    out.append(content.substr(0, insertAt));
    if (anchor.EolLength == 0) out += eol;
    out.append(key).append("=").append(value).append(eol);
    out.append(content.substr(insertAt));
    return out;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    std::optional<std::string> value;
    if (auto content = ReadWholeFile(path_)) value = IniLookup(*content, section, key);
    if (!value) value = std::string(def.substr(0, std::min(def.size(), kIniMaxValue)));
    return *value;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const auto fail = [this] { throw Exception("Unable to write to " + PathToUtf8(path_)); };
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    std::optional<std::string> content = ReadWholeFile(path_);
    // A file that is there but cannot be read must not be replaced by one
    // that holds only our four values.
    if (exists && !content) fail();
    const std::string updated = IniReplace(content.value_or(std::string()), section, key, value, newline_);
    if (!ReplaceFileAtomically(path_, updated)) fail();
}

}  // namespace quorvelle
