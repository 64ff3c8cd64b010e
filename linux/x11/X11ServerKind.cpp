#include "linux/x11/X11ServerKind.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "linux/x11/XcbReply.h"

namespace quorvelle::x11 {

namespace {

xcb_query_extension_cookie_t AskExtension(xcb_connection_t* c, std::string_view name) {
    return xcb_query_extension(c, static_cast<std::uint16_t>(name.size()), name.data());
}

bool HasExtension(xcb_connection_t* c, xcb_query_extension_cookie_t asked, std::uint8_t* majorOpcode = nullptr) {
    const auto reply = TakeReply(xcb_query_extension_reply(c, asked, nullptr));
    if (!reply || reply->present == 0) return false;
    if (majorOpcode != nullptr) *majorOpcode = reply->major_opcode;
    return true;
}

// XF86VidModeGetMonitor: libxcb has no binding for VidMode, and the one
// request needs none; sent whole, as the protocol lays it out.
constexpr std::uint8_t kVidModeGetMonitor = 4;

}  // namespace

VidModeMonitorNames VidModeMonitor(const unsigned char* reply, std::size_t size) {
    // type, pad, sequence, length (4), vendor length, model length, hsyncs,
    // vsyncs, 20 pad; then the syncs (4 bytes each), then the vendor padded
    // to 4 bytes, then the model.
    constexpr std::size_t kFixed = 32;
    if (reply == nullptr || size < kFixed) return {};
    const std::size_t vendorLength = reply[8];
    const std::size_t modelLength = reply[9];
    const std::size_t syncs = static_cast<std::size_t>(reply[10]) + reply[11];
    const std::size_t vendorAt = kFixed + 4 * syncs;
    if (vendorAt + vendorLength > size) return {};
    VidModeMonitorNames names;
    names.Vendor = {reinterpret_cast<const char*>(reply + vendorAt), vendorLength};
    const std::size_t modelAt = vendorAt + (vendorLength + 3) / 4 * 4;
    if (modelAt + modelLength <= size) names.Model = {reinterpret_cast<const char*>(reply + modelAt), modelLength};
    return names;
}

bool IsXwaylandMonitor(const VidModeMonitorNames& names) {
    return names.Vendor == "XWAYLAND" || names.Model == "XWAYLAND";
}

bool IsXwayland(xcb_connection_t* c) {
    // Both asked at once: one round trip.
    const auto xwayland = AskExtension(c, "XWAYLAND");
    const auto vidModeAsked = AskExtension(c, "XFree86-VidModeExtension");
    if (HasExtension(c, xwayland)) {
        xcb_discard_reply(c, vidModeAsked.sequence);
        return true;
    }
    std::uint8_t vidMode = 0;
    if (!HasExtension(c, vidModeAsked, &vidMode)) return false;
    // Major opcode, minor opcode, length in 4-byte units (2), screen, pad.
    std::uint8_t request[8] = {vidMode, kVidModeGetMonitor, 2, 0, 0, 0, 0, 0};
    iovec parts[3] = {{nullptr, 0}, {nullptr, 0}, {request, sizeof request}};
    xcb_protocol_request_t shape{1, nullptr, 0, 0};
    const unsigned int sequence = xcb_send_request(c, XCB_REQUEST_RAW, parts + 2, &shape);
    if (sequence == 0) return false;
    xcb_generic_error_t* error = nullptr;
    const auto reply = TakeReply(static_cast<unsigned char*>(xcb_wait_for_reply(c, sequence, &error)));
    const Reply<xcb_generic_error_t> refused(error);
    if (!reply) return false;
    std::uint32_t words = 0;
    std::memcpy(&words, reply.get() + 4, sizeof words);
    return IsXwaylandMonitor(VidModeMonitor(reply.get(), 32 + std::size_t{words} * 4));
}

}  // namespace quorvelle::x11
