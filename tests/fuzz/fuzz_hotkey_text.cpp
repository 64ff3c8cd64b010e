// TextToHotKeyCode on any text never fails, and what it reads is a code whose
// text form reads back to the same key and modifiers. Codes with a named key
// survive text and back, bits 8 to 12 aside.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hotkeys/HotKeyText.h"
#include "tests/support/AsciiKeyNames.h"

namespace {

quorvelle::test::AsciiKeyNames AsciiNames() {
    return quorvelle::test::AsciiKeyNames({{0xBA, ";"}, {0x6A, "Num *"}, {0x14, "Caps Lock"}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One source for every input, as the program keeps one: it names the
    // keys for its look-ups once.
    static auto names = AsciiNames();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const quorvelle::HotKeyCode code = quorvelle::TextToHotKeyCode(text, names);
    if (code != 0) {
        const std::string written = quorvelle::HotKeyCodeToText(code, names);
        if (written.empty() || quorvelle::TextToHotKeyCode(written, names) != code) std::abort();
    }
    if (size >= 2) {
        const auto any = static_cast<quorvelle::HotKeyCode>(data[0] | (data[1] << 8));
        const std::string written = quorvelle::HotKeyCodeToText(any, names);
        if (!written.empty()) {
            const quorvelle::HotKeyCode back = quorvelle::TextToHotKeyCode(written, names);
            // Same modifiers and a key of the same name (numeric-pad digits
            // read back as the main row's).
            if ((back & 0xE000) != (any & 0xE000)) std::abort();
            if (quorvelle::HotKeyCodeToText(back, names) != quorvelle::HotKeyCodeToText(any & 0xE0FF, names)) {
                std::abort();
            }
        }
    }
    return 0;
}
