#include "form/StartUp.h"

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

int Start(const std::vector<std::string>& args, StartUpHost& host) {
    const StartRequest request = ParseCommandLine(args);
    switch (request.action) {
        case StartRequest::Action::PrintHelp:
            host.Tell(StartMessage::Help, UsageText(host.ProgramName()));
            return 0;
        case StartRequest::Action::PrintVersion:
            host.Tell(StartMessage::Version, VersionText());
            return 0;
        case StartRequest::Action::Usage:
            host.Tell(StartMessage::UsageError, UsageErrorText(host.ProgramName(), request.problem));
            return kExitUsage;
        case StartRequest::Action::Run:
        case StartRequest::Action::Send:
            break;
    }

    if (const std::optional<int> status = host.CheckEnvironment()) return *status;

    if (request.action == StartRequest::Action::Send) {
        CommandOutcome outcome = CommandOutcome::Done;
        switch (host.Send(request.command, outcome)) {
            case Delivery::Delivered:
                if (outcome == CommandOutcome::Done) return 0;
                host.Tell(StartMessage::Error, std::string(OutcomeText(outcome)));
                return kExitNotDone;
            case Delivery::NoAnswer:
                host.Tell(StartMessage::Error, kNoAnswerText);
                return kExitNotRunning;
            case Delivery::NotRunning:
                if (!StartsWhenNotRunning(request.command)) {
                    host.Tell(StartMessage::Error, kNotRunningText);
                    return kExitNotRunning;
                }
                break;  // --show starts it
        }
    }

    if (host.TakeGuard() == InstanceGuard::Running) {
        if (TellsAlreadyRunning(request)) {
            const Language language = LanguageOfSettingsFile(host.SettingsFilePath(), host.SystemLanguage());
            host.ShowAlreadyRunning(std::string(kAppTitle) +
                                    std::string(TextOf(TextId::AlreadyRunningSuffix, language)));
        }
        return 0;
    }
    return host.RunForm(request.minimized);
}

}  // namespace

int StartUp(const std::vector<std::string>& args, StartUpHost& host) {
    try {
        return Start(args, host);
    } catch (const StartFailure& failure) {
        const Language language = LanguageOfSettingsFile(host.SettingsFilePath(), host.SystemLanguage());
        host.Tell(StartMessage::Failure, Text(failure.Text(), language) + failure.what());
        return kExitStartFailed;
    }
}

}  // namespace quorvelle
