/*
 * Checks how a program's arguments become a StartRequest, how command names and values map onto
 * each other, and what the usage, error and version texts say. Want and Wrong build the expected
 * requests, which the parsing table compares with what ParseCommandLine returns. The name test
 * joins the two halves: it feeds CommandName's output to CommandNamed and, with "--" in front, to
 * ParseCommandLine. The tests share no state, and they pin texts whole or by fragments, so a
 * change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include "core/Version.h"
#include "form/CommandLine.h"

namespace quorvelle {
namespace {

using Action = StartRequest::Action;

// The defaults let a row name just what differs: Want(Action::Run) is a start that is not
// minimized, with Show as its command and an empty problem text.
StartRequest Want(Action action, bool minimized = false, ControlCommand command = ControlCommand::Show,
                  std::string problem = {}) {
    return StartRequest{action, minimized, command, std::move(problem)};
}

StartRequest Wrong(std::string problem) {
    return Want(Action::Usage, false, ControlCommand::Show, std::move(problem));
}

TEST(CommandLine, ParsesEachOptionAndRefusesTheRest) {
    // The number of arguments is judged before the options are: {"--help", "--bogus"} gives "one
    // option at a time", not an unknown option. An empty argument still counts as one, so {""} is
    // refused while {} is a plain run.
    const std::pair<std::vector<std::string>, StartRequest> cases[] = {
        {{}, Want(Action::Run)},
        {{"--minimized"}, Want(Action::Run, true)},
        {{"--toggle"}, Want(Action::Send, false, ControlCommand::Toggle)},
        {{"--lock"}, Want(Action::Send, false, ControlCommand::Lock)},
        {{"--unlock"}, Want(Action::Send, false, ControlCommand::Unlock)},
        {{"--show"}, Want(Action::Send, false, ControlCommand::Show)},
        {{"--exit"}, Want(Action::Send, false, ControlCommand::Exit)},
        {{"--help"}, Want(Action::PrintHelp)},
        {{"--version"}, Want(Action::PrintVersion)},
        {{"-h"}, Want(Action::PrintHelp)},
        {{"-V"}, Want(Action::PrintVersion)},
        // Exactly as written: no abbreviations, no other case, no values, no
        // short forms but the two GNU ones.
        {{"--tog"}, Wrong("unknown option '--tog'")},
        {{"--LOCK"}, Wrong("unknown option '--LOCK'")},
        {{"-H"}, Wrong("unknown option '-H'")},
        {{"-v"}, Wrong("unknown option '-v'")},
        {{"-hV"}, Wrong("unknown option '-hV'")},
        {{"-"}, Wrong("unknown option '-'")},
        {{"--lock=1"}, Wrong("unknown option '--lock=1'")},
        {{"lock"}, Wrong("unknown option 'lock'")},
        {{""}, Wrong("unknown option ''")},
        {{"--lock", "--show"}, Wrong("one option at a time")},
        {{"--minimized", "--minimized"}, Wrong("one option at a time")},
        {{"--help", "--bogus"}, Wrong("one option at a time")},
        {{"-h", "-V"}, Wrong("one option at a time")},
    };
    // args[0] on an empty vector is undefined, and the first row has no arguments, so a failure
    // there is labelled "(none)".
    for (const auto& [args, want] : cases) {
        EXPECT_EQ(ParseCommandLine(args), want) << (args.empty() ? "(none)" : args[0]);
    }
}

TEST(CommandLine, CommandNamesTravelBothWaysAndNothingElseIsACommand) {
    for (auto c : {ControlCommand::Toggle, ControlCommand::Lock, ControlCommand::Unlock, ControlCommand::Show,
                   ControlCommand::Exit}) {
        EXPECT_EQ(CommandNamed(CommandName(c)), c);
        // The option is the name behind "--".
        const StartRequest r = ParseCommandLine({"--" + std::string(CommandName(c))});
        EXPECT_EQ(r.action, Action::Send);
        EXPECT_EQ(r.command, c);
    }
    EXPECT_EQ(CommandName(ControlCommand::Toggle), "toggle");
    const std::string longName(300, 'x');
    // Names match in full and by case. "minimized" and "help" are options but not commands, and a
    // trailing newline is enough for a refusal.
    for (std::string_view other :
         {std::string_view(""), std::string_view("Toggle"), std::string_view("toggle\n"), std::string_view("--toggle"),
          std::string_view("minimized"), std::string_view("help"), std::string_view(longName)}) {
        EXPECT_EQ(CommandNamed(other), std::nullopt) << other;
    }
    // The length of 5 keeps the NUL byte in the view; built from the bare literal it would end at
    // "lock", which is a command.
    EXPECT_EQ(CommandNamed(std::string_view("lock\0", 5)), std::nullopt);
}

TEST(CommandLine, OnlyShowStartsAnInstanceAndOnlyAPlainStartSaysOneRuns) {
    EXPECT_TRUE(StartsWhenNotRunning(ControlCommand::Show));
    for (auto c : {ControlCommand::Toggle, ControlCommand::Lock, ControlCommand::Unlock, ControlCommand::Exit}) {
        EXPECT_FALSE(StartsWhenNotRunning(c)) << CommandName(c);
    }
    EXPECT_TRUE(TellsAlreadyRunning(ParseCommandLine({})));
    EXPECT_FALSE(TellsAlreadyRunning(ParseCommandLine({"--minimized"})));
}

TEST(CommandLine, TextsNameEveryOptionAndTheVersion) {
    const std::string usage = UsageText("quorvelle");
    // rfind with position 0 can match at the start alone, so this asks that the text begins with
    // the usage line.
    EXPECT_EQ(usage.rfind("Usage: quorvelle [OPTION]\n", 0), 0u);
    // The newline and the spaces pin each option to the start of its line: six spaces fill the
    // room that "  -h, " takes where there is a short form.
    for (const char* option : {"\n      --minimized ", "\n      --toggle ", "\n      --lock ", "\n      --unlock ",
                               "\n      --show ", "\n      --exit ", "\n  -h, --help ", "\n  -V, --version "}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(usage.back(), '\n');
}

// Each program's help speaks of its own instance and settings file, and
// names every setting the file takes.
TEST(CommandLine, TheHelpSpeaksOfItsOwnPlatform) {
    struct Case {
        HelpPlatform Platform;
        const char* Instance;
        const char* File;
        // Text that belongs to the other platform's help and must be absent here, such as
        // "display" on Windows.
        const char* NotSaid;
    };
    for (const Case& c :
         {Case{HelpPlatform::Linux, "(one instance per user and display).\n",
               "$XDG_CONFIG_HOME/Quorvelle/Quorvelle.ini", "beside the program"},
          Case{HelpPlatform::Windows, "(one instance per user).\n", "Quorvelle.ini beside the program", "display"}}) {
        const std::string usage = UsageText("quorvelle", c.Platform);
        EXPECT_NE(usage.find(c.Instance), std::string::npos) << usage;
        EXPECT_NE(usage.find(c.File), std::string::npos) << usage;
        EXPECT_EQ(usage.find(c.NotSaid), std::string::npos) << usage;
        for (const char* setting : {"ShowKey", "LockKey", "FreeKey", "TitleHeight", "BorderWidth",
                                    "ClipTo=Window|Client|Monitor", "Language=zh|en", "[AutoLock]"}) {
            EXPECT_NE(usage.find(setting), std::string::npos) << setting;
        }
    }
}

TEST(CommandLine, AWrongCommandLineSaysSoInOneLineAndPointsToTheHelp) {
    EXPECT_EQ(UsageErrorText("quorvelle", "unknown option '-x'"),
              "quorvelle: unknown option '-x'\nTry 'quorvelle --help'.\n");
    EXPECT_EQ(UsageErrorText("quorvelle.exe", "one option at a time"),
              "quorvelle.exe: one option at a time\nTry 'quorvelle.exe --help'.\n");
}

TEST(CommandLine, TheVersionReadsAsHelp2manReadsIt) {
    const std::string version = VersionText();
    // Name and version alone on the first line, from the one version source.
    EXPECT_EQ(version.substr(0, version.find('\n')), std::string("quorvelle ") + kVersion);
    // The number is pinned here as well, so raising kVersion has to change this line.
    EXPECT_EQ(std::string(kVersion), "0.3");
    EXPECT_NE(version.find("\nCopyright (c) 2026 Quorvelle developers\n"), std::string::npos) << version;
    EXPECT_NE(version.find("\nMIT License"), std::string::npos) << version;
    // Unlike the usage text, the version text ends without a newline.
    EXPECT_NE(version.back(), '\n');
}

}  // namespace
}  // namespace quorvelle
