// Files and folders for tests: whole-file bytes, modes, and a temporary
// folder of a test's own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "settings/FileReplace.h"

namespace quorvelle::test {

inline bool OnWindows() {
    return std::filesystem::path::preferred_separator == '\\';
}

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

inline void PutFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ASSERT_TRUE(out) << PathToUtf8(path);
}

inline void MakeReadOnly(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

inline void MakeWritable(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
}

// A fresh folder, removed afterwards, also when a test left parts of it
// read-only.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "quorvelle-test") {
        namespace fs = std::filesystem;
        std::random_device rd;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        do {
            path_ = fs::temp_directory_path() /
                    (prefix + "-" + std::to_string(stamp) + "-" + std::to_string(rd()) + std::to_string(rd()));
        } while (!fs::create_directory(path_));
    }
    ~TempDir() {
        namespace fs = std::filesystem;
        MakeWritable(path_);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            MakeWritable(it->path());
        }
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quorvelle::test
