/*
 * Turns the arguments into a StartRequest, builds the help, error and version texts, and
 * translates commands and outcomes to names and back. Fixed tables drive it: parsing and help walk
 * kOptions, while kCommands and kOutcomes are each searched in both directions. The functions only
 * return values; printing, sending and exit codes are left to the caller, who goes by the
 * request's action.
 */
#include "form/CommandLine.h"

#include "core/Version.h"

namespace quorvelle {

namespace {

struct CommandEntry {
    ControlCommand Command;
    const char* Name;
};

// Names without dashes, apart from the options' spellings in kOptions. A new command needs a row
// here, or CommandName gives an empty name and CommandNamed never finds it.
constexpr CommandEntry kCommands[] = {
    {ControlCommand::Toggle, "toggle"}, {ControlCommand::Lock, "lock"}, {ControlCommand::Unlock, "unlock"},
    {ControlCommand::Show, "show"},     {ControlCommand::Exit, "exit"},
};

// Every option, in the order the help lists them; one table for parsing and
// for the help, so the two never disagree. The short forms are the ones GNU
// programs give help and version, which people type without looking.
struct Option {
    const char* Short;  // nullptr: none
    const char* Long;
    StartRequest Request;
    const char* Help;
};

// Filled by position, as the rows of kOptions are, so reordering StartRequest's fields would
// change what these values mean.
StartRequest Send(ControlCommand command) {
    return StartRequest{StartRequest::Action::Send, false, command, {}};
}

const Option kOptions[] = {
    {nullptr,
     kMinimizedOption,
     {StartRequest::Action::Run, true, ControlCommand::Show, {}},
     "start with only the tray icon"},
    {nullptr, "--toggle", Send(ControlCommand::Toggle), "lock the cursor to the window in front, or release the lock"},
    {nullptr, "--lock", Send(ControlCommand::Lock),
     "lock the cursor to the window in front, unless a lock is in force"},
    {nullptr, "--unlock", Send(ControlCommand::Unlock), "release the lock in force"},
    {nullptr, "--show", Send(ControlCommand::Show), "bring the window back; start Quorvelle if it is not running"},
    {nullptr, "--exit", Send(ControlCommand::Exit), "end Quorvelle as its Exit button does"},
    {"-h", "--help", {StartRequest::Action::PrintHelp, false, ControlCommand::Show, {}}, "print this help"},
    {"-V", "--version", {StartRequest::Action::PrintVersion, false, ControlCommand::Show, {}}, "print the version"},
};

// `problem` is the bare reason, without program name or line end; UsageErrorText puts those around
// it.
StartRequest Wrong(std::string problem) {
    StartRequest request;
    request.action = StartRequest::Action::Usage;
    request.problem = std::move(problem);
    return request;
}

}  // namespace

// `args` excludes the program's own name: an empty list is a plain start. {"--lock"} gives Send
// with Lock, while {"--lock", "--show"} gives Usage, even though each is valid alone.
StartRequest ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return StartRequest{};
    if (args.size() > 1) return Wrong("one option at a time");
    for (const Option& option : kOptions) {
        // The whole argument must match, case included, so "-v" is unknown though "-V" is not. The
        // null test comes first because comparing a string with a null pointer is undefined.
        if (args[0] == option.Long || (option.Short != nullptr && args[0] == option.Short)) return option.Request;
    }
    return Wrong("unknown option '" + args[0] + "'");
}

