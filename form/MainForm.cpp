/*
 * Runs the form: it ties the window's controls, the cursor lock, the automatic lock, three hot
 * keys, the tray icon and the settings file together. An event enters through Dispatch, Run picks
 * its handler, and a Failure the handler returns ends in the exception box. The lock calls back
 * into the form when it starts, ends or cannot be made, and those calls update the caption and the
 * tray. Create has to come first, because it reads the settings that the save at the end builds
 * on. Three flags steer the rest: one for an exit begun, one for teardown done, one for a box on
 * screen.
 */
#include "form/MainForm.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/Exception.h"
#include "text/Texts.h"

namespace quorvelle {

std::string RefusedKeysNotice(const std::vector<std::string>& keyTexts, Language language) {
    return RefusedKeysText(keyTexts, language);
}

// The parts are built from `services_`, not from the parameter, which has been moved from by then.
// The order of `keys_` must follow the values of HotKeySlot, because Key uses the slot as an
// index.
MainForm::MainForm(MainFormView& controls, ProgramWindow& app, FormServices services)
    : controls_(controls),
      app_(app),
      services_(std::move(services)),
      lock_(services_.Lock, services_.Tick),
      autoLock_(lock_, services_.Lock, services_.Programs),
      keys_{KeySlot{{services_.HotKeys, HotKeySlot::Show}}, KeySlot{{services_.HotKeys, HotKeySlot::Lock}},
            KeySlot{{services_.HotKeys, HotKeySlot::Free}}},
      tray_(services_.Tray) {
    lock_.SetListener(this);
}

// The order matters: the caption is set before the title and the tray read it, the controls' first
// values are taken as defaults before the file's replace them, and the language is settled before
// any notice about refused keys is worded. The automatic lock comes last, when insets, clip mode
// and program list are in place.
Failure MainForm::Create() {
    controls_.SetCaption(app_.Title());
    controls_.SetClientHeight(kClientHeightClosed);
    controls_.SetSettingsAreaOpen(false);
    controls_.SetTitleText(controls_.Caption() + " v" + kVersion);
    controls_.SetIntroText(std::string(TextOf(TextId::Intro)));
    controls_.SetAuthorText(std::string(TextOf(TextId::Author)));
    controls_.SetEMailText(std::string(TextOf(TextId::EMail)));

    tray_.Show(controls_.Caption());

    // Goes through Dispatch like other events instead of calling OnMinimized directly. The
    // callback holds `this`, so the form must outlive any call the window makes to it.
    app_.SetOnMinimize([this] { Dispatch(form_event::Control{&MainForm::OnMinimized}); });

    settings_.Open(services_.SettingsPath, services_.SettingsNewline);
    // What the controls hold now is what a value the file lacks keeps.
    Settings defaults;
    defaults.ShowKey = controls_.ShowKey();
    defaults.LockKey = controls_.LockKey();
    defaults.TitleHeight = controls_.TitleHeightText();
    defaults.BorderWidth = controls_.BorderWidthText();
    settingsRead_ = settings_.Read(defaults, services_.KeyNames, services_.SettingsCodec);
    const Settings& read = settingsRead_.Values;
    controls_.SetShowKey(read.ShowKey);
    controls_.SetLockKey(read.LockKey);
    controls_.SetTitleHeightText(read.TitleHeight);
    controls_.SetBorderWidthText(read.BorderWidth);
    // The exit tells a text the user changed from what the edit showed.
    std::string titleHeightShown = controls_.TitleHeightText();
    settingsRead_.ShownInsets(std::move(titleHeightShown), controls_.BorderWidthText());
    lock_.SetClipMode(read.ClipTo);
    autoLock_.SetPrograms(read.AutoLock);
    controls_.SetFreeKey(read.FreeKey);
    // Sets only the language shown. `chosenLanguage_` stays untouched, so a language taken from
    // the system is not recorded as one the user picked.
    language_ = quorvelle::ChooseLanguage(ParseLanguage(read.Language.value_or("")), services_.SystemLanguage);
    ShowLanguage();

    // The codes are read back from the edits after the file's values went in, so what is
    // registered is what the user sees. Applied is kept even if the system refuses the key, since
    // the notice below takes its name from there.
    for (const HotKeySlot slot : {HotKeySlot::Show, HotKeySlot::Lock}) {
        Key(slot).Applied = EditedKey(slot);
        Key(slot).Registration.Register(Key(slot).Applied);
    }
    Key(HotKeySlot::Free).Applied = read.FreeKey;
    // No free key is the default: nothing to register.
    const HotKeyCode freeKey = Key(HotKeySlot::Free).Applied;
    if (!HotKeyCodeToText(freeKey, services_.KeyNames).empty()) Key(HotKeySlot::Free).Registration.Register(freeKey);
    // One notice for all three keys, after the last registration, rather than one for each
    // refusal.
    NotifyRefused({HotKeySlot::Show, HotKeySlot::Lock, HotKeySlot::Free}, settingsRead_.UnreadFreeKey);

    // A listed program may be in front already.
    return ConsiderAutoLock();
}

// Takes effect once; a second call reports no failure. The controls must still exist, because the
// save at the end reads them. The save comes last so that a file that cannot be written keeps
// neither the cursor, the icon nor the hot keys from being let go.
Failure MainForm::Destroy() {
    if (destroyed_) return std::nullopt;
    destroyed_ = true;
    exitBegun_ = true;
    // Free the cursor first: the program is going, and the locked window
    // may be too.
    lock_.ReleaseAtExit();

    tray_.Remove();
    for (KeySlot& key : keys_) key.Registration.Unregister();

    return SaveSettings();
}

// Marked as saved before the attempt, so the file is written at most once, even when the session's
// end saves first and Destroy follows. A failed write is not tried again: its failure is returned
// to the first caller, and later calls return none.
Failure MainForm::SaveSettings() {
    if (settingsSaved_) return std::nullopt;
    settingsSaved_ = true;
    if (services_.SettingsPath.empty()) return std::nullopt;  // no folder for the file: the defaults were kept
    if (!settings_.IsOpen()) settings_.Open(services_.SettingsPath, services_.SettingsNewline);
    return settings_.Write(services_.KeyNames, services_.SettingsCodec, settingsRead_, SettingsNow());
}

// The free key is the one last applied, while the other two are read from their edits. The insets
// go out as the text typed, without being parsed here.
Settings MainForm::SettingsNow() {
    Settings now;
    now.ShowKey = controls_.ShowKey();
    now.LockKey = controls_.LockKey();
    now.FreeKey = Key(HotKeySlot::Free).Applied;
    now.TitleHeight = controls_.TitleHeightText();
    now.BorderWidth = controls_.BorderWidthText();
    now.ClipTo = lock_.ChosenClipMode();
    now.AutoLock = autoLock_.Programs();
    now.Language = chosenLanguage_;
    return now;
}

// The full teardown, for an end at which no box may be shown: a failed save goes to the error log
// instead.
void MainForm::EndSession() {
    exitBegun_ = true;
    if (const Failure failed = Destroy()) services_.Errors.Write(ExceptionBoxText(failed->Message));
}

// Saves and nothing more: the lock, the icon and the hot keys stay as they are. Since the exit
// counts as begun, hot keys, tray clicks and commands do nothing from here on, while lock ticks
// still run. A later Destroy frees the rest and finds the settings already saved.
void MainForm::SaveSettingsAtSessionEnd() {
    exitBegun_ = true;
    if (const Failure failed = SaveSettings()) services_.Errors.Write(ExceptionBoxText(failed->Message));
}

// The check is for adding only. A program already listed goes straight to the toggle, so it can be
// taken off whatever its name.
void MainForm::ToggleAutoLockOfLockedProgram() {
    const std::string& program = autoLock_.LockedProgram();
    // A name the file cannot hold is not listed rather than written wrongly.
    if (!program.empty() && !autoLock_.LockedProgramListed() &&
        !CanListProgram(settings_.File().Document(), services_.SettingsCodec, program)) {
        tray_.Notify(Text(TextId::ProgramNotListed, language_));
        return;
    }
    autoLock_.ToggleLockedProgram();
}

// The client height is the only record of whether the area is open: 215 opens it to 329, and any
// other height closes it.
void MainForm::ToggleSettingsArea() {
    const bool open = controls_.ClientHeight() == kClientHeightClosed;
    controls_.SetClientHeight(open ? kClientHeightOpen : kClientHeightClosed);
    controls_.SetSettingsAreaOpen(open);
}

// Only marks the exit and asks the window to close. Freeing the cursor and saving are left to
// Destroy, which arrives as an event of its own.
void MainForm::Exit() {
    exitBegun_ = true;
    controls_.Close();
}

// Undoes OnMinimized: the window was hidden as well as minimized, so it is shown, then restored,
// then brought to the front.
void MainForm::ShowMainWindow() {
    app_.Show();
    app_.Restore();
    app_.Activate();
}

void MainForm::OnMinimized() {
    app_.Hide();
}

Failure MainForm::OnLockTick() {
    // The exit freed the cursor; nothing may clip it again.
    if (destroyed_) return std::nullopt;
    // Remembered from before the tick, because only a lock that ended during it calls for a new
    // look at the window in front. With no lock before the tick, there is nothing to follow up.
    const bool locked = lock_.LockedWindow() != 0;
    lock_.OnLockTick();
    // The tick found the locked window gone: what is in front now may be a
    // listed program's.
    if (locked && lock_.LockedWindow() == 0) return ConsiderAutoLock();
    return std::nullopt;
}

// The lock hears of the event first, so that the tests below see whether it is still in force. A
// foreground change brings the new window with it; after other events the window in front has to
// be asked for. While a box is up no automatic lock starts.
Failure MainForm::OnLockEvent(LockEvent event, WindowId window) {
    if (destroyed_) return std::nullopt;
    lock_.OnLockEvent(event, window);
    if (event != LockEvent::ForegroundChanged) return ConsiderAutoLock();
    if (exceptionBoxUp_) return std::nullopt;
    if (lock_.LockedWindow() == 0 && !autoLock_.Programs().empty()) HandInsets();
    return autoLock_.LockIfListed(window);
}

Failure MainForm::ConsiderAutoLock() {
    // Asks for the window in front only when it could matter; the box up
    // may be the failure of the last such lock.
    if (lock_.LockedWindow() != 0 || exceptionBoxUp_ || autoLock_.Programs().empty()) return std::nullopt;
    HandInsets();
    return autoLock_.LockIfListed(services_.Lock.ForegroundWindow());
}

// Texts are compared, not numbers, so the insets are parsed and handed over only after an edit
// changed: "30" twice is skipped, "30" then "030" is parsed again. The copies are kept before the
// strings are moved from. Call this before any step that may start a lock, or it would use the
// insets handed over last.
void MainForm::HandInsets() {
    std::string titleHeight = controls_.TitleHeightText();
    std::string borderWidth = controls_.BorderWidthText();
    if (titleHeight == handedTitleHeight_ && borderWidth == handedBorderWidth_) return;
    handedTitleHeight_ = titleHeight;
    handedBorderWidth_ = borderWidth;
    lock_.SetInsets(ReadInset(std::move(titleHeight)), ReadInset(std::move(borderWidth)));
}

// While an exception box is up only a new lock is refused; one in force can still be ended. A
// command reports the refusal as BoxOpen, a hot key drops it silently.
LockAttempt MainForm::ToggleLock() {
    if (lock_.LockedWindow() == 0 && exceptionBoxUp_) return {LockOutcome::Refused, std::nullopt};
    HandInsets();
    return lock_.ToggleLock();
}

// Called by the lock, whichever way it began, so the caption, the automatic lock's record and the
// tray follow a hot key, a command and a listed program alike.
void MainForm::LockStarted(WindowId window, const std::string& title) {
    controls_.SetLockCaption(title);
    autoLock_.LockStarted(window);
    tray_.ShowLocked(title);
}

// `how` is passed on so that the automatic lock can tell one kind of end from another.
void MainForm::LockEnded(WindowId window, LockEnd how) {
    controls_.SetLockCaption(Text(TextId::NoLockedWindow, language_));
    autoLock_.LockEnded(window, how);
    // At exit the icon goes next; nothing to show on it.
    if (how != LockEnd::AtExit) tray_.ShowUnlocked();
}

// Builds one notice from the unread text, if there is one, and the slots whose registration
// reports a refusal; with neither, nothing is shown. Applied must already hold the code asked for,
// since the name comes from it.
void MainForm::NotifyRefused(const std::vector<HotKeySlot>& slots, const std::string& unread) {
    std::vector<std::string> refused;
    if (!unread.empty()) refused.push_back(unread);  // a text that names no key: nothing could be asked for
    for (const HotKeySlot slot : slots) {
        const KeySlot& key = Key(slot);
        if (!key.Registration.Refused()) continue;
        std::string text = HotKeyCodeToText(key.Applied, services_.KeyNames);
        // No key asks for nothing: only a named key can be held elsewhere.
        if (!text.empty()) refused.push_back(std::move(text));
    }
    if (!refused.empty()) tray_.Notify(RefusedKeysNotice(refused, language_));
}

MainForm::KeySlot& MainForm::Key(HotKeySlot slot) {
    return keys_[static_cast<std::size_t>(slot)];
}

const MainForm::KeySlot& MainForm::Key(HotKeySlot slot) const {
    return keys_[static_cast<std::size_t>(slot)];
}

// Free leaves the switch for the last return, so a slot outside the other two cases also reads the
// free key.
HotKeyCode MainForm::EditedKey(HotKeySlot slot) {
    switch (slot) {
        case HotKeySlot::Show:
            return controls_.ShowKey();
        case HotKeySlot::Lock:
            return controls_.LockKey();
        case HotKeySlot::Free:
            break;
    }
    return controls_.FreeKey();
}

// Applied is set first because NotifyRefused names the key from it. A code without a name means no
// key: the slot is unregistered and no notice appears.
void MainForm::ApplyKey(HotKeySlot slot, HotKeyCode code) {
    KeySlot& key = Key(slot);
    key.Applied = code;
    // The old key's release will never be reported once it is gone.
    if (slot == HotKeySlot::Free && lock_.HeldFree()) lock_.SetHeldFree(false);
    if (!HotKeyCodeToText(code, services_.KeyNames).empty()) {
        key.Registration.Register(code);
        NotifyRefused({slot});
    } else {
        key.Registration.Unregister();
    }
}

// Applies the key even if the code is the same as before, so it is registered anew.
// OnKeyMayHaveChanged compares first, because its event may come with nothing changed.
void MainForm::OnKeyEdited(HotKeySlot slot) {
    ApplyKey(slot, EditedKey(slot));
}

void MainForm::OnKeyMayHaveChanged(HotKeySlot slot) {
    const HotKeyCode code = EditedKey(slot);
    if (code != Key(slot).Applied) ApplyKey(slot, code);
}

// The free key only begins a hold here. The hold ends with its release event, or in ApplyKey when
// the key is replaced meanwhile. The lock key passes on just the failure: its outcome is not
// needed, as the lock reports what the user should know through the listener calls.
Failure MainForm::OnHotKey(HotKeySlot slot) {
    if (exitBegun_) return std::nullopt;
    switch (slot) {
        case HotKeySlot::Show:
            ShowMainWindow();
            break;
        case HotKeySlot::Lock:
            return ToggleLock().Failed;
        case HotKeySlot::Free:
            lock_.SetHeldFree(true);
            break;
    }
    return std::nullopt;
}

// Like CannotHoldCursor below, an expected result and not a Failure, so it is told in the tray and
// opens no box.
void MainForm::InsetsTooLarge(WindowId /*window*/) {
    tray_.Notify(Text(TextId::InsetsTooLarge, language_));
}

void MainForm::CannotHoldCursor() {
    tray_.Notify(Text(TextId::CannotHoldCursor, language_));
}

// Show and Lock act when pressed, so their release means nothing.
void MainForm::OnHotKeyReleased(HotKeySlot slot) {
    // Once the exit began nothing clips again, not even a hold let go.
    if (exitBegun_) return;
    if (slot == HotKeySlot::Free) lock_.SetHeldFree(false);
}

void MainForm::OnHotKeysRefused(const std::vector<HotKeySlot>& keys) {
    if (exitBegun_) return;
    std::vector<HotKeySlot> refused;
    for (const HotKeySlot slot : keys) {
        HotKeyRegistration& registration = Key(slot).Registration;
        // Only a key still held: one released or refused since is not named.
        if (!registration.Held()) continue;
        // Must come before the notice: NotifyRefused skips a slot whose registration does not
        // report a refusal. If no slot is left, the list is empty and nothing is shown.
        registration.RefusedLater();
        refused.push_back(slot);
    }
    NotifyRefused(refused);
}

// The one place that records a language as the user's choice, which SettingsNow then hands to the
// save.
void MainForm::ChooseLanguage(Language language) {
    chosenLanguage_ = LanguageName(language);
    language_ = language;
    ShowLanguage();
}

// The caption is rewritten only without a lock; otherwise the title of the locked window would be
// replaced by the text for none.
void MainForm::ShowLanguage() {
    controls_.SetLanguage(language_);
    controls_.SetIntroText(Text(TextId::Intro, language_));
    if (lock_.LockedWindow() == 0) controls_.SetLockCaption(Text(TextId::NoLockedWindow, language_));
    tray_.SetLanguage(language_);
}

void MainForm::OnTrayClick(TrayClick click) {
    if (exitBegun_) return;
    switch (click) {
        case TrayClick::Right: {
            const Point at = services_.Tray.CursorPos();
            // Kept before the menu opens, because OnTrayMenuItem accepts only what this record
            // offers.
            shownMenu_ = CurrentTrayMenu();
            services_.Tray.PopupMenu(at, shownMenu_);
            break;
        }
        case TrayClick::Left:
            ShowMainWindow();
            break;
    }
}

void MainForm::OnContextMenu() {
    OnTrayClick(TrayClick::Right);
}

// Built afresh on each call, so its marks show the present state. Whether the program is listed is
// filled in only with a lock in force and the program's name known; otherwise the field keeps its
// initial value.
TrayMenu MainForm::CurrentTrayMenu() {
    TrayMenuState state;
    state.Autostart = services_.Autostart.Enabled();
    state.ClipTo = lock_.ChosenClipMode();
    state.Shown = language_;
    if (lock_.LockedWindow() != 0 && !autoLock_.LockedProgram().empty()) {
        state.LockedProgramListed = autoLock_.LockedProgramListed();
    }
    return BuildTrayMenu(state);
}

// For a tray that draws the menu itself: it leaves the same record as a right click, so a later
// choice is checked in the same way. The reference is to the form's own copy, which the next menu
// overwrites.
const TrayMenu& MainForm::OfferTrayMenu() {
    shownMenu_ = CurrentTrayMenu();
    return shownMenu_;
}

void MainForm::OnTrayMenuItem(TrayMenuId id) {
    // A choice is checked against the menu last handed out, not against the present state, so an
    // id that menu did not offer is dropped.
    if (exitBegun_ || !MenuOffers(shownMenu_, id)) return;
    switch (id) {
        case TrayMenuId::ShowForm:
            ShowMainWindow();
            break;
        case TrayMenuId::Autostart:
            // What is there now decides, not the mark the menu showed.
            if (services_.Autostart.Enabled()) {
                services_.Autostart.Disable();
            } else {
                services_.Autostart.Enable();
            }
            break;
        case TrayMenuId::Exit:
            Exit();
            break;
        case TrayMenuId::ClipWindow:
        case TrayMenuId::ClipClient:
        case TrayMenuId::ClipMonitor:
            if (const auto mode = ClipModeOfItem(id)) SetClipMode(*mode);
            break;
        case TrayMenuId::AutoLockProgram:
            ToggleAutoLockOfLockedProgram();
            break;
        case TrayMenuId::LanguageChinese:
        case TrayMenuId::LanguageEnglish:
            if (const auto language = LanguageOfItem(id)) ChooseLanguage(*language);
            break;
        case TrayMenuId::None:
            break;
    }
}

// Locked and Unlocked are both Done, since either way the command did what it was asked. The
// return after the switch serves only a value outside the enum.
CommandOutcome MainForm::LockCommandOutcome(LockOutcome outcome) const {
    switch (outcome) {
        case LockOutcome::Locked:
        case LockOutcome::Unlocked:
            return CommandOutcome::Done;
        case LockOutcome::NoWindow:
            return CommandOutcome::NoWindow;
        case LockOutcome::InsetsTooLarge:
            return CommandOutcome::InsetsTooLarge;
        case LockOutcome::CannotHoldCursor:
            return CommandOutcome::CannotHoldCursor;
        case LockOutcome::Refused:
            return CommandOutcome::BoxOpen;
        case LockOutcome::InvalidInset:
            return CommandOutcome::InvalidInset;
    }
    return CommandOutcome::Done;
}

// A command is answered once, before any window or box appears: a lock command after the attempt,
// as its outcome is the answer, Show and Exit before they act. If the exit has begun, `answer` is
// not called at all.
Failure MainForm::OnControlCommand(ControlCommand command, const std::function<void(CommandOutcome)>& answer) {
    // Taken before the exit began, run after: refused all the same.
    if (exitBegun_) return std::nullopt;
    switch (command) {
        case ControlCommand::Toggle:
        case ControlCommand::Lock:
        case ControlCommand::Unlock: {
            // --lock with a lock in force and --unlock with none have nothing
            // to do, and have done what they ask.
            const bool locked = lock_.LockedWindow() != 0;
            // Lock toggles only without a lock, Unlock only with one. For Unlock the left side is
            // false: with a lock in force false differs from true and it toggles, with none the
            // two are equal and nothing happens.
            const bool toggles = command == ControlCommand::Toggle || (command == ControlCommand::Lock) != locked;
            // When nothing needs doing the attempt is given as Unlocked even for Lock with a lock
            // in force, which is harmless because both outcomes are answered as Done.
            LockAttempt attempt = toggles ? ToggleLock() : LockAttempt{LockOutcome::Unlocked, std::nullopt};
            // The lock's own box comes after the answer: a lock that failed
            // only for its timer is in force all the same.
            answer(LockCommandOutcome(attempt.Outcome));
            return std::move(attempt.Failed);
        }
        case ControlCommand::Show:
            answer(CommandOutcome::Done);
            ShowMainWindow();
            break;
        case ControlCommand::Exit:
            answer(CommandOutcome::Done);
            Exit();
            break;
    }
    return std::nullopt;
}

// The flag is up for as long as the box is, and other handlers read it: no new lock starts
// meanwhile, whether asked for or automatic. An error that arrives then goes to the log only.
void MainForm::ShowExceptionBox(const Error& error) {
    // The box is modal but the program's events go on under it; a second box
    // would stack on the first, each behind the next.
    if (exceptionBoxUp_) {
        services_.Errors.Write(ExceptionBoxText(error.Message));
        return;
    }
    exceptionBoxUp_ = true;
    // Lowers the flag on every way out of the function, an exception included; left up, it would
    // refuse new locks and send later errors to the log.
    struct BoxDown {
        bool& Up;
        ~BoxDown() { Up = false; }
    } down{exceptionBoxUp_};
    app_.ShowExceptionBox(ExceptionBoxText(error.Message));
}

// Handles only failures that are returned. An exception that escapes a handler ends the program,
// because this is noexcept. Calls can nest, as events keep arriving while the box is open.
void MainForm::Dispatch(const FormEvent& event) noexcept {  // NOLINT(bugprone-exception-escape)
    if (const Failure failed = Run(event)) ShowExceptionBox(*failed);
}

// Each event type has its own overload, so a type added to FormEvent without one does not compile.
Failure MainForm::Run(const FormEvent& event) {
    namespace e = form_event;
    // The handlers that can fail say what failed; the others return nothing.
    struct Handlers {
        MainForm& form;
        Failure operator()(const e::Create&) const { return form.Create(); }
        Failure operator()(const e::Destroy&) const { return form.Destroy(); }
        void operator()(const e::Exit&) const { form.Exit(); }
        void operator()(const e::SessionEnd&) const { form.EndSession(); }
        Failure operator()(const e::HotKeyPressed& h) const { return form.OnHotKey(h.Slot); }
        void operator()(const e::HotKeyReleased& h) const { form.OnHotKeyReleased(h.Slot); }
        void operator()(const e::KeyEdited& k) const { form.OnKeyEdited(k.Slot); }
        void operator()(const e::KeyMayHaveChanged& k) const { form.OnKeyMayHaveChanged(k.Slot); }
        void operator()(const e::HotKeysRefused& h) const { form.OnHotKeysRefused(h.Slots); }
        Failure operator()(const e::LockTick&) const { return form.OnLockTick(); }
        Failure operator()(const e::Lock& l) const { return form.OnLockEvent(l.Event, l.Window); }
        void operator()(const e::TrayClicked& t) const { form.OnTrayClick(t.Click); }
        void operator()(const e::TrayMenuChosen& t) const { form.OnTrayMenuItem(t.Id); }
        // Into here, and Answer and Handler below, are used without a check: the sender must set
        // them, and what Into and Answer point to must live until Dispatch returns.
        void operator()(const e::TrayMenuWanted& t) const { *t.Into = form.OfferTrayMenu(); }
        void operator()(const e::TrayHostRestarted&) const { form.OnTrayHostRestarted(); }
        Failure operator()(const e::Command& c) const { return form.OnControlCommand(c.Which, *c.Answer); }
        void operator()(const e::Control& c) const { (form.*c.Handler)(); }
    };
    return std::visit(
        [handlers = Handlers{*this}](const auto& happened) -> Failure {
            // std::visit needs one return type for all events, so a handler that returns nothing
            // is turned into one that reports no failure.
            if constexpr (std::is_void_v<decltype(handlers(happened))>) {
                handlers(happened);
                return std::nullopt;
            } else {
                return handlers(happened);
            }
        },
        event);
}

}  // namespace quorvelle
