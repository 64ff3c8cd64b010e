// Figures for the two hot-key conversions, one lock tick and one foreground
// change away and back.
#include <benchmark/benchmark.h>

#include "hotkeys/HotKeyText.h"
#include "lock/AutoLock.h"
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
    std::optional<Rect> Held;
    WindowId ForegroundWindow() override { return Foreground; }
    std::string WindowTitle(WindowId) override { return "game"; }
    std::optional<Rect> WindowRect(WindowId) override { return Rect{100, 100, 900, 700}; }
    std::optional<Rect> ClientRect(WindowId) override { return Rect{108, 131, 892, 692}; }
    std::optional<Rect> MonitorRect(WindowId) override { return Rect{0, 0, 1920, 1080}; }
    bool IsMinimized(WindowId) override { return false; }
    bool WindowExists(WindowId) override { return true; }
    std::optional<Rect> CurrentClip() override { return Held.value_or(DesktopRect()); }
    Rect Clip(const Rect& r) override {
        Held = r;
        return r;
    }
    void Unclip() override { Held.reset(); }
    Rect DesktopRect() override { return {0, 0, 1920, 1080}; }
    void StartWatching(WindowId) override {}
    void StopWatching() override {}
};

class Programs : public ProgramOs {
public:
    std::string ProgramOf(WindowId) override { return "explorer.exe"; }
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

// A tick with the window in front and the clip in force: the common case,
// every 100 ms.
void BM_LockTickInForce(benchmark::State& state) {
    Os os;
    Controls controls;
    CursorLock lock(os, controls);
    lock.ToggleLock();
    for (auto _ : state) lock.OnLockTick();
}
BENCHMARK(BM_LockTickInForce);

// A foreground change away and back: released, then clipped again.
void BM_LockForegroundAwayAndBack(benchmark::State& state) {
    Os os;
    Controls controls;
    CursorLock lock(os, controls);
    lock.ToggleLock();
    for (auto _ : state) {
        os.Foreground = 2;
        lock.ForegroundChanged(2);
        os.Foreground = 1;
        lock.ForegroundChanged(1);
    }
}
BENCHMARK(BM_LockForegroundAwayAndBack);

// A foreground change with no lock in force against a list of 50 programs,
// none of them the one in front: what every window switch costs.
void BM_AutoLockConsiderUnlisted(benchmark::State& state) {
    Os os;
    Controls controls;
    Programs programs;
    CursorLock lock(os, controls);
    AutoLock autoLock(lock, os, programs);
    std::vector<AutoLockProgram> list;
    for (int i = 0; i < 50; ++i) list.push_back({"Game" + std::to_string(i) + ".exe", ClipMode::Client});
    autoLock.SetPrograms(std::move(list));
    for (auto _ : state) autoLock.Consider(1);
}
BENCHMARK(BM_AutoLockConsiderUnlisted);

}  // namespace

BENCHMARK_MAIN();
