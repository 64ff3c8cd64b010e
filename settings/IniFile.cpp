#include "settings/IniFile.h"

#include <cstdint>
#include <cstring>

namespace quorvelle {

namespace {

// A hash of the bytes for telling them changed, not for tables: four
// independent lanes of eight bytes, so that a large file costs about what
// reading it once does.
std::uint64_t HashOf(std::string_view bytes) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {1, 2, 3, 4};
    std::size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i + std::size_t{8} * static_cast<std::size_t>(lane), 8);
            lanes[lane] = (lanes[lane] ^ word) * kMultiplier;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    std::uint64_t h = bytes.size();
    for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * kMultiplier;
    for (const std::uint64_t lane : lanes) h = (h ^ lane) * kMultiplier ^ (h >> 31);
    return h;
}

}  // namespace

IniFile::Stamp IniFile::Stamp::Of(FileRead::Result status, std::string_view bytes) {
    return {status, bytes.size(), HashOf(bytes)};
}

IniFile IniFile::Load(std::string path, const std::string& newline) {
    FileRead read = ReadWholeFile(path);
    const Stamp stamp = Stamp::Of(read.Status, read.Bytes);
    IniDocument document = read.Status == FileRead::Result::Read ? IniDocument::Parse(std::move(read.Bytes), newline)
                                                                 : IniDocument(newline);
    return IniFile(std::move(path), std::move(document), stamp, newline);
}

Error IniFile::WriteFailure() const {
    return Error{"Unable to write to " + path_};
}

Failure IniFile::Save() const {
    const FileLock lock(path_);
    // A file that is there but could not be read must not be replaced by
    // one that holds only our values.
    if (read_.Status == FileRead::Result::Unreadable || !ReplaceFileAtomically(path_, document_.Serialize())) {
        return WriteFailure();
    }
    return std::nullopt;
}

Failure IniFile::SaveChanges(const std::function<void(IniDocument&)>& changes) {
    if (read_.Status == FileRead::Result::Unreadable) return WriteFailure();
    changes(document_);
    // Read again, changed and replaced under the file's lock: another
    // instance ending at the same time writes before or after, and the one
    // after makes its changes in what the first wrote.
    const FileLock lock(path_);
    FileRead now = ReadWholeFile(path_);
    if (Stamp::Of(now.Status, now.Bytes) != read_) {
        if (now.Status == FileRead::Result::Unreadable) return WriteFailure();
        IniDocument current = now.Status == FileRead::Result::Read ? IniDocument::Parse(std::move(now.Bytes), newline_)
                                                                   : IniDocument(newline_);
        changes(current);
        document_ = std::move(current);
    }
    const std::string bytes = document_.Serialize();
    if (!ReplaceFileAtomically(path_, bytes)) return WriteFailure();
    read_ = Stamp::Of(FileRead::Result::Read, bytes);
    return std::nullopt;
}

}  // namespace quorvelle
