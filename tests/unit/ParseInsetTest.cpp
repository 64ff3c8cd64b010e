/*
 * Runs two tables of texts through ParseInset, one it must turn into numbers and one it must
 * refuse. Refused texts also go through TryParseInset, which must come back empty where ParseInset
 * carries a message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lock/ParseInset.h"

namespace quorvelle {
namespace {

TEST(ParseInset, AcceptsThePlatformFormsOfAnInsetFrom0Up) {
    struct Case {
        const char* Text;
        std::int32_t Value;
    };
    // A minus sign passes only before zero, in decimal or hex.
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
        const Result<std::int32_t> parsed = ParseInset(c.Text);
        // An assert, because the value is read next.
        ASSERT_TRUE(parsed.Ok()) << c.Text;
        EXPECT_EQ(parsed.Value(), c.Value) << c.Text;
    }
    // The explicit length 5 keeps the NUL and "ab" in the string; the literal alone would stop at
    // "12".
    EXPECT_EQ(ParseInset(std::string("12\0ab", 5)).Value(), 12);  // a NUL ends the text
}

TEST(ParseInset, RejectsEverythingElseWithTheConversionMessage) {
    // $FFFFFFFF must fail, not wrap to -1.
    const std::vector<const char*> bad = {
        "", "abc", " ", "-", "+", "$", "0x", "x", "12 ", "\t12", "1 2", "1.5", "1e3", "--1", "+-1", "- 1", "$G", "0x1g",
        "12abc", "2147483648", "-2147483649", "$100000000", "$-1", "１２",
        // No inset is below 0, whichever form gives it.
        "-1", "-5", "  -17", "-2147483648", "-$10", "$FFFFFFFF", "$80000000", "-$7FFFFFFF"};
    for (const char* text : bad) {
        EXPECT_FALSE(TryParseInset(text).has_value()) << '"' << text << '"';
        const Result<std::int32_t> parsed = ParseInset(text);
        ASSERT_FALSE(parsed.Ok()) << '"' << text << '"';
        // The message quotes the text unchanged, so an empty one gives ''.
        EXPECT_EQ(parsed.Failed().Message, std::string("'") + text + "' is not a valid integer value");
    }
}

}  // namespace
}  // namespace quorvelle
