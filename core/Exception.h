// The one error type of the program: a message that the application object
// shows in its default exception box, after which the program carries on.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvelle {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// The text of the default exception box: the message with a full stop appended
// when it is not empty and its last byte's code is above that of ".".
std::string ExceptionBoxText(const std::string& message);

}  // namespace quorvelle
