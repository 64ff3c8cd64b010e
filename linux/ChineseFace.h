// Whether the Chinese texts can be shown at all: with no installed face that
// covers Simplified Chinese every Chinese glyph is a box (the rule that
// then shows English is ShowableLanguage, text/Language.h).
#pragma once

#include <fontconfig/fontconfig.h>

namespace quorvelle::qt {

// Whether fontconfig knows a face that covers Simplified Chinese (its "zh-cn"
// coverage); `config` nullptr: the system's.
bool ChineseFaceInstalled(FcConfig* config = nullptr);

}  // namespace quorvelle::qt
