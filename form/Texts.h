// The texts the user sees that are made of the table's pieces: a text by
// its id as a string, and the notice that names the hot keys refused.
#pragma once

#include <string>
#include <vector>

#include "form/FormLayout.h"
#include "form/Language.h"

namespace quorvelle {

inline std::string Text(TextId id, Language language) {
    return std::string(FormText(id, language));
}

// The notice for hot keys the system refused, each named by its text.
std::string RefusedKeysText(const std::vector<std::string>& keyTexts, Language language);

}  // namespace quorvelle
