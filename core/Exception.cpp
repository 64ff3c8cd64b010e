#include "core/Exception.h"

namespace quorvelle {

std::string ExceptionBoxText(const std::string& message) {
    // The comparison is on the byte's unsigned code, so a message that ends
    // in a double-byte character gets its full stop too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        return message + ".";
    }
    return message;
}

}  // namespace quorvelle
