#include "linux/XdgAutostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "linux/UserFolders.h"
#include "settings/FileReplace.h"

namespace quorvelle::qt {

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";
constexpr const char* kProgramName = "quorvelle";

bool IsFile(const std::string& path) {
    struct stat seen {};
    return ::stat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode);
}

// argv[0] as the kernel kept it, and the folder we started in: we never
// change folder, so the one we are in is that one.
std::string StartedAs() {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string first;
    std::getline(cmdline, first, '\0');
    return first;
}

std::string StartFolder() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? std::string() : folder.string();
}

std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ProgramPathOf(ec ? std::string() : self.string(), StartedAs(), StartFolder());
}

}  // namespace

std::string ProgramPathOf(const std::string& exeLink, const std::string& startedAs, const std::string& startFolder) {
    std::string path = exeLink;
    const bool deleted = path.size() > kDeletedSuffix.size() &&
                         path.compare(path.size() - kDeletedSuffix.size(), kDeletedSuffix.size(), kDeletedSuffix) == 0;
    if (deleted) path.erase(path.size() - kDeletedSuffix.size());
    if (!path.empty() && (!deleted || IsFile(path))) return path;
    // Started by a bare name, the session finds it on PATH as the shell did.
    if (startedAs.empty()) return kProgramName;
    if (startedAs.front() == '/' || startedAs.find('/') == std::string::npos || startFolder.empty()) {
        return startedAs;
    }
    return (std::filesystem::path(startFolder) / startedAs).lexically_normal().string();
}

XdgAutostart::XdgAutostart() {
    const std::string config = ConfigHome();
    if (!config.empty()) entry_ = std::filesystem::path(config) / kAutostartFolder / kAutostartFileName;
}

bool XdgAutostart::Enabled() {
    if (entry_.empty()) return false;
    const FileRead read = ReadWholeFile(entry_.string());
    return read.Status == FileRead::Result::Read && DesktopEntryStarts(read.Bytes);
}

void XdgAutostart::Enable() {
    if (entry_.empty()) return;
    // A failure leaves the entry as it was; the menu's mark shows it next time.
    (void)MakeUserFolder(entry_.parent_path().string());
    [[maybe_unused]] const bool written = ReplaceFileAtomically(entry_.string(), DesktopEntryText(ProgramPath()));
}

void XdgAutostart::Disable() {
    if (entry_.empty()) return;
    std::error_code ignored;  // as with Enable: the mark shows what is there
    std::filesystem::remove(entry_, ignored);
}

}  // namespace quorvelle::qt
