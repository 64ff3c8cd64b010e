// What XCB hands over (replies, errors) is the caller's, freed with free():
// owned here by type, so that no return path forgets one.
#pragma once

#include <cstdlib>
#include <memory>

namespace quorvelle::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Takes what XCB returned (null included): `auto r = TakeReply(xcb_..._reply(c, cookie, nullptr));`
template <typename T>
Reply<T> TakeReply(T* p) {
    return Reply<T>(p);
}

}  // namespace quorvelle::x11
