/*
 * Takes one run of the program from its arguments to its exit status, with whatever is shown, sent
 * or guarded going through the StartUpHost. Start first answers what needs no environment, then
 * checks the environment, passes a command to a running instance, takes the single-instance guard
 * and at last runs the form, returning at the first step that settles the run. A StartFailure on
 * the way comes back to StartUp, which tells it in the settings file's language and ends with
 * kExitStartFailed.
 */
#include "form/StartUp.h"

#include <utility>

#include "form/FormLayout.h"
#include "form/MainForm.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

namespace quorvelle {

Language LanguageOfSettingsFile(const std::string& path, Language system) {
    if (path.empty()) return system;
    const IniFile file = IniFile::Load(path);
    return ChooseLanguage(ParseLanguage(file.Document().Get(kSectionOption, kKeyLanguage).value_or("")), system);
}

namespace {

// The exit status once `text` is told, or what kept it from being told.
Result<int, StartFailure> TellAndEnd(StartUpHost& host, StartMessage kind, const std::string& text, int status) {
    // A refused message outweighs `status`: a usage error that could not be told ends as a
    // StartFailure, not with kExitUsage.
    if (StartStep refused = host.Tell(kind, text)) return std::move(*refused);
    return status;
}

Result<int, StartFailure> Start(const std::vector<std::string>& args, StartUpHost& host) {
    const StartRequest request = ParseCommandLine(args);
    switch (request.action) {
        case StartRequest::Action::PrintHelp:
            return TellAndEnd(host, StartMessage::Help, UsageText(host.ProgramName()), 0);
        case StartRequest::Action::PrintVersion:
            return TellAndEnd(host, StartMessage::Version, VersionText(), 0);
        case StartRequest::Action::Usage:
            return TellAndEnd(host, StartMessage::UsageError, UsageErrorText(host.ProgramName(), request.problem),
                              kExitUsage);
        case StartRequest::Action::Run:
        case StartRequest::Action::Send:
            break;
    }

    // Comes after the help, version and usage answers, so those need no environment. The host has
    // already said why, so the status goes back without a message.
    if (const std::optional<int> status = host.CheckEnvironment()) return *status;

    if (request.action == StartRequest::Action::Send) {
        CommandOutcome outcome = CommandOutcome::Done;
        switch (host.Send(request.command, outcome)) {
            case Delivery::Delivered:
                if (outcome == CommandOutcome::Done) return 0;
                return TellAndEnd(host, StartMessage::Error, std::string(OutcomeText(outcome)), kExitNotDone);
            case Delivery::NoAnswer:
                return TellAndEnd(host, StartMessage::Error, kNoAnswerText, kExitNotRunning);
            case Delivery::NotRunning:
                if (!StartsWhenNotRunning(request.command)) {
                    return TellAndEnd(host, StartMessage::Error, kNotRunningText, kExitNotRunning);
                }
                break;  // --show starts it
        }
    }

    // Only Running stops the start; Unguarded goes on to the form as Acquired does. A command that
    // starts the program passes here too, and ends here if an instance is found after all.
    if (host.TakeGuard() == InstanceGuard::Running) {
        if (TellsAlreadyRunning(request)) {
            const Language language = LanguageOfSettingsFile(host.SettingsFilePath(), host.SystemLanguage());
            if (StartStep refused = host.ShowAlreadyRunning(
                    std::string(kAppTitle) + std::string(TextOf(TextId::AlreadyRunningSuffix, language)))) {
                return std::move(*refused);
            }
        }
        return 0;
    }
    return host.RunForm(request.minimized);
}

}  // namespace

int StartUp(const std::vector<std::string>& args, StartUpHost& host) {
    const Result<int, StartFailure> started = Start(args, host);
    if (started.Ok()) return started.Value();
    const StartFailure& failure = started.Failed();
    const Language language = LanguageOfSettingsFile(host.SettingsFilePath(), host.SystemLanguage());
    // Said where no window of ours is needed: nothing more can fail here.
    host.Tell(StartMessage::Failure, Text(failure.Text, language) + failure.Detail);
    return kExitStartFailed;
}

}  // namespace quorvelle
