/*
 * Runs StartUp against a fake host that logs the calls made on it and answers from fields the test
 * has set. A test fills in those fields, passes the command-line arguments, then compares the
 * returned status and the whole log, so a call that is missing, extra or out of order fails it.
 * The fields must be set before StartUp runs, since the fake reads them as it is called. Tests
 * with several cases build a new host for each, so no log carries over.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "form/StartUp.h"
#include "tests/support/TestFiles.h"

namespace quorvelle {
namespace {

using CallLog = std::vector<std::string>;

// A program's side of the start-up, each call named in `Calls`.
class FakeStartUpHost : public StartUpHost {
public:
    // Empty means nothing is missing; a value ends the start and becomes its exit status.
    std::optional<int> EnvironmentMissing;
    Delivery Answer = Delivery::Delivered;
    CommandOutcome Outcome = CommandOutcome::Done;
    InstanceGuard Guard = InstanceGuard::Acquired;
    int FormStatus = 0;
    bool FormRefused = false;  // the system refuses the form's window
    bool BoxRefused = false;   // the system refuses the window a box needs
    // ProgramName, SettingsFilePath and SystemLanguage leave no entry here, so the tests don't fix
    // when or how often they are asked.
    CallLog Calls;

    std::string ProgramName() override { return "qv"; }
    StartStep Tell(StartMessage kind, const std::string& text) override {
        // Indexed by the enum's numeric value, so the order must match StartMessage's; a kind
        // added there needs a name here, or the lookup reads the wrong name or past the end.
        static const char* const kNames[] = {"Help", "Version", "UsageError", "Error", "Failure"};
        Calls.push_back(std::string(kNames[static_cast<int>(kind)]) + ": " + text);
        // Only the version is always said in a box.
        return kind == StartMessage::Version ? Box() : std::nullopt;
    }
    std::optional<int> CheckEnvironment() override {
        Calls.push_back("CheckEnvironment");
        return EnvironmentMissing;
    }
    Delivery Send(ControlCommand command, CommandOutcome& outcome) override {
        Calls.push_back("Send " + std::string(CommandName(command)));
        // Filled in whatever Answer is, so a test of an undelivered command still hands StartUp an
        // outcome of Done unless it sets another.
        outcome = Outcome;
        return Answer;
    }
    InstanceGuard TakeGuard() override {
        Calls.push_back("TakeGuard");
        return Guard;
    }
    std::string Settings;  // the settings file's path
    // Chinese by default, which is why the "a second start" row expects the Chinese box; a test
    // expecting English text has to set this.
    Language System = Language::Chinese;
    std::string SettingsFilePath() override { return Settings; }
    Language SystemLanguage() override { return System; }
    StartStep ShowAlreadyRunning(const std::string& text) override {
        Calls.push_back("Box: " + text);
        return Box();
    }
    Result<int, StartFailure> RunForm(bool minimized) override {
        Calls.push_back(minimized ? "RunForm minimized" : "RunForm");
        // The detail starts with a space because it is joined straight onto the text of the
        // TextId. The call is logged before this, so a refused form still shows as tried.
        if (FormRefused) return StartFailure{TextId::WindowNotCreated, " (Form, error 8)"};
        return FormStatus;
    }
    // An empty step lets the start go on, a failure ends it. Callers log their own entry first, so
    // a refused box appears in the log before the failure it causes.
    StartStep Box() const {
        if (BoxRefused) return StartFailure{TextId::WindowNotCreated, " (App, error 1400)"};
        return std::nullopt;
    }
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    Delivery answer;
    InstanceGuard guard;
    // Serves both as what RunForm returns and as what StartUp must return. The 7 of the plain
    // start shows the form's status is passed through; in rows that never reach RunForm only the
    // second use counts.
    int status;
    CallLog calls;
};

// The answer matters only to rows that send a command, the guard only to those that get as far as
// taking it. With NotRunning, --exit ends with status 1 and an error, while --show goes on to
// TakeGuard and RunForm.
TEST(StartUp, EachPathEndsWithItsStatus) {
    const std::string help = "Help: " + UsageText("qv");
    const std::string usage = "UsageError: " + UsageErrorText("qv", ParseCommandLine({"--bogus"}).problem);
    const auto delivered = Delivery::Delivered, noAnswer = Delivery::NoAnswer, notRunning = Delivery::NotRunning;
    const auto acquired = InstanceGuard::Acquired, running = InstanceGuard::Running;
    const Case cases[] = {
        {"a plain start", {}, delivered, acquired, 7, {"CheckEnvironment", "TakeGuard", "RunForm"}},
        {"tray-only", {"--minimized"}, delivered, acquired, 0, {"CheckEnvironment", "TakeGuard", "RunForm minimized"}},
        {"unguarded runs all the same",
         {},
         delivered,
         InstanceGuard::Unguarded,
         0,
         {"CheckEnvironment", "TakeGuard", "RunForm"}},
        {"help needs nothing", {"--help"}, delivered, acquired, 0, {help}},
        {"version", {"--version"}, delivered, acquired, 0, {"Version: " + VersionText()}},
        {"a wrong command line", {"--bogus"}, delivered, acquired, 2, {usage}},
        {"a command taken", {"--toggle"}, delivered, acquired, 0, {"CheckEnvironment", "Send toggle"}},
        {"a command unanswered",
         {"--lock"},
         noAnswer,
         acquired,
         1,
         {"CheckEnvironment", "Send lock", "Error: Quorvelle did not answer"}},
        {"a command with none running",
         {"--unlock"},
         notRunning,
         acquired,
         1,
         {"CheckEnvironment", "Send unlock", "Error: Quorvelle is not running"}},
        {"--exit with none running",
         {"--exit"},
         notRunning,
         acquired,
         1,
         {"CheckEnvironment", "Send exit", "Error: Quorvelle is not running"}},
        {"--show starts one",
         {"--show"},
         notRunning,
         acquired,
         0,
         {"CheckEnvironment", "Send show", "TakeGuard", "RunForm"}},
        {"--show unanswered starts none",
         {"--show"},
         noAnswer,
         acquired,
         1,
         {"CheckEnvironment", "Send show", "Error: Quorvelle did not answer"}},
        {"a second start", {}, delivered, running, 0, {"CheckEnvironment", "TakeGuard", "Box: Quorvelle已经在运行！"}},
        {"a second tray-only start leaves quietly",
         {"--minimized"},
         delivered,
         running,
         0,
         {"CheckEnvironment", "TakeGuard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStartUpHost host;
        host.Answer = c.answer;
        host.Guard = c.guard;
        host.FormStatus = c.status;
        EXPECT_EQ(StartUp(c.args, host), c.status);
        EXPECT_EQ(host.Calls, c.calls);
    }
}

TEST(StartUp, AWindowRefusedEndsTheStartWithAFailureSaidInTheUsersLanguage) {
    const std::string english = std::string(TextOf(TextId::WindowNotCreated, Language::English)) + " (Form, error 8)";
    const std::string chinese = std::string(TextOf(TextId::WindowNotCreated, Language::Chinese)) + " (Form, error 8)";
    for (const Language system : {Language::English, Language::Chinese}) {
        FakeStartUpHost host;
        host.FormRefused = true;
        host.System = system;
        EXPECT_EQ(StartUp({}, host), kExitStartFailed);
        // Without this, a constant of 0 would satisfy the check above while reporting success.
        EXPECT_NE(kExitStartFailed, 0);
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(host.Calls, (CallLog{"CheckEnvironment", "TakeGuard", "RunForm",
                                       "Failure: " + (system == Language::English ? english : chinese)}));
    }
}

// The fake's Tell opens a box only for Version, so reporting the failure still works while boxes
// are refused. For --version the log holds the version text, then the failure, and the status is
// kExitStartFailed.
TEST(StartUp, ABoxWhoseWindowIsRefusedEndsTheStartWithTheFailure) {
    const std::string failure =
        "Failure: " + std::string(TextOf(TextId::WindowNotCreated, Language::English)) + " (App, error 1400)";
    const struct {
        std::vector<std::string> Args;
        InstanceGuard Guard;
        CallLog Calls;
    } cases[] = {
        {{"--version"}, InstanceGuard::Acquired, {"Version: " + VersionText(), failure}},
        {{}, InstanceGuard::Running, {"CheckEnvironment", "TakeGuard", "Box: Quorvelle is already running!", failure}},
    };
    for (const auto& c : cases) {
        FakeStartUpHost host;
        host.BoxRefused = true;
        host.Guard = c.Guard;
        host.System = Language::English;
        EXPECT_EQ(StartUp(c.Args, host), kExitStartFailed);
        EXPECT_EQ(host.Calls, c.Calls);
    }
}

TEST(StartUp, WithoutWhatTheProgramNeedsNothingIsSentOrRun) {
    // The first element spells out its type because the list's element type is deduced from it;
    // bare braces give none. The three cases would otherwise run the form, send a command, or send
    // one that may lead to a start.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--toggle"}, {"--show"}}) {
        FakeStartUpHost host;
        host.EnvironmentMissing = 1;
        EXPECT_EQ(StartUp(args, host), 1);
        EXPECT_EQ(host.Calls, CallLog{"CheckEnvironment"});
    }
}

// The first two rows set the system to the other language, so the expected text can only come from
// the file. Section, key and value match in either case, as "[option]" with "language=ZH" shows,
// and an unknown value such as "fr" counts as no setting.
TEST(StartUp, TheAlreadyRunningBoxIsInTheLanguageOfTheSettingsElseOfTheSystem) {
    const std::string chinese = "Box: Quorvelle已经在运行！";
    const std::string english = "Box: Quorvelle is already running!";
    const struct {
        const char* Name;
        std::optional<std::string> File;  // none: no file there
        Language System;
        std::string Box;
    } cases[] = {
        {"the setting's English", "[Option]\r\nLanguage=en\r\n", Language::Chinese, english},
        {"the setting's Chinese", "[option]\nlanguage=ZH\n", Language::English, chinese},
        {"no setting", "[HotKey]\r\nLockKey=Ctrl+L\r\n", Language::English, english},
        {"an unknown one", "[Option]\r\nLanguage=fr\r\n", Language::English, english},
        {"no file", std::nullopt, Language::English, english},
        {"no file, a Chinese system", std::nullopt, Language::Chinese, chinese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made inside the loop so that a file written for one row isn't found by the next; the
        // rows without a file also check that none was created.
        test::TempDir temp{"quorvelle-startup"};
        const std::filesystem::path ini = temp.Path() / "Quorvelle.ini";
        if (c.File) test::PutFile(ini, *c.File);
        FakeStartUpHost host;
        host.Guard = InstanceGuard::Running;
        host.Settings = PathToUtf8(ini);
        host.System = c.System;
        EXPECT_EQ(StartUp({}, host), 0);
        EXPECT_EQ(host.Calls, (CallLog{"CheckEnvironment", "TakeGuard", c.Box}));
        // Only read: the running instance's file stays as it was.
        EXPECT_EQ(std::filesystem::exists(ini), c.File.has_value());
        if (c.File) {
            EXPECT_EQ(test::FileBytes(ini), *c.File);
        }
    }
}

// Here the host's path is left unset, unlike the rows above that name a file which doesn't exist.
TEST(StartUp, WithNoSettingsFileAtAllTheBoxIsInTheSystemsLanguage) {
    FakeStartUpHost host;
    host.Guard = InstanceGuard::Running;
    host.System = Language::English;
    EXPECT_EQ(StartUp({}, host), 0);
    EXPECT_EQ(host.Calls, (CallLog{"CheckEnvironment", "TakeGuard", "Box: Quorvelle is already running!"}));
}

}  // namespace
// Delivery succeeds in each row, so the outcome alone decides the status. NoWindow, for one, logs
// the check, the send and then its error text, and returns 1.
TEST(StartUp, ACommandThatCameToNothingSaysWhyAndFails) {
    struct Row {
        CommandOutcome Outcome;
        int Status;
    };
    const Row rows[] = {
        {CommandOutcome::Done, 0},         {CommandOutcome::NoWindow, 1},         {CommandOutcome::InsetsTooLarge, 1},
        {CommandOutcome::InvalidInset, 1}, {CommandOutcome::CannotHoldCursor, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(OutcomeName(row.Outcome)));
        FakeStartUpHost host;
        host.Outcome = row.Outcome;
        EXPECT_EQ(StartUp({"--lock"}, host), row.Status);
        std::vector<std::string> expected = {"CheckEnvironment", "Send lock"};
        // Done adds no message: a command that worked ends silently with 0.
        if (row.Outcome != CommandOutcome::Done) expected.push_back("Error: " + std::string(OutcomeText(row.Outcome)));
        EXPECT_EQ(host.Calls, expected);
        // Each travels under a word of its own and comes back as itself.
        EXPECT_EQ(OutcomeNamed(OutcomeName(row.Outcome)), row.Outcome);
    }
    EXPECT_EQ(OutcomeName(CommandOutcome::Done), "ok");  // what every release answered
    // An unknown word yields no outcome rather than a default one, so a caller has to handle the
    // empty result.
    EXPECT_EQ(OutcomeNamed("maybe"), std::nullopt);
}

}  // namespace quorvelle
