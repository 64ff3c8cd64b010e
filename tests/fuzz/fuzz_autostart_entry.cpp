// The autostart entries for any path: the desktop entry's Exec line, read
// back by the Desktop Entry rules (written here apart from the code that
// writes it), gives exactly the path and --minimized; the entry starts the
// program, and turned off either way it does not. The Run value gives the
// path back as Windows splits a command line. The input is the path.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/Autostart.h"
#include "form/CommandLine.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The escapes of a string value: \s \n \t \r \\.
std::optional<std::string> UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// The arguments of an Exec value: split at spaces; a quoted argument in
// double quotes with \" \` \$ \\ inside; an unquoted one holds no reserved
// character; "%%" is a literal %, any other field code is refused.
std::optional<std::vector<std::string>> ExecArguments(std::string_view exec) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (exec[i] == '"') {
            ++i;
            for (;; ++i) {
                if (i == exec.size()) return std::nullopt;
                const char c = exec[i];
                if (c == '"') break;
                if (c == '\\') {
                    if (++i == exec.size()) return std::nullopt;
                    if (std::string_view("\"`$\\").find(exec[i]) == std::string_view::npos) return std::nullopt;
                } else if (c == '`' || c == '$') {
                    return std::nullopt;
                }
                arg += exec[i];
            }
            ++i;
            if (i < exec.size() && exec[i] != ' ') return std::nullopt;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i) {
                if (kReserved.find(exec[i]) != std::string_view::npos) return std::nullopt;
                arg += exec[i];
            }
        }
        std::string plain;
        for (std::size_t k = 0; k < arg.size(); ++k) {
            if (arg[k] != '%') {
                plain += arg[k];
            } else if (k + 1 < arg.size() && arg[k + 1] == '%') {
                plain += '%';
                ++k;
            } else {
                return std::nullopt;
            }
        }
        args.push_back(plain);
    }
    return args;
}

// The value of `key` in the entry's text: the line "key=value", blanks
// around "=" ignored.
std::optional<std::string> EntryValue(std::string_view text, std::string_view key) {
    std::optional<std::string> found;
    std::size_t lines = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        Check(end != std::string_view::npos);  // every line ends
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++lines;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view name = line.substr(0, eq);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != key) continue;
        Check(!found);  // once
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        found = std::string(value);
    }
    Check(lines == 8);  // the path never adds a line
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    // No system's path holds a NUL, and the program always has one.
    if (path.empty() || path.find('\0') != std::string::npos) return 0;

    const std::string entry = quorvelle::DesktopEntryText(path);
    const std::optional<std::string> exec = EntryValue(entry, "Exec");
    Check(exec.has_value());
    const std::optional<std::string> unescaped = UnescapeValue(*exec);
    Check(unescaped.has_value());
    const auto args = ExecArguments(*unescaped);
    Check(args && *args == (std::vector<std::string>{path, quorvelle::kMinimizedOption}));

    Check(quorvelle::DesktopEntryStarts(entry));
    Check(!quorvelle::DesktopEntryStarts(entry + "Hidden=true\n"));
    Check(!quorvelle::DesktopEntryStarts(entry + "X-GNOME-Autostart-enabled=false\n"));
    // The same path as any other entry's text: read without failing.
    (void)quorvelle::DesktopEntryStarts(path);

    // A Windows path holds no double quote: the whole path is the first
    // argument, --minimized the second.
    if (path.find('"') == std::string::npos) {
        const std::string run = quorvelle::RunValueText(path);
        Check(run.size() > path.size() + 2 && run.front() == '"');
        const std::size_t close = run.find('"', 1);
        Check(run.substr(1, close - 1) == path);
        Check(run.substr(close + 1) == std::string(" ") + quorvelle::kMinimizedOption);
    }
    return 0;
}
