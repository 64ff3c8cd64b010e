// Every text the user sees, by id, in every language: the form's, the tray
// menu's and tip's, the balloons' and the boxes'. Nothing shown to the user
// is written anywhere else.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/Language.h"

namespace quorvelle {

// Every text the user sees, by what it says: the form's, the tray menu's
// and tip's, the balloons'.
enum class TextId {
    None,  // a control without a text of its own
    ExitButton,
    SettingsButton,
    LockedWindowLabel,
    NoLockedWindow,
    ShowKeyLabel,
    LockKeyLabel,
    TitleHeightLabel,
    BorderWidthLabel,
    DefaultTitleHeight,
    DefaultBorderWidth,
    Intro,
    Author,
    EMail,
    AlreadyRunningSuffix,
    FreeKeyLabel,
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
    LockedTip,                 // between the program's name and the window's title
    RefusedKeyPrefix,          // one key refused: prefix, key, suffix
    RefusedKeysPrefix,         // more than one
    RefusedKeysSeparator,      // between two keys but the last two
    RefusedKeysLastSeparator,  // between the last two
    RefusedKeySuffix,
    RefusedKeysSuffix,
    InsetsTooLarge,    // a lock not taken: the insets leave nothing of the window
    ProgramNotListed,  // the settings file's encoding cannot hold the program's name
    CannotHoldCursor,  // no way to hold the cursor on this desktop
    WindowNotCreated,  // a start that ends: the system refused a window of ours; the detail follows
    PortalShowKey,     // what each key does, as the desktop's shortcut settings list it
    PortalLockKey,
    PortalFreeKey,
    Count
};
constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::Count);

struct TextRow {
    TextId id;
    std::array<const char*, kLanguageCount> text;
};

// Indexed by TextId; None's row is empty. Constant-initialized where it is
// defined; clang-tidy cannot see that from a declaration.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const std::array<TextRow, kTextCount> kTexts;

// The text in `language`; "" for TextId::None.
std::string_view TextOf(TextId id, Language language = Language::Chinese);

inline std::string Text(TextId id, Language language) {
    return std::string(TextOf(id, language));
}

// The notice for hot keys the system refused, each named by its text.
std::string RefusedKeysText(const std::vector<std::string>& keyTexts, Language language);

}  // namespace quorvelle
