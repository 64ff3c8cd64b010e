#include "text/Language.h"

#include "core/AsciiCase.h"

namespace quorvelle {

std::optional<Language> ParseLanguage(std::string_view value) {
    if (EqualsIgnoringAsciiCase(value, "zh")) return Language::Chinese;
    if (EqualsIgnoringAsciiCase(value, "en")) return Language::English;
    return std::nullopt;
}

const char* LanguageName(Language language) {
    return language == Language::Chinese ? "zh" : "en";
}

Language LanguageOfLocale(std::string_view locale) {
    // The language is the name's head, before territory, script or code set.
    const std::size_t end = locale.find_first_of("_-.@ (");
    const std::string_view head = locale.substr(0, end);
    if (EqualsIgnoringAsciiCase(head, "zh") || EqualsIgnoringAsciiCase(head, "chinese")) return Language::Chinese;
    return Language::English;
}

Language LanguageOfEnvironment(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
    for (std::string_view value : {lcAll, lcMessages, lang}) {
        if (!value.empty()) return LanguageOfLocale(value);
    }
    return Language::English;
}

Language LanguageOfLangId(std::uint16_t langId) {
    constexpr std::uint16_t kPrimaryMask = 0x3ff;
    constexpr std::uint16_t kLangChinese = 0x04;
    return (langId & kPrimaryMask) == kLangChinese ? Language::Chinese : Language::English;
}

Language ShowableLanguage(Language system, bool chineseFaceInstalled) {
    return system == Language::Chinese && !chineseFaceInstalled ? Language::English : system;
}

Language ChooseLanguage(std::optional<Language> setting, Language system) {
    return setting.value_or(system);
}

}  // namespace quorvelle
