// An INI file read and written the way the Windows private-profile functions
// do it, so that a file edited by hand reads the same on every system:
// sections and keys without regard to (ASCII) case, the first of a repeated
// section or key wins, blanks around keys and values ignored, values cut at
// 2047 bytes. A write changes the one value and keeps every other byte, and
// replaces the file atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvelle {

constexpr std::size_t kIniMaxValue = 2047;

// Pure text operations, on the file's bytes.
std::optional<std::string> IniLookup(std::string_view content, std::string_view section, std::string_view key);
// `newline` ends lines this adds when the file has no line end to copy.
std::string IniReplace(std::string_view content, std::string_view section, std::string_view key, std::string_view value,
                       std::string_view newline);

class IniFile {
public:
    // Records the path only; touches no file.
    explicit IniFile(std::filesystem::path path, std::string newline = "\r\n")
        : path_(std::move(path)), newline_(std::move(newline)) {}

    // The value, "" for a key present with an empty value, or `def` when the
    // file, the section or the key is missing. Never fails.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Throws Exception("Unable to write to <path>") and leaves the file as it
    // was when it cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string newline_;
};

}  // namespace quorvelle
