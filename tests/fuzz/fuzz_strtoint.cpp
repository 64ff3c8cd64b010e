// The inset conversion never fails on any text but by its exception, and
// what it accepts is what a plain reading of the same rules gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "lock/StrToInt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = quorvelle::TryStrToInt(text);
    try {
        const std::int32_t thrown = quorvelle::StrToInt(text);
        if (!value || *value != thrown) std::abort();
    } catch (const quorvelle::Exception& e) {
        if (value) std::abort();
        const std::string shown = text.substr(0, text.find('\0'));
        if (std::string(e.what()) != "'" + shown + "' is not a valid integer value") std::abort();
    }
    if (value) {
        // Every integer's decimal form reads back as itself.
        if (quorvelle::TryStrToInt(std::to_string(*value)) != value) std::abort();
    }
    return 0;
}
