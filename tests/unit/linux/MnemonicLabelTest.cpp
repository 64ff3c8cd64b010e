#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/qt/MnemonicLabel.h"

namespace quorvelle::qt {
namespace {

struct MnemonicCase {
    const char* Text;
    const char* Shown;
    std::vector<int> Underlined;  // positions in the shown text, UTF-16 units
};

TEST(MnemonicLabelDisplayed, AmpersandUnderlinesTheNextCharacterAndDoubledIsOne) {
    const MnemonicCase cases[] = {
        {"", "", {}},
        {"Plain", "Plain", {}},
        {"&File", "File", {0}},
        {"Save &As", "Save As", {5}},
        {"&a&b", "ab", {0, 1}},
        {"a&&b", "a&b", {}},
        {"&&", "&", {}},
        {"&&&x", "&x", {1}},  // "&&" is one "&", then "&x" underlines x
        // A trailing "&" has nothing to underline and is shown as it is.
        {"&", "&", {}},
        {"end&", "end&", {}},
        {"a&&&", "a&&", {}},
        // A window title as the lock caption shows it: the space is underlined.
        {"Game & Co", "Game  Co", {5}},
        {"&中文", "中文", {0}},
        {"x&😀", "x😀", {1}},  // the underline marks where the pair starts
        // Text, never markup.
        {"<b>&bold</b>", "<b>bold</b>", {3}},
        {"&lt;", "lt;", {0}},
    };
    for (const auto& c : cases) {
        QList<int> underlined;
        const QString shown = MnemonicLabel::Displayed(QString::fromUtf8(c.Text), &underlined);
        EXPECT_EQ(shown.toStdString(), c.Shown) << "text " << c.Text;
        EXPECT_EQ(std::vector<int>(underlined.begin(), underlined.end()), c.Underlined) << "text " << c.Text;
        // Without a list to fill, the same text.
        EXPECT_EQ(MnemonicLabel::Displayed(QString::fromUtf8(c.Text), nullptr), shown) << "text " << c.Text;
    }
}

}  // namespace
}  // namespace quorvelle::qt
