/*
 * Reads and replaces one device's mask word, so that a caller can merge its own bits into an
 * existing selection.
 */
#include "linux/x11/XInputMask.h"

namespace quorvelle::x11 {

// A mask of length zero is skipped, as it has no word to read.
std::uint32_t SelectedEvents(const xcb_input_xi_get_selected_events_reply_t* reply, std::uint16_t device) {
    std::uint32_t bits = 0;
    if (reply == nullptr) return bits;
    for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply); it.rem; xcb_input_event_mask_next(&it)) {
        if (it.data->deviceid == device && it.data->mask_len >= 1) bits = xcb_input_event_mask_mask(it.data)[0];
    }
    return bits;
}

void SelectDeviceEvents(xcb_connection_t* c, xcb_window_t window, std::uint16_t device, std::uint32_t bits) {
    // One mask word after its head, as xi_select_events takes it.
    struct {
        // XCB reads the mask word straight after this 4-byte head, so Bits must follow it.
        xcb_input_event_mask_t Head;
        std::uint32_t Bits;
    } mask{{device, 1}, bits};
    xcb_input_xi_select_events(c, window, 1, &mask.Head);
}

}  // namespace quorvelle::x11
