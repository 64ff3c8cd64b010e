/*
 * Pins, character for character, the text that registers the program to start with the session: a
 * Windows command line, and a desktop entry with its Exec argument. Any change to the wording or
 * the escaping therefore has to be made here too. The last two tests work as a pair:
 * DesktopEntryStarts has to accept what DesktopEntryText writes, and also judge entries written by
 * hand.
 */
#include <gtest/gtest.h>

#include "form/Autostart.h"

namespace quorvelle {
namespace {

TEST(Autostart, RunValueQuotesTheExeAndStartsMinimized) {
    // Without the quotes the command would break at the space in "Program Files". The second path
    // has no space and is quoted all the same; backslashes and non-ASCII letters go through
    // unchanged.
    EXPECT_EQ(RunValueText("C:\\Program Files\\Quorvelle\\quorvelle.exe"),
              "\"C:\\Program Files\\Quorvelle\\quorvelle.exe\" --minimized");
    EXPECT_EQ(RunValueText("D:\\游戏\\quorvelle.exe"), "\"D:\\游戏\\quorvelle.exe\" --minimized");
}

TEST(Autostart, ExecArgumentsQuotedAndEscapedAsTheDesktopEntryRulesSay) {
    // Two escapings follow each other. For a\b the quoting rule doubles the backslash, then the
    // string-value rule doubles both, giving four; each is written twice again in these literals.
    // A tab needs only the second rule, hence a single backslash before the t. An empty argument
    // becomes a pair of quotes, or it would vanish from the command.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/quorvelle", "/usr/bin/quorvelle"},
        {"/home/li/游戏/quorvelle", "/home/li/游戏/quorvelle"},  // not reserved: left bare
        {"/opt/my apps/quorvelle", "\"/opt/my apps/quorvelle\""},
        {"/opt/100%/quorvelle", "/opt/100%%/quorvelle"},  // a literal % is %%, quoted or not
        {"/opt/a$b", "\"/opt/a\\\\$b\""},                 // \$ in quotes, its \ escaped as a string value
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},             // four backslashes for one
        {"/opt/\"x\"", "\"/opt/\\\\\"x\\\\\"\""},
        {"/opt/`x`", "\"/opt/\\\\`x\\\\`\""},
        {"/opt/it's", "\"/opt/it's\""},
        {"/opt/a;b", "\"/opt/a;b\""},
        {"/opt/~x", "\"/opt/~x\""},
        {"/opt/a\tb", "\"/opt/a\\tb\""},
        {"/opt/a\nb", "\"/opt/a\\nb\""},
        {"/opt/a=b", "/opt/a=b"},
        {"", "\"\""},
    };
    for (const auto& [argument, written] : cases) {
        EXPECT_EQ(DesktopExecArgument(argument), written) << argument;
    }
}

TEST(Autostart, DesktopEntryStartsTheBinaryMinimized) {
    // The space in this path forces the quotes, and --minimized has to stay outside them to remain
    // an argument of its own.
    const std::string text = DesktopEntryText("/opt/my apps/quorvelle");
    EXPECT_EQ(text,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quorvelle\n"
              "Comment=Keeps the mouse cursor inside one window (Ctrl+L)\n"
              "Exec=\"/opt/my apps/quorvelle\" --minimized\n"
              "Icon=quorvelle\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(DesktopEntryStarts(text));
}

TEST(Autostart, AnEntryWrittenByAnyoneStartsUnlessItTurnsItselfOff) {
    // Only keys inside the [Desktop Entry] group count, and either of two can turn it off:
    // Hidden=true or X-GNOME-Autostart-enabled=false. Comments and blank lines may come before the
    // group, lines may end in CR LF, and spaces may surround the equals sign.
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nExec=quorvelle\n", true},
        {"[Desktop Entry]\r\nExec=quorvelle\r\nHidden=false\r\n", true},
        {"# by hand\n\n[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=quorvelle\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nHidden=True\n", true},  // booleans are lower case; this is no "true"
        {"[Desktop Entry]\nExec=q\n[Desktop Action x]\nHidden=true\n", true},  // another group's key
        {"#Hidden=true\n[Desktop Entry]\n", true},
        {"[Desktop Action x]\nExec=q\n", false},  // no entry at all
        {"", false},
    };
    for (const auto& [text, starts] : cases) {
        EXPECT_EQ(DesktopEntryStarts(text), starts) << text;
    }
}

}  // namespace
}  // namespace quorvelle
