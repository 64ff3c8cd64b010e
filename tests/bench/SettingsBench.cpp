// Figures for the settings file at start and at exit, on a 1 MiB file, each
// beside the least any program must do with the same bytes: one read of the
// file, and one atomic replacement of it. Compare the pairs (Settings* over
// Plain*); they are figures, never a pass or fail.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "settings/FileReplace.h"
#include "settings/Settings.h"
#include "tests/support/AsciiKeyNames.h"

namespace {

using namespace quorvelle;

constexpr std::size_t kFileSize = std::size_t{1} << 20;

// A settings file of 1 MiB: the four values, and a long list of programs
// (as a later [AutoLock] section may hold). Placement 0 puts the values
// first, in sections of their own; 1 puts each value at the end of a half
// of the list, so that every key is looked for through 512 KiB of lines.
// The pathological ones: 2 puts about 70,000 tiny sections of other names
// before the values, 3 repeats the name [Option] as often after them.
std::string BigFile(int placement) {
    const std::string keys = "ShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n";
    const std::string insets = "TitleHeight=20\r\nBorderWidth=3\r\n";
    const std::string values = "[HotKey]\r\n" + keys + "[Option]\r\n" + insets;
    if (placement >= 2) {
        std::string file = placement == 3 ? values : std::string();
        for (int i = 0; file.size() < kFileSize - 2 * values.size(); ++i) {
            file += placement == 2 ? "[S" + std::to_string(i % 100000) + "]\r\nk=1\r\n" : "[Option]\r\nk=1\r\n";
        }
        if (placement == 2) file += values;
        file.resize(kFileSize, ';');
        return file;
    }
    std::string list;
    for (int i = 0; list.size() < kFileSize / 2 - 64; ++i) list += "game" + std::to_string(i) + ".exe=Client\r\n";
    std::string file = placement == 0 ? "[HotKey]\r\n" + keys + "[Option]\r\n" + insets + "[AutoLock]\r\n" + list + list
                                      : "[HotKey]\r\n" + list + keys + "[Option]\r\n" + list + insets;
    file.resize(kFileSize, ';');
    return file;
}

// A folder of the benchmark's own, under the temporary directory.
class Folder {
public:
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quorvelle-bench-XXXXXX";
        path_ = mkdtemp(templ.data()) ? templ : std::string();
    }
    ~Folder() {
        RemoveStaleReplacements(File());
        unlink(File().c_str());
        rmdir(path_.c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string File() const { return path_ + "/" + kSettingsFileName; }

private:
    std::string path_;
};

void BM_PlainRead(benchmark::State& state) {
    Folder folder;
    ReplaceFileAtomically(folder.File(), BigFile(0));
    for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(folder.File()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);

// At start: the file read once, parsed, every value read from it, the 1 MiB
// list of programs included (placement 0), or the values each at the end of
// 512 KiB of other keys (placement 1). The two should cost about the same:
// each key line is looked at once, whatever is looked for.
void BM_SettingsRead(benchmark::State& state) {
    Folder folder;
    ReplaceFileAtomically(folder.File(), BigFile(static_cast<int>(state.range(0))));
    test::AsciiKeyNames names;
    Utf8FileCodec codec;
    for (auto _ : state) {
        SettingsStore store;
        store.Open(folder.File(), "\n");
        benchmark::DoNotOptimize(store.Read(Settings{}, names, codec));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_SettingsRead)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_PlainReplace(benchmark::State& state) {
    Folder folder;
    const std::string bytes = BigFile(0);
    for (auto _ : state) benchmark::DoNotOptimize(ReplaceFileAtomically(folder.File(), bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_PlainReplace)->Unit(benchmark::kMicrosecond);

// At exit: every value into the document, two of them changed each time,
// and the file replaced once.
void BM_SettingsWrite(benchmark::State& state) {
    Folder folder;
    ReplaceFileAtomically(folder.File(), BigFile(static_cast<int>(state.range(0))));
    test::AsciiKeyNames names;
    Utf8FileCodec codec;
    SettingsStore store;
    store.Open(folder.File(), "\n");
    const SettingsRead read = store.Read(Settings{}, names, codec);
    Settings now = read.Values;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        now.TitleHeight = flip ? "21" : "20";
        now.ShowKey = flip ? HotKeyCode{kCodeCtrl | 'W'} : kDefaultShowKey;
        if (store.Write(names, codec, read, now)) {
            state.SkipWithError("the settings could not be written");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_SettingsWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
