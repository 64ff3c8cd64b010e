#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/x11/X11ServerKind.h"

namespace quorvelle::x11 {
namespace {

// A GetMonitor reply: `syncs` sync values, the vendor padded to 4 bytes, the model.
std::vector<unsigned char> Reply(const std::string& vendor, const std::string& model, unsigned syncs) {
    std::vector<unsigned char> r(32, 0);
    r[0] = 1;
    r[8] = static_cast<unsigned char>(vendor.size());
    r[9] = static_cast<unsigned char>(model.size());
    r[10] = static_cast<unsigned char>(syncs / 2);
    r[11] = static_cast<unsigned char>(syncs - syncs / 2);
    r.resize(32 + 4 * syncs, 0x11);
    r.insert(r.end(), vendor.begin(), vendor.end());
    r.resize(32 + 4 * syncs + (vendor.size() + 3) / 4 * 4, 0);
    r.insert(r.end(), model.begin(), model.end());
    r.resize((r.size() + 3) / 4 * 4, 0);
    return r;
}

TEST(X11ServerKindTest, Xwayland22NamesItselfAsTheMonitorsModel) {
    // As Debian 12's Xwayland 22.1.9 answers under sway (captured).
    const unsigned char captured[] = {
        0x01, 0x00, 0x03, 0x00, 0x09, 0x00, 0x00, 0x00, 0x14, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7d, 0x11,
        0x7d, 0x11, 0x61, 0x17, 0x61, 0x17, 'T',  'h',  'e',  ' ',  'X',  '.',  'O',  'r',  'g',  ' ',  'F',
        'o',  'u',  'n',  'd',  'a',  't',  'i',  'o',  'n',  'X',  'W',  'A',  'Y',  'L',  'A',  'N',  'D'};
    const VidModeMonitorNames names = VidModeMonitor(captured, sizeof captured);
    EXPECT_EQ(names.Vendor, "The X.Org Foundation");
    EXPECT_EQ(names.Model, "XWAYLAND");
    EXPECT_TRUE(IsXwaylandMonitor(names));
}

TEST(X11ServerKindTest, MonitorNamesTellXwaylandFromOtherServers) {
    struct Case {
        std::string vendor, model;
        unsigned syncs;
        bool xwayland;
    };
    for (const Case& c :
         {Case{"XWAYLAND", "", 2, true}, Case{"XWAYLAND", "XWAYLAND", 0, true}, Case{"Xorg", "XWAYLAND", 3, true},
          Case{"The X.Org Foundation", "Xvfb", 2, false}, Case{"", "", 0, false}, Case{"XWAYLANDX", "", 2, false}}) {
        const std::vector<unsigned char> r = Reply(c.vendor, c.model, c.syncs);
        const VidModeMonitorNames names = VidModeMonitor(r.data(), r.size());
        EXPECT_EQ(names.Vendor, c.vendor) << c.vendor << "/" << c.model;
        EXPECT_EQ(names.Model, c.model) << c.vendor << "/" << c.model;
        EXPECT_EQ(IsXwaylandMonitor(names), c.xwayland) << c.vendor << "/" << c.model;
    }
}

TEST(X11ServerKindTest, AShortReplyHoldsNoNames) {
    const std::vector<unsigned char> r = Reply("XWAYLAND", "XWAYLAND", 2);
    EXPECT_TRUE(VidModeMonitor(r.data(), 31).Vendor.empty());
    EXPECT_TRUE(VidModeMonitor(nullptr, 0).Vendor.empty());
    // The vendor whole, the model cut off: the vendor alone.
    const VidModeMonitorNames cut = VidModeMonitor(r.data(), 32 + 8 + 8 + 4);
    EXPECT_EQ(cut.Vendor, "XWAYLAND");
    EXPECT_TRUE(cut.Model.empty());
}

}  // namespace
}  // namespace quorvelle::x11
