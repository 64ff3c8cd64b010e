// Figures for the two hot-key conversions and one lock tick.
#include <benchmark/benchmark.h>

#include "hotkeys/HotKeyText.h"
#include "lock/CursorLock.h"
#include "support/AsciiKeyNames.h"

namespace {

using namespace quorvelle;

test::AsciiKeyNames BenchKeyNames() {
    return test::AsciiKeyNames({{0xBA, ";"}});
}

class Os : public LockOs {
public:
    WindowId Foreground = 1;
    WindowId ForegroundWindow() override { return Foreground; }
    std::string WindowTitle(WindowId) override { return "game"; }
    std::optional<Rect> WindowRect(WindowId) override { return Rect{100, 100, 900, 700}; }
    void Clip(const Rect& r) override { benchmark::DoNotOptimize(r); }
    Rect DesktopRect() override { return {0, 0, 1920, 1080}; }
};

class Controls : public LockControls {
public:
    std::string TitleHeightText() override { return "20"; }
    std::string BorderWidthText() override { return "3"; }
    void SetLockCaption(const std::string&) override {}
    void SetTimerEnabled(bool) override {}
};

void BM_HotKeyCodeToText(benchmark::State& state) {
    auto names = BenchKeyNames();
    for (auto _ : state) benchmark::DoNotOptimize(HotKeyCodeToText(57390, names));
}
BENCHMARK(BM_HotKeyCodeToText);

void BM_TextToHotKeyCode(benchmark::State& state) {
    auto names = BenchKeyNames();
    // "Ctrl+Q" is found early; "Ctrl+Foo" runs the whole key range.
    const char* text = state.range(0) == 0 ? "Ctrl+Q" : "Ctrl+Foo";
    for (auto _ : state) benchmark::DoNotOptimize(TextToHotKeyCode(text, names));
    state.SetLabel(text);
}
BENCHMARK(BM_TextToHotKeyCode)->Arg(0)->Arg(1);

// A settled tick with the window in front: the common case, every 100 ms.
void BM_LockTickSettled(benchmark::State& state) {
    Os os;
    Controls controls;
    CursorLock lock(os, controls);
    lock.ToggleLock();
    for (int i = 0; i < 11; ++i) lock.OnLockTick();
    for (auto _ : state) lock.OnLockTick();
}
BENCHMARK(BM_LockTickSettled);

// An applying tick: rectangle read, shrunk, clipped.
void BM_LockTickApplying(benchmark::State& state) {
    Os os;
    Controls controls;
    CursorLock lock(os, controls);
    lock.ToggleLock();
    for (auto _ : state) {
        lock.OnLockTick();
        if (lock.ClipSettled()) {
            state.PauseTiming();
            lock.ToggleLock();
            lock.ToggleLock();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LockTickApplying);

}  // namespace

BENCHMARK_MAIN();
