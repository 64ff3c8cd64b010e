#include "linux/XdgAutostart.h"

#include <cstdlib>
#include <system_error>

#include "linux/UserFolders.h"
#include "settings/FileReplace.h"

namespace quorvelle::qt {

namespace {

// The program's own file, whatever name or folder it was started by.
std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("quorvelle") : self.string();
}

}  // namespace

XdgAutostart::XdgAutostart() : entry_(std::filesystem::path(ConfigHome()) / kAutostartFolder / kAutostartFileName) {}

bool XdgAutostart::Enabled() {
    const FileRead read = ReadWholeFile(entry_.string());
    return read.Status == FileRead::Result::Read && DesktopEntryStarts(read.Bytes);
}

void XdgAutostart::Enable() {
    // A failure leaves the entry as it was; the menu's mark shows it next time.
    std::error_code ignored;
    std::filesystem::create_directories(entry_.parent_path(), ignored);
    [[maybe_unused]] const bool written = ReplaceFileAtomically(entry_.string(), DesktopEntryText(ProgramPath()));
}

void XdgAutostart::Disable() {
    std::error_code ignored;  // as with Enable: the mark shows what is there
    std::filesystem::remove(entry_, ignored);
}

}  // namespace quorvelle::qt
