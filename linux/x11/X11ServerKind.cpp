#include "linux/x11/X11ServerKind.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvelle::x11 {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

bool HasExtension(xcb_connection_t* c, std::string_view name, std::uint8_t* majorOpcode = nullptr) {
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(c, static_cast<std::uint16_t>(name.size()), name.data());
    const std::unique_ptr<xcb_query_extension_reply_t, FreeReply> reply(xcb_query_extension_reply(c, cookie, nullptr));
    if (!reply || reply->present == 0) return false;
    if (majorOpcode != nullptr) *majorOpcode = reply->major_opcode;
    return true;
}

// XF86VidModeGetMonitor: libxcb has no binding for VidMode, and the one
// request needs none; sent whole, as the protocol lays it out.
constexpr std::uint8_t kVidModeGetMonitor = 4;

}  // namespace

std::string_view VidModeVendor(const unsigned char* reply, std::size_t size) {
    // type, pad, sequence, length (4), vendor length, model length, hsyncs,
    // vsyncs, 20 pad; then the syncs (4 bytes each), then the vendor.
    constexpr std::size_t kFixed = 32;
    if (reply == nullptr || size < kFixed) return {};
    const std::size_t vendorLength = reply[8];
    const std::size_t syncs = static_cast<std::size_t>(reply[10]) + reply[11];
    const std::size_t vendorAt = kFixed + 4 * syncs;
    if (vendorAt + vendorLength > size) return {};
    return {reinterpret_cast<const char*>(reply + vendorAt), vendorLength};
}

std::string_view VidModeModel(const unsigned char* reply, std::size_t size) {
    const std::string_view vendor = VidModeVendor(reply, size);
    if (reply == nullptr || size < 32) return {};
    const std::size_t modelLength = reply[9];
    const std::size_t vendorAt = 32 + 4 * (static_cast<std::size_t>(reply[10]) + reply[11]);
    const std::size_t modelAt = vendorAt + (vendor.size() + 3) / 4 * 4;
    if (reply[8] != vendor.size() || modelAt + modelLength > size) return {};
    return {reinterpret_cast<const char*>(reply + modelAt), modelLength};
}

bool IsXwayland(xcb_connection_t* c) {
    if (HasExtension(c, "XWAYLAND")) return true;
    std::uint8_t vidMode = 0;
    if (!HasExtension(c, "XFree86-VidModeExtension", &vidMode)) return false;
    // Major opcode, minor opcode, length in 4-byte units (2), screen, pad.
    std::uint8_t request[8] = {vidMode, kVidModeGetMonitor, 2, 0, 0, 0, 0, 0};
    iovec parts[3] = {{nullptr, 0}, {nullptr, 0}, {request, sizeof request}};
    xcb_protocol_request_t shape{1, nullptr, 0, 0};
    const unsigned int sequence = xcb_send_request(c, XCB_REQUEST_RAW, parts + 2, &shape);
    if (sequence == 0) return false;
    xcb_generic_error_t* error = nullptr;
    const std::unique_ptr<unsigned char, FreeReply> reply(
        static_cast<unsigned char*>(xcb_wait_for_reply(c, sequence, &error)));
    std::free(error);
    if (!reply) return false;
    std::uint32_t words = 0;
    std::memcpy(&words, reply.get() + 4, sizeof words);
    const std::size_t size = 32 + std::size_t{words} * 4;
    return VidModeModel(reply.get(), size) == "XWAYLAND" || VidModeVendor(reply.get(), size) == "XWAYLAND";
}

}  // namespace quorvelle::x11
