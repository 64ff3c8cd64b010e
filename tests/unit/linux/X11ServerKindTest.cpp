#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/x11/X11ServerKind.h"

namespace {

using quorvelle::x11::VidModeModel;
using quorvelle::x11::VidModeVendor;

// A VidMode GetMonitor reply: the fixed 32 bytes, `hsyncs` + `vsyncs` sync
// values, then the vendor and the model, each padded to 4 bytes.
std::vector<unsigned char> Reply(const std::string& vendor, const std::string& model, int hsyncs = 1, int vsyncs = 1) {
    std::vector<unsigned char> r(32 + 4 * (hsyncs + vsyncs), 0);
    r[0] = 1;  // a reply
    r[8] = static_cast<unsigned char>(vendor.size());
    r[9] = static_cast<unsigned char>(model.size());
    r[10] = static_cast<unsigned char>(hsyncs);
    r[11] = static_cast<unsigned char>(vsyncs);
    for (const std::string* text : {&vendor, &model}) {
        r.insert(r.end(), text->begin(), text->end());
        r.resize((r.size() + 3) / 4 * 4, 0);
    }
    return r;
}

TEST(X11ServerKind, XwaylandNamesTheModelAndXOrgTheVendor) {
    // As Debian 12's Xwayland 22.1.9 answers under mutter and sway.
    const std::vector<unsigned char> r = Reply("The X.Org Foundation", "XWAYLAND");
    EXPECT_EQ(VidModeVendor(r.data(), r.size()), "The X.Org Foundation");
    EXPECT_EQ(VidModeModel(r.data(), r.size()), "XWAYLAND");
}

TEST(X11ServerKind, ModelAfterAVendorPaddedToFourBytes) {
    for (const char* vendor : {"", "A", "AB", "ABC", "ABCD", "ABCDE"}) {
        const std::vector<unsigned char> r = Reply(vendor, "Model", 2, 0);
        EXPECT_EQ(VidModeVendor(r.data(), r.size()), vendor);
        EXPECT_EQ(VidModeModel(r.data(), r.size()), "Model") << "after the vendor '" << vendor << "'";
    }
}

TEST(X11ServerKind, ShortRepliesGiveNoNames) {
    const std::vector<unsigned char> r = Reply("The X.Org Foundation", "XWAYLAND");
    for (std::size_t cut : {std::size_t{0}, std::size_t{31}, std::size_t{45}, r.size() - 9, r.size() - 1}) {
        EXPECT_EQ(VidModeModel(r.data(), cut), "") << "cut at " << cut;
    }
    EXPECT_EQ(VidModeModel(nullptr, 64), "");
}

}  // namespace
