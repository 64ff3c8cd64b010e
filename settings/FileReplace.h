// Whole-file reads and atomic replacement; one implementation per system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvelle {

// A path as UTF-8 text, for messages.
inline std::string PathToUtf8(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The file's bytes, or nullopt when it is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk
// and renames it over `path`. False, with `path` untouched, on any failure,
// also when the file or its folder is marked read-only (which a privileged
// user could otherwise write through).
bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quorvelle
