#include <gtest/gtest.h>

#include "app/LockSettings.h"

namespace quorvelle {
namespace {

TEST(LockSettings, ClipToReadsAsItsModeAndAnythingElseAsWindow) {
    const struct {
        std::optional<std::string> Value;
        ClipMode Mode;
    } cases[] = {
        {std::nullopt, ClipMode::Window}, {"Client", ClipMode::Client},     {"monitor", ClipMode::Monitor},
        {"", ClipMode::Window},           {"Fullscreen", ClipMode::Window},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipModeSetting(c.Value), c.Mode) << c.Value.value_or("(missing)");
    }
}

TEST(LockSettings, TheAutoLockSectionListsEachProgramOnceWithItsMode) {
    const std::vector<AutoLockLine> lines = {
        {"game.exe", "Client"},   {"Diablo II.exe", "Monitor"},
        {"old.exe", "Somewhere"}, {"GAME.EXE", "Monitor"},  // the same program again: the first decides
        {"游戏.exe", "window"},
    };
    EXPECT_EQ(ReadAutoLockList(lines), (std::vector<AutoLockProgram>{{"game.exe", ClipMode::Client},
                                                                     {"Diablo II.exe", ClipMode::Monitor},
                                                                     {"old.exe", ClipMode::Window},
                                                                     {"游戏.exe", ClipMode::Window}}));
}

TEST(LockSettings, OnlyWhatTheUserChangedIsWrittenBack) {
    const std::vector<AutoLockProgram> read = {{"game.exe", ClipMode::Client}, {"old.exe", ClipMode::Window}};
    const struct {
        const char* Name;
        std::vector<AutoLockProgram> Now;
        std::vector<AutoLockProgram> Set;
        std::vector<std::string> Removed;
    } cases[] = {
        {"nothing changed", read, {}, {}},
        {"one added", {read[0], read[1], {"new.exe", ClipMode::Monitor}}, {{"new.exe", ClipMode::Monitor}}, {}},
        {"one taken off", {read[0]}, {}, {"old.exe"}},
        {"taken off and listed again, another spelling", {read[0], {"OLD.exe", ClipMode::Window}}, {}, {}},
        {"listed again in another mode", {read[0], {"Old.exe", ClipMode::Client}}, {{"Old.exe", ClipMode::Client}}, {}},
        {"all gone", {}, {}, {"game.exe", "old.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const AutoLockChanges changes = ChangedAutoLocks(read, c.Now);
        EXPECT_EQ(changes.Set, c.Set);
        EXPECT_EQ(changes.Removed, c.Removed);
        EXPECT_EQ(changes.Empty(), c.Set.empty() && c.Removed.empty());
    }
}

}  // namespace
}  // namespace quorvelle
