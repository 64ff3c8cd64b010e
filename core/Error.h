// The program's own failures, as values: nothing of ours throws (the Windows
// program is built without exceptions). A failure's message is what the
// default exception box shows, after which the program carries on.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorvelle {

struct Error {
    std::string Message;
};

// What a step that cannot fail says: nothing. A step that can: nothing, or
// what failed.
using Failure = std::optional<Error>;

// A value, or what kept a step from giving one.
template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : held_(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return held_.index() == 0; }
    const T& Value() const { return *std::get_if<0>(&held_); }
    const E& Failed() const { return *std::get_if<1>(&held_); }

private:
    std::variant<T, E> held_;
};

}  // namespace quorvelle
