// Whether the Chinese texts can be shown at all: with no installed face that
// covers Simplified Chinese every Chinese glyph is a box.
#pragma once

#include <fontconfig/fontconfig.h>

#include "form/Language.h"

namespace quorvelle::qt {

// Whether fontconfig knows a face that covers Simplified Chinese (its "zh-cn"
// coverage); `config` nullptr: the system's.
bool ChineseFaceInstalled(FcConfig* config = nullptr);

// The language the environment asks for, English when it asks for Chinese
// and no face could show it.
Language ShownLanguage(Language asked, bool chineseFace);

}  // namespace quorvelle::qt
