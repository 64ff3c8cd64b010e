/*
 * Checks the clip modes with tables of cases: reading a mode from settings text, shrinking a
 * rectangle by the insets, and picking a monitor for a window.
 */
#include <gtest/gtest.h>

#include "lock/ClipMode.h"

namespace quorvelle {
namespace {

// Blanks around the word are dropped, but one inside it makes the text unknown.
TEST(ClipMode, SettingsValuesReadWithoutRegardToCaseAndUnknownOnesAreNone) {
    const struct {
        const char* Text;
        std::optional<ClipMode> Mode;
    } cases[] = {
        {"Window", ClipMode::Window}, {"Client", ClipMode::Client},   {"Monitor", ClipMode::Monitor},
        {"client", ClipMode::Client}, {"MONITOR", ClipMode::Monitor}, {" Client\t", ClipMode::Client},
        {"", std::nullopt},           {"Clients", std::nullopt},      {"Screen", std::nullopt},
        {"Cl ient", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseClipMode(c.Text), c.Mode) << '"' << c.Text << '"';
    }
    // Ties both directions together: a name changed in only one of them fails here.
    for (ClipMode mode : {ClipMode::Window, ClipMode::Client, ClipMode::Monitor}) {
        EXPECT_EQ(ParseClipMode(ClipModeName(mode)), mode);
    }
}

// The border comes off all four sides, the title height off the top only: with 20 and 3, top is
// 100 + 20 + 3 and bottom 700 - 3.
TEST(ClipMode, OnlyTheWindowModeTakesTheInsets) {
    const Rect geometry{100, 100, 900, 700};
    const struct {
        ClipMode Mode;
        std::int32_t TitleHeight, BorderWidth;
        Rect Clip;
    } cases[] = {
        {ClipMode::Window, 20, 3, {103, 123, 897, 697}},
        {ClipMode::Window, 0, 0, geometry},
        // Computed in 64 bits and held to the 32-bit range: no wrap round
        // into a rectangle with an area.
        {ClipMode::Window, INT32_MAX, 1, {101, INT32_MAX, 899, 699}},
        {ClipMode::Window, INT32_MAX, INT32_MAX, {INT32_MAX, INT32_MAX, 900 - INT32_MAX, 700 - INT32_MAX}},
        {ClipMode::Window, 0, INT32_MIN, {100 + INT32_MIN, 100 + INT32_MIN, INT32_MAX, INT32_MAX}},
        {ClipMode::Client, 20, 3, geometry},
        {ClipMode::Monitor, 20, 3, geometry},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModeClip(c.Mode, geometry, c.TitleHeight, c.BorderWidth), c.Clip) << ClipModeName(c.Mode);
    }
}

// Overlap decides first: 1800 to 2400 has 120 columns on the left monitor and 480 on the right. On
// a tie the earlier in the list wins. Without overlap distance decides: 2300 is 140 under the
// lower monitor's edge.
TEST(ClipMode, TheMonitorHoldingMostOfTheWindowElseTheNearest) {
    const Rect left{0, 0, 1920, 1080}, right{1920, 0, 3840, 1080}, below{0, 1080, 1920, 2160};
    const std::vector<Rect> monitors{left, right, below};
    const struct {
        const char* Name;
        Rect Window;
        std::optional<Rect> Monitor;
    } cases[] = {
        {"inside one", {100, 100, 500, 500}, left},
        {"mostly on the right", {1800, 100, 2400, 500}, right},
        {"mostly on the left", {1500, 100, 2000, 500}, left},
        {"half and half: the first", {1820, 100, 2020, 500}, left},
        {"off every monitor, nearest below", {100, 2300, 400, 2500}, below},
        {"off to the right, nearest", {4000, 100, 4200, 300}, right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorHolding(c.Window, monitors), c.Monitor) << c.Name;
    }
    // An empty list has no nearest monitor either, so callers must expect no result.
    EXPECT_EQ(MonitorHolding({0, 0, 10, 10}, {}), std::nullopt);
}

}  // namespace
}  // namespace quorvelle