std::string UsageText(std::string_view program, HelpPlatform platform) {
    const bool windows = platform == HelpPlatform::Windows;
    std::string text = "Usage: " + std::string(program) + " [OPTION]\n";
    text += "Keeps the mouse cursor inside one window. Without an option, starts Quorvelle\n";
    text += windows ? "(one instance per user).\n\n" : "(one instance per user and display).\n\n";
    for (const Option& option : kOptions) {
        // Both prefixes are six characters wide, so the long names line up with or without a short
        // form.
        std::string line = option.Short != nullptr ? "  " + std::string(option.Short) + ", " : "      ";
        line += option.Long;
        // Pads to the help column: "  -V, --version" is 15 characters and gets four blanks. resize
        // also cuts, so a long name over 13 characters would lose its end.
        line.resize(19, ' ');
        text += line + option.Help + "\n";
    }
    // Written by hand, unlike the list above: an option added to kOptions that goes to the running
    // instance has to be named here too.
    text += "\n--toggle, --lock, --unlock, --show and --exit go to the running instance and\n";
    text += "return at once; with none running they fail with status 1 (but --show starts it).\n";
    text += "--lock and --toggle fail with status 1, saying why, when they take no lock\n";
    text += "they asked for.\n";
    text += windows ? "\nSettings, in Quorvelle.ini beside the program:\n"
                    : "\nSettings, in $XDG_CONFIG_HOME/Quorvelle/Quorvelle.ini (~/.config when unset):\n";
    text += "  [HotKey]   ShowKey, LockKey, FreeKey (held down, frees the cursor)\n";
    text += "  [Option]   TitleHeight, BorderWidth, ClipTo=Window|Client|Monitor,\n";
    text += "             Language=zh|en\n";
    text += "  [AutoLock] <program>=Window|Client|Monitor (locks by itself when in front)\n";
    return text;
}

std::string UsageErrorText(std::string_view program, std::string_view problem) {
    return std::string(program) + ": " + std::string(problem) + "\nTry '" + std::string(program) + " --help'.\n";
}

// Ends without a line break, where UsageText and UsageErrorText end with one.
std::string VersionText() {
    // The first line as help2man and packaging scripts read it: name, version.
    return std::string("quorvelle ") + kVersion + "\n" + kCopyrightText + "\nMIT License";
}

// The view points at a string literal in kCommands, so it stays valid after the call; empty when
// the command has no row.
std::string_view CommandName(ControlCommand command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.Command == command) return entry.Name;
    }
    return {};
}

// The inverse of CommandName, matched exactly: "lock" is found, "Lock" and "--lock" give nullopt.
std::optional<ControlCommand> CommandNamed(std::string_view name) {
    for (const CommandEntry& entry : kCommands) {
        if (name == entry.Name) return entry.Command;
    }
    return std::nullopt;
}

// Has to agree with the help, which promises that --show alone among the sent options starts the
// program.
bool StartsWhenNotRunning(ControlCommand command) {
    return command == ControlCommand::Show;
}

// Decided by the minimized flag alone, whatever the action: true for a plain start, false for one
// that asked for only the tray icon.
bool TellsAlreadyRunning(const StartRequest& request) {
    return !request.minimized;
}

namespace {

// `name` is the fixed word that OutcomeNamed reads back; `text` is the sentence for people and can
// be reworded without affecting that lookup.
struct OutcomeRow {
    CommandOutcome outcome;
    std::string_view name;
    std::string_view text;
};

constexpr OutcomeRow kOutcomes[] = {
    {CommandOutcome::Done, "ok", ""},
    {CommandOutcome::NoWindow, "no-window", "No lock: no window in front that can be locked"},
    {CommandOutcome::InsetsTooLarge, "insets-too-large",
     "No lock: the title bar height and border width leave nothing of the window"},
    {CommandOutcome::InvalidInset, "invalid-inset", "No lock: the title bar height or border width is not a number"},
    {CommandOutcome::CannotHoldCursor, "cannot-hold",
     "No lock: the cursor cannot be held on this desktop (see 'Desktops' in the documentation)"},
    {CommandOutcome::BoxOpen, "box-open", "No lock: a message box of Quorvelle is open; close it first"},
};

}  // namespace

// An outcome without a row also comes out as "ok", the name of Done, so each new outcome needs its
// row in kOutcomes.
std::string_view OutcomeName(CommandOutcome outcome) {
    for (const OutcomeRow& row : kOutcomes) {
        if (row.outcome == outcome) return row.name;
    }
    return "ok";
}

// An unknown name gives nullopt rather than Done, so the caller can tell it from success.
std::optional<CommandOutcome> OutcomeNamed(std::string_view name) {
    for (const OutcomeRow& row : kOutcomes) {
        if (row.name == name) return row.outcome;
    }
    return std::nullopt;
}

// Empty for Done, which has nothing to explain.
std::string_view OutcomeText(CommandOutcome outcome) {
    for (const OutcomeRow& row : kOutcomes) {
        if (row.outcome == outcome) return row.text;
    }
    return "";
}

}  // namespace quorvelle
