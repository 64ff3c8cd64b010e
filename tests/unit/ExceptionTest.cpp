/*
 * Checks how ExceptionBoxText finishes a message for the error box: a full stop is added only when
 * the last byte is above "." in code order, so an empty text and one already ending in "." come
 * back unchanged.
 */
#include <gtest/gtest.h>

#include "core/Exception.h"

namespace quorvelle {
namespace {

TEST(ExceptionBoxText, AppendsFullStopOnlyAfterCodesAboveIt) {
    struct Case {
        const char* Message;
        const char* Shown;
    };
    const Case cases[] = {
        {"", ""},
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Unable to write to C:\\Q\\Quorvelle.ini", "Unable to write to C:\\Q\\Quorvelle.ini."},
        {"ends in a digit 7", "ends in a digit 7."},
        {"already.", "already."},
        {"blank ", "blank "},
        {"bang!", "bang!"},
        {"dash-", "dash-"},
        {"comma,", "comma,"},
        {"slash/", "slash/."},  // "/" is above "."
        {"运行", "运行."},      // a double-byte character's last byte is above it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExceptionBoxText(c.Message), c.Shown) << c.Message;
    }
    // These are the codes 0x21 to 0x2D, every one from "!" up to just below ".".
    for (char c : std::string("!\"#$%&'()*+,-")) {
        EXPECT_EQ(ExceptionBoxText(std::string("x") + c), std::string("x") + c);
    }
}

}  // namespace
}  // namespace quorvelle
