#include "settings/IniFile.h"

#include <algorithm>
#include <optional>

#include "core/Exception.h"
#include "settings/FileReplace.h"

namespace quorvelle {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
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

enum class LineKind { Other, Section, Key };

struct Line {
    std::size_t Begin = 0;      // first byte of the line in the content
    std::size_t End = 0;        // one past its last byte, line end excluded
    std::size_t EolLength = 0;  // 0 for a last line without a line end
    LineKind Kind = LineKind::Other;
    std::string_view Name;       // section or key name, trimmed
    std::size_t EqualsEnd = 0;   // keys: first byte after "="
    std::size_t ValueBegin = 0;  // keys: first byte after "=" and its blanks
};

// Reads and classifies the line that starts at `begin`: lines end at LF, and
// a CR before it belongs to the line end. The views point into the content.
Line ParseLine(std::string_view content, std::size_t begin) {
    Line line;
    line.Begin = begin;
    const std::size_t lf = content.find('\n', begin);
    if (lf == std::string_view::npos) {
        line.End = content.size();
    } else {
        line.End = lf;
        line.EolLength = 1;
        if (lf > begin && content[lf - 1] == '\r') {
            line.End = lf - 1;
            line.EolLength = 2;
        }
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
    return line;
}

struct Found {
    std::optional<Line> Section;  // the first section line of that name
    std::optional<Line> Key;      // the first key line of that name in it
    Line Last;                    // the section's last line that holds anything
};

// One pass over the content, holding no more than a line at a time: a file
// of millions of short lines must cost no more than one of a few long ones.
Found Find(std::string_view content, std::string_view section, std::string_view key) {
    Found found;
    for (std::size_t pos = 0; pos < content.size();) {
        const Line line = ParseLine(content, pos);
        pos = line.End + line.EolLength;
        if (!found.Section) {
            if (line.Kind == LineKind::Section && EqualIgnoreCase(line.Name, section)) {
                found.Section = line;
                found.Last = line;
            }
            continue;
        }
        if (line.Kind == LineKind::Section) break;
        if (line.Kind == LineKind::Key && EqualIgnoreCase(line.Name, key)) {
            found.Key = line;
            break;
        }
        if (!Trim(content.substr(line.Begin, line.End - line.Begin)).empty()) found.Last = line;
    }
    return found;
}

std::string_view CutValue(std::string_view value) {
    if (auto nul = value.find('\0'); nul != std::string_view::npos) value = value.substr(0, nul);
    value = Trim(value);
    // A stray CR before the line end (a file converted twice) is no part of
    // the value.
    while (!value.empty() && value.back() == '\r') value = Trim(value.substr(0, value.size() - 1));
    return value.substr(0, std::min(value.size(), kIniMaxValue));
}

// A value is one line: whatever follows a line end or NUL would otherwise
// turn into lines of its own, or be lost on the next read.
std::string_view SingleLine(std::string_view value) {
    return value.substr(0, std::min(value.find_first_of(std::string_view("\r\n\0", 3)), value.size()));
}

}  // namespace

std::optional<std::string> IniLookup(std::string_view content, std::string_view section, std::string_view key) {
    const Found found = Find(content, section, key);
    if (!found.Key) return std::nullopt;
    const Line& line = *found.Key;
    return std::string(CutValue(content.substr(line.ValueBegin, line.End - line.ValueBegin)));
}

std::string IniReplace(std::string_view content, std::string_view section, std::string_view key, std::string_view value,
                       std::string_view newline) {
    value = SingleLine(value);
    // New lines copy the file's own (first) line end.
    std::string eol(newline);
    if (const std::size_t lf = content.find('\n'); lf != std::string_view::npos) {
        eol = (lf > 0 && content[lf - 1] == '\r') ? "\r\n" : "\n";
    }
    std::string out;
    out.reserve(content.size() + key.size() + value.size() + section.size() + 8);

    const Found found = Find(content, section, key);
    if (!found.Section) {
        out.append(content);
        if (!content.empty() && content.back() != '\n') out += eol;
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    if (found.Key) {
        const Line& line = *found.Key;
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
    const Line& anchor = found.Last;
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
    // A link to the settings file stays a link: the file it points to is the
    // one replaced, in its own folder, or the link would become a copy.
    std::filesystem::path target = path_;
    if (exists && std::filesystem::is_symlink(path_, ec)) {
        target = std::filesystem::canonical(path_, ec);
        if (ec) fail();
    }
    if (!ReplaceFileAtomically(target, updated)) fail();
}

}  // namespace quorvelle
