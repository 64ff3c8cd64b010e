// Every text the user sees, in each language: one row per text, the Chinese
// the program has always shown beside its English. Texts that stay the same
// in both (the program's name, the author, the command line's) are not here.
#pragma once

#include <string>
#include <vector>

#include "form/Language.h"

namespace quorvelle {

enum class TextId {
    ShowKeyLabel,      // lblShowKey
    LockKeyLabel,      // lblLockKey
    FreeKeyLabel,      // lblFreeKey
    LockedWindowLabel, // lblLocked
    TitleHeightLabel,
    BorderWidthLabel,
    SettingsButton,
    ExitButton,
    NoWindow,        // the locked window's caption while nothing is locked
    AlreadyRunning,  // after the program's name
    Intro,           // memShow
    MenuShowForm,
    MenuClipTo,
    MenuClipWindow,
    MenuClipClient,
    MenuClipMonitor,
    MenuAutoLockProgram,
    MenuAutostart,
    MenuLanguage,
    MenuChinese,
    MenuEnglish,
    MenuExit,
    LockedTip,              // between the program's name and the window's title
    RefusedKeyPrefix,       // one key refused: prefix, key, suffix
    RefusedKeysPrefix,      // more than one
    RefusedKeysSeparator,   // between two keys but the last two
    RefusedKeysLastSeparator,
    RefusedKeySuffix,
    RefusedKeysSuffix,
};

// Every id, in the table's order.
const std::vector<TextId>& AllTextIds();

const char* Text(TextId id, Language language);

// The notice for hot keys the system refused, each named by its text.
std::string RefusedKeysText(const std::vector<std::string>& keyTexts, Language language);

}  // namespace quorvelle
