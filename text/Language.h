// The interface's language: Chinese, the texts the program has always shown,
// or English. The user's choice in the settings decides; without one, the
// system's interface language does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvelle {

// A column of the text table each.
enum class Language { Chinese, English, Count };
constexpr std::size_t kLanguageCount = static_cast<std::size_t>(Language::Count);

// "zh" or "en", any case; anything else names no language.
std::optional<Language> ParseLanguage(std::string_view value);
// What the settings file holds for it: "zh" or "en".
const char* LanguageName(Language language);

// A locale name as POSIX or Windows spell them ("zh_CN.UTF-8", "zh-Hant-TW",
// "Chinese (Simplified)_China.936"): any Chinese is Chinese, anything else
// (empty, "C", "POSIX" included) English.
Language LanguageOfLocale(std::string_view locale);
// The locale the POSIX variables give messages: the first set and non-empty
// of LC_ALL, LC_MESSAGES, LANG, as setlocale reads them.
Language LanguageOfEnvironment(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);
// A Windows language identifier (GetUserDefaultUILanguage): its primary
// language, the low ten bits, is Chinese (LANG_CHINESE, 0x04) or not.
Language LanguageOfLangId(std::uint16_t langId);

// The system's language as the program can show it: Chinese only where an
// installed face holds its characters, English rather than boxes.
Language ShowableLanguage(Language system, bool chineseFaceInstalled);

// The setting when it names a language, else the system's.
Language ChooseLanguage(std::optional<Language> setting, Language system);

}  // namespace quorvelle
