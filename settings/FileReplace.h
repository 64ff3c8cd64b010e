// Whole-file reads and atomic replacement through the system's own file
// calls; one implementation per system. Paths are UTF-8.
#pragma once

#include <string>

namespace quorvelle {

struct FileRead {
    enum class Result {
        Read,
        Missing,     // nothing there (a link to nothing included)
        Unreadable,  // something there that cannot be read: a folder, no right
    };
    Result Status = Result::Missing;
    std::string Bytes;
};

FileRead ReadWholeFile(const std::string& path);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk
// and renames it over `path`: the file is either the old one or the new one.
// A link is written through: the file it names is the one replaced (and
// created when missing), in its own folder. The new file keeps the old one's
// mode (and on POSIX systems its owner). False, with `path` untouched, on any
// failure, also when the file or its folder is marked read-only (which a
// privileged user could otherwise write through).
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// Removes the temporary files a write of `path` left behind when it was
// killed: only names of the exact form that write uses, ".<name>.XXXXXX" in
// the folder of the file it replaces. Only while no other writer of ours
// can run (the single-instance guard is held).
void RemoveStaleReplacements(const std::string& path);

}  // namespace quorvelle
