// The command line: what a start is asked to do (run, or give a command to
// the instance already running), the commands themselves as they travel to
// that instance, and the texts a start prints.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelle {

// What `quorvelle --toggle` and the like ask of the running instance.
enum class ControlCommand { Toggle, Lock, Unlock, Show, Exit };

// What the running instance made of a command, as it answers it.
enum class CommandOutcome {
    Done,              // done; for --lock and --toggle, a lock is in force (or --toggle ended one)
    NoWindow,          // no lock: nothing lockable in front
    InsetsTooLarge,    // no lock: the insets leave nothing of the window
    InvalidInset,      // no lock: an inset is no number
    CannotHoldCursor,  // no lock: nothing can hold the cursor on this desktop
    BoxOpen,           // no lock: a box of ours waits to be closed
};

// How the instance answers a command it took, before it shows anything of it.
using CommandAnswer = std::function<void(CommandOutcome)>;

// The word an outcome travels under ("ok" for Done, which every release
// answered), and back; nullopt for a word that names none.
std::string_view OutcomeName(CommandOutcome outcome);
std::optional<CommandOutcome> OutcomeNamed(std::string_view name);
// The line a command that came to nothing prints on stderr; "" for Done.
std::string_view OutcomeText(CommandOutcome outcome);

struct StartRequest {
    enum class Action {
        Run,           // be the instance: with the window, or tray-only when minimized
        Send,          // give `command` to the instance already running
        PrintHelp,     // usage, status 0
        PrintVersion,  // the version, status 0
        Usage,         // a command line we do not take: `problem` and a pointer to --help on stderr, status 2
    };
    Action action = Action::Run;
    bool minimized = false;
    ControlCommand command = ControlCommand::Show;
    std::string problem;

    friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

constexpr const char* kMinimizedOption = "--minimized";
constexpr const char* kNotRunningText = "Quorvelle is not running";
constexpr const char* kNoAnswerText = "Quorvelle did not answer";
constexpr int kExitNotRunning = 1;
constexpr int kExitUsage = 2;
// A command the instance took that came to nothing (--lock with no lock).
constexpr int kExitNotDone = 1;
// Something the program cannot run without was refused (a window of its own).
constexpr int kExitStartFailed = 1;

// `args` without the program's own name. No arguments: Run, as always.
StartRequest ParseCommandLine(const std::vector<std::string>& args);

// Whose help it is: one instance per user on Windows, per user and display
// on Linux, and the settings file kept in a different place.
enum class HelpPlatform { Windows, Linux };
#ifdef _WIN32
constexpr HelpPlatform kThisHelpPlatform = HelpPlatform::Windows;
#else
constexpr HelpPlatform kThisHelpPlatform = HelpPlatform::Linux;
#endif

// The help text, lines ending in "\n"; `program` is how the user calls us.
std::string UsageText(std::string_view program, HelpPlatform platform = kThisHelpPlatform);
// What a wrong command line prints on stderr: the problem in one line, then
// "Try '<program> --help'." as GNU programs say it.
std::string UsageErrorText(std::string_view program, std::string_view problem);
// "quorvelle <version>" on the first line, then the copyright and licence;
// no "\n" after the last line, which a box would show as an empty one.
std::string VersionText();

// The name a command travels under ("toggle"), and back; nullopt for any
// text that names no command, so that what arrives is checked.
std::string_view CommandName(ControlCommand command);
std::optional<ControlCommand> CommandNamed(std::string_view name);

// A command that finds no instance fails, but --show starts one.
bool StartsWhenNotRunning(ControlCommand command);
// A start while another instance runs says so in a box; a minimized start
// (the session starting us) asked for nothing to be shown and leaves quietly.
bool TellsAlreadyRunning(const StartRequest& request);

}  // namespace quorvelle
