#include <gtest/gtest.h>

#include <cstring>

#include "tray/TrayIcon.h"

namespace quorvelle {
namespace {

TEST(TrayData, HoldsTheFirstRecordFormWithMessageIconAndTip) {
    const TrayData d = MakeTrayData(0x1234, 0x77, "Quorvelle");
    EXPECT_EQ(d.cbSize, 88u);
    EXPECT_EQ(d.hWnd, 0x1234u);
    EXPECT_EQ(d.uID, 0u);
    EXPECT_EQ(d.uFlags, 7u);
    EXPECT_EQ(d.uCallbackMessage, 0x0401u);
    EXPECT_EQ(d.uCallbackMessage, 1025u);
    EXPECT_EQ(d.hIcon, 0x77u);
    EXPECT_STREQ(d.szTip, "Quorvelle");
}

TEST(TrayData, TipIsCutTo63BytesAndTerminated) {
    const std::string longCaption(100, 'q');
    const TrayData d = MakeTrayData(1, 2, longCaption);
    EXPECT_EQ(std::strlen(d.szTip), 63u);
    EXPECT_EQ(d.szTip[63], '\0');
    EXPECT_EQ(MakeTrayData(1, 2, std::string(63, 'a')).szTip, std::string(63, 'a'));
    EXPECT_STREQ(MakeTrayData(1, 2, "").szTip, "");
}

}  // namespace
}  // namespace quorvelle
