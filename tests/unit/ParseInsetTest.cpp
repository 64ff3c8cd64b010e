#include <gtest/gtest.h>

#include <vector>

#include "core/Exception.h"
#include "lock/ParseInset.h"

namespace quorvelle {
namespace {

TEST(ParseInset, AcceptsThePlatformFormsOfAnInsetFrom0Up) {
    struct Case {
        const char* Text;
        std::int32_t Value;
    };
    const Case cases[] = {
        {"20", 20},
        {"3", 3},
        {"0", 0},
        {"007", 7},
        {"   42", 42},
        {"+5", 5},
        {"-0", 0},
        {"  -000", 0},
        {"$1F", 31},
        {"x1f", 31},
        {"X10", 16},
        {"0x10", 16},
        {"0XfF", 255},
        {"-$0", 0},
        {"2147483647", 2147483647},
        {"$7FFFFFFF", 2147483647},
        {"$00000000000001", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInset(c.Text), c.Value) << c.Text;
    }
    EXPECT_EQ(ParseInset(std::string("12\0ab", 5)), 12);  // a NUL ends the text
}

TEST(ParseInset, RejectsEverythingElseWithTheConversionMessage) {
    const std::vector<const char*> bad = {
        "", "abc", " ", "-", "+", "$", "0x", "x", "12 ", "\t12", "1 2", "1.5", "1e3", "--1", "+-1", "- 1", "$G", "0x1g",
        "12abc", "2147483648", "-2147483649", "$100000000", "$-1", "１２",
        // No inset is below 0, whichever form gives it.
        "-1", "-5", "  -17", "-2147483648", "-$10", "$FFFFFFFF", "$80000000", "-$7FFFFFFF"};
    for (const char* text : bad) {
        EXPECT_FALSE(TryParseInset(text).has_value()) << '"' << text << '"';
        try {
            ParseInset(text);
            ADD_FAILURE() << "no exception for \"" << text << '"';
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace quorvelle
