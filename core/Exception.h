// The default exception box's text, made of a failure's message (see
// core/Error.h); the application object shows it, and the program carries on.
#pragma once

#include <string>

namespace quorvelle {

// The text of the default exception box: the message with a full stop appended
// when it is not empty and its last byte's code is above that of ".".
std::string ExceptionBoxText(const std::string& message);

}  // namespace quorvelle
