// The start-up, written once for both programs: the command line, a command
// for the instance already running, what a start prints or shows, the
// single-instance guard, then the form until it closes. Each program
// implements the small interface it runs over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "form/CommandLine.h"
#include "text/Language.h"
#include "text/Texts.h"

namespace quorvelle {

// How a command for the running instance went.
enum class Delivery {
    Delivered,   // the instance took the command
    NotRunning,  // no instance runs (or none we may reach), or it is ending
    NoAnswer,    // one runs but did not take the command in time
};

// What a start may have to say, and where each program puts it.
enum class StartMessage {
    Help,        // the usage asked for: several lines, each ending in "\n"
    Version,     // one line, without "\n"
    UsageError,  // the problem and the usage: lines ending in "\n"
    Error,       // one line for stderr, without "\n" ("Quorvelle is not running")
    Failure,     // why the program cannot run, one line without "\n": where the user sees it, a box if need be
};

// What the single-instance guard found.
enum class InstanceGuard {
    Acquired,   // this process is the instance
    Running,    // another instance runs
    Unguarded,  // no guard could be had: run all the same
};

// What the program cannot run without was refused by the system (a window
// of its own): the host reports it, the start says so and ends.
struct StartFailure {
    TextId Text;
    std::string Detail;  // what the system said, appended to the text as it is
};
// A step of the host that may need such a thing: nothing, or what was refused.
using StartStep = std::optional<StartFailure>;

class StartUpHost {
public:
    virtual ~StartUpHost() = default;
    // How the user calls us, for the usage ("quorvelle", "quorvelle.exe").
    virtual std::string ProgramName() = 0;
    // A failure where the text needs a window of ours that the system
    // refused; what Tell(Failure) itself meets is dropped.
    virtual StartStep Tell(StartMessage kind, const std::string& text) = 0;
    // What the program needs before it can be or reach an instance (on
    // Linux, an X display); an exit status when it is missing, having said
    // why.
    virtual std::optional<int> CheckEnvironment() = 0;
    // `outcome` is what the instance made of a delivered command.
    virtual Delivery Send(ControlCommand command, CommandOutcome& outcome) = 0;
    virtual InstanceGuard TakeGuard() = 0;
    // Where the settings file would be, for the already-running box's
    // language (nothing is made for it); empty: none.
    virtual std::string SettingsFilePath() = 0;
    // The user's interface language, for when the settings choose none.
    virtual Language SystemLanguage() = 0;
    // The box of a start while another instance runs.
    virtual StartStep ShowAlreadyRunning(const std::string& text) = 0;
    // Builds the form, runs it until it closes, destroys it; the exit status.
    virtual Result<int, StartFailure> RunForm(bool minimized) = 0;
};

// The language the settings file at `path` chooses, else `system`. Only
// read: the file belongs to the instance running.
Language LanguageOfSettingsFile(const std::string& path, Language system);

// `args` without the program's own name; the process's exit status,
// kExitStartFailed after a StartFailure, which it tells.
int StartUp(const std::vector<std::string>& args, StartUpHost& host);

}  // namespace quorvelle
