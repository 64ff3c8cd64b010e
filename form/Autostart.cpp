/*
 * Builds the texts that make a user's session start the program, and judges whether an existing
 * desktop entry would do so. The Run value and the Exec line both end in kMinimizedOption, the
 * constant the command line's parser also matches, so changing its spelling leaves entries already
 * written with an option the program refuses. The functions work on strings alone and touch
 * neither registry nor disk.
 */
#include "form/Autostart.h"

#include <string_view>

#include "core/Text.h"
#include "form/CommandLine.h"

namespace quorvelle {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

constexpr std::string_view kEntryBlanks = " \t\r";

}  // namespace

std::string RunValueText(const std::string& exePath) {
    // A Windows path cannot hold a double quote; quoted whole, spaces and all.
    return "\"" + exePath + "\" " + kMinimizedOption;
}

std::string DesktopExecArgument(const std::string& argument) {
    // Innermost first: field codes (a literal % is %%), then the quoting of
    // arguments, then the escapes of a string value, which readers undo first.
    std::string unquoted;
    for (const char c : argument) {
        unquoted += c;
        if (c == '%') unquoted += '%';
    }
    // An empty argument needs quotes too, or it would vanish from the Exec line.
    const bool quote = argument.empty() || unquoted.find_first_of(kReserved) != std::string::npos;
    std::string quoted;
    if (quote) quoted.push_back('"');
    for (const char c : unquoted) {
        if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) quoted.push_back('\\');
        quoted.push_back(c);
    }
    if (quote) quoted.push_back('"');
    std::string value;
    // For /opt/a b$ the blank forces quotes, the $ gains a backslash inside them, and this pass
    // doubles that backslash, giving "/opt/a b\\$". A single backslash in the argument ends up as
    // four.
    for (const char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::string DesktopEntryText(const std::string& binaryPath) {
    return std::string("[Desktop Entry]\n") +
           "Type=Application\n"
           "Name=Quorvelle\n"
           "Comment=Keeps the mouse cursor inside one window (Ctrl+L)\n"
           "Exec=" +
           DesktopExecArgument(binaryPath) + " " + kMinimizedOption +
           "\n"
           "Icon=quorvelle\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// Reads line by line; a last line without a newline still counts, and empty text gives false.
bool DesktopEntryStarts(const std::string& text) {
    bool inEntry = false;
    bool sawEntry = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = Trim(rest.substr(0, end), kEntryBlanks);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A later group switches reading off again, so its keys cannot disable the entry.
            inEntry = line == "[Desktop Entry]";
            sawEntry = sawEntry || inEntry;
            continue;
        }
        const auto eq = line.find('=');
        if (!inEntry || eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq), kEntryBlanks);
        const std::string_view value = Trim(line.substr(eq + 1), kEntryBlanks);
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    return sawEntry;
}

}  // namespace quorvelle
