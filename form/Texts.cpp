/*
 * Builds the notice for refused hot keys from translated pieces, using the singular prefix and
 * suffix for exactly one key and the plural ones otherwise.
 */
#include "form/Texts.h"

namespace quorvelle {

std::string RefusedKeysText(const std::vector<std::string>& keyTexts, Language language) {
    const bool one = keyTexts.size() == 1;
    std::string text = Text(one ? TextId::RefusedKeyPrefix : TextId::RefusedKeysPrefix, language);
    for (std::size_t i = 0; i < keyTexts.size(); ++i) {
        if (i > 0) {
            // For A, B, C the last separator goes before C only.
            const bool last = i + 1 == keyTexts.size();
            text += Text(last ? TextId::RefusedKeysLastSeparator : TextId::RefusedKeysSeparator, language);
        }
        text += keyTexts[i];
    }
    return text + Text(one ? TextId::RefusedKeySuffix : TextId::RefusedKeysSuffix, language);
}

}  // namespace quorvelle
