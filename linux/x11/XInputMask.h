// XInput 2 event masks, one device's on one window: what a client selected
// (Qt has its own selection on its connection's root, which ours must add
// to, never replace), and a new selection.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>

namespace quorvelle::x11 {

// The first mask word `reply` holds for `device`; 0 without a reply or a mask.
std::uint32_t SelectedEvents(const xcb_input_xi_get_selected_events_reply_t* reply, std::uint16_t device);

// Sets `device`'s mask on `window` to `bits` (0 selects nothing).
void SelectDeviceEvents(xcb_connection_t* c, xcb_window_t window, std::uint16_t device, std::uint32_t bits);

}  // namespace quorvelle::x11
