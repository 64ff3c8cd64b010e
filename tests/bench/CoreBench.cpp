// Figures for the two hot-key conversions, one lock tick and one foreground
// change away and back.
#include <benchmark/benchmark.h>

#include "hotkeys/HotKeyText.h"
#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "tests/support/AsciiKeyNames.h"
#include "tests/unit/Fakes.h"

namespace {

using namespace quorvelle;

test::AsciiKeyNames BenchKeyNames() {
    return test::AsciiKeyNames({{0xBA, ";"}});
}

class Programs : public ProgramOs {
public:
    std::string ProgramOf(WindowId) override { return "explorer.exe"; }
};

// The unit tests' fakes, made without a log: they record nothing.
struct LockWorld {
    test::FakeLockOs os;
    test::FakeControls controls;
    LockWorld() {
        os.Foreground = 1;
        os.Rects[1] = {100, 100, 900, 700};
        os.Rects[2] = {0, 0, 10, 10};
        os.Titles[1] = "game";
        os.Desktop = {0, 0, 1920, 1080};
    }
};

void BM_HotKeyCodeToText(benchmark::State& state) {
    auto names = BenchKeyNames();
    for (auto _ : state) benchmark::DoNotOptimize(HotKeyCodeToText(57390, names));
}
BENCHMARK(BM_HotKeyCodeToText);

void BM_TextToHotKeyCode(benchmark::State& state) {
    auto names = BenchKeyNames();
    // "Ctrl+Q" names a key, "Ctrl+Foo" none: one look-up by name each.
    const char* text = state.range(0) == 0 ? "Ctrl+Q" : "Ctrl+Foo";
    for (auto _ : state) benchmark::DoNotOptimize(TextToHotKeyCode(text, names));
    state.SetLabel(text);
}
BENCHMARK(BM_TextToHotKeyCode)->Arg(0)->Arg(1);

// A tick with the window in front and the clip in force: the common case,
// every 100 ms.
void BM_LockTickInForce(benchmark::State& state) {
    LockWorld world;
    CursorLock lock(world.os, world.controls);
    lock.ToggleLock();
    for (auto _ : state) lock.OnLockTick();
}
BENCHMARK(BM_LockTickInForce);

// A tick while the system refuses the clip (holds the whole desktop instead):
// the clip is asked for again on every tick until it holds.
void BM_LockTickRefused(benchmark::State& state) {
    LockWorld world;
    CursorLock lock(world.os, world.controls);
    world.os.Refusals.push_back(world.os.Desktop);
    lock.ToggleLock();
    for (auto _ : state) {
        world.os.Refusals.push_back(world.os.Desktop);
        lock.OnLockTick();
    }
}
BENCHMARK(BM_LockTickRefused);

// A foreground change away and back: released, then clipped again.
void BM_LockForegroundAwayAndBack(benchmark::State& state) {
    LockWorld world;
    CursorLock lock(world.os, world.controls);
    lock.ToggleLock();
    for (auto _ : state) {
        world.os.Foreground = 2;
        lock.ForegroundChanged(2);
        world.os.Foreground = 1;
        lock.ForegroundChanged(1);
    }
}
BENCHMARK(BM_LockForegroundAwayAndBack);

// A foreground change with no lock in force against a list of 50 programs,
// none of them the one in front: what every window switch costs.
void BM_AutoLockConsiderUnlisted(benchmark::State& state) {
    LockWorld world;
    Programs programs;
    CursorLock lock(world.os, world.controls);
    AutoLock autoLock(lock, world.os, programs);
    std::vector<AutoLockProgram> list;
    for (int i = 0; i < 50; ++i) list.push_back({"Game" + std::to_string(i) + ".exe", ClipMode::Client});
    autoLock.SetPrograms(std::move(list));
    for (auto _ : state) autoLock.LockIfListed(1);
}
BENCHMARK(BM_AutoLockConsiderUnlisted);

}  // namespace

BENCHMARK_MAIN();
