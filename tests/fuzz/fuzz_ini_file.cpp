// The settings file on disk, on any bytes: loaded, changed and saved through
// a real file, also when another program wrote the file in between:
//   - saved with nothing written meanwhile, the file holds the document's
//     bytes with the change;
//   - written meanwhile, the file holds those bytes with the same change,
//     made in them, and nothing else changed;
//   - no temporary file is left behind.
// The document's own rules are fuzz_ini's; this target is the file path's.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "settings/FileReplace.h"
#include "settings/IniFile.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// One folder for the whole run, removed at exit (kept alive until then: the
// exit handler still needs its name). In memory (/dev/shm) unless TMPDIR
// says otherwise: on a disk each save waits for its flushes, and the target
// runs a tenth as many inputs.
const std::string& Folder() {
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        struct stat shm {};
        const bool inMemory = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0;
        const std::string base = tmp && tmp[0] == '/' ? tmp : inMemory ? "/dev/shm" : "/tmp";
        auto* templ = new std::string(base + "/quorvelle-fuzz-XXXXXX");
        Check(mkdtemp(templ->data()) != nullptr);
        std::atexit([] {
            unlink((Folder() + "/Quorvelle.ini").c_str());
            rmdir(Folder().c_str());
        });
        return templ;
    }();
    return *folder;
}

void Put(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    Check(static_cast<bool>(out));
}

// The names in the folder but ".", ".." and the lock file a save takes,
// which stays by design.
std::size_t Entries(const std::string& folder) {
    std::size_t n = 0;
    DIR* dir = opendir(folder.c_str());
    Check(dir != nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        n += name != "." && name != ".." && !(name.front() == '.' && name.ends_with(quorvelle::kLockSuffix));
    }
    closedir(dir);
    return n;
}

}  // namespace

// Input: the file's bytes, then (after a 0xFF byte) what another program
// writes in its place while the file is open; the value set is fixed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\xFF');
    const std::string_view before = input.substr(0, split);
    const bool meanwhile = split != std::string_view::npos;
    const std::string_view after = meanwhile ? input.substr(split + 1) : before;
    const std::string path = Folder() + "/Quorvelle.ini";
    Put(path, before);

    const auto change = [](quorvelle::IniDocument& doc) { doc.Set("Option", "TitleHeight", "21"); };
    quorvelle::IniFile file = quorvelle::IniFile::Load(path, "\n");
    Check(file.Document().Serialize() == before);
    if (meanwhile) Put(path, after);
    Check(!file.SaveChanges(change));

    quorvelle::IniDocument expected = quorvelle::IniDocument::Parse(std::string(after), "\n");
    change(expected);
    const quorvelle::FileRead saved = quorvelle::ReadWholeFile(path);
    Check(saved.Status == quorvelle::FileRead::Result::Read && saved.Bytes == expected.Serialize());
    Check(file.Document().Serialize() == saved.Bytes);
    Check(Entries(Folder()) == 1);
    return 0;
}
