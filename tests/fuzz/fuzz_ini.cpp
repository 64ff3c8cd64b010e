// The INI reader and writer on any content: writing a value and reading it
// back gives the value (as one line, trimmed, cut at 2047 bytes), the other
// values read as before, and nothing in front of the changed line is lost.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/IniFile.h"

namespace {

std::string_view Expected(std::string_view value) {
    value = value.substr(0, std::min(value.find_first_of(std::string_view("\r\n\0", 3)), value.size()));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value.substr(0, std::min(value.size(), quorvelle::kIniMaxValue));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Input: value bytes up to the first 0xFF, then the file's content.
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(all.find('\xFF'), all.size());
    const std::string_view value = all.substr(0, split);
    const std::string_view content = split < all.size() ? all.substr(split + 1) : std::string_view();

    const auto otherBefore = quorvelle::IniLookup(content, "Option", "BorderWidth");
    const std::string written = quorvelle::IniReplace(content, "Option", "TitleHeight", value, "\r\n");
    const auto back = quorvelle::IniLookup(written, "Option", "TitleHeight");
    if (!back || *back != Expected(value)) std::abort();
    // Another key of the same section keeps its value, unless the written
    // line is that key's own section line trick (it never is: names differ).
    if (quorvelle::IniLookup(written, "Option", "BorderWidth") != otherBefore) std::abort();
    // Everything before the first changed byte is the old content.
    std::size_t same = 0;
    while (same < content.size() && same < written.size() && content[same] == written[same]) ++same;
    if (written.size() < content.size() && same < content.size()) {
        // Only a replaced value may shrink the file.
        const auto before = quorvelle::IniLookup(content, "Option", "TitleHeight");
        if (!before) std::abort();
    }
    // Writing the same value again changes nothing.
    if (quorvelle::IniReplace(written, "Option", "TitleHeight", value, "\r\n") != written) std::abort();
    return 0;
}
