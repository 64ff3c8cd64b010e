// The end-to-end tests' own X client, so they depend on no toolkit:
//   window TITLE X Y W H [INSTANCE [TYPE]]
//                           a plain top-level window (WM_CLASS instance
//                           INSTANCE, "qvtarget" unless given or "-"; EWMH
//                           window type TYPE: dock, desktop); prints its id,
//                           then waits
//   withdrawable TITLE X Y W H   the same window, withdrawn (ICCCM) on a line
//                           "withdraw" on its input, mapped again on "map"
//   shadowed TITLE X Y W H L R T B   the same window drawing its own frame:
//                           no decorations (Motif hints), an invisible shadow
//                           of L R T B pixels given in _GTK_FRAME_EXTENTS
//   keylog TITLE X Y W H    the same window, printing "key KEYCODE STATE" for
//                           each key press it gets
//   tap KEY[+KEY...] [N]    presses the keys (XKB names: LCTL+AC09) in order
//                           and releases them in reverse, N times (1)
//   group N                 locks keyboard group N (0 is the first layout)
//   grab KEY [MODS]         holds a key grab on the root window, as a rival
//                           program would (MODS: ctrl, shift, alt joined by +);
//                           prints "grabbed" or "refused", then "pressed" for
//                           each press of the key it is given
//   pointer                 prints the pointer's root position "X Y"
//   push X Y [DX DY]        warps the pointer to X Y, moves it by DX DY as a
//                           mouse does (relative motion, which barriers stop)
//                           and prints where it ended "X Y"
//   absolute X Y            moves the pointer to X Y as an absolute device (a
//                           tablet) does: XTest motion, not a warp
//   ping WINDOW [ROUNDS]    round trips through WINDOW's client (_NET_WM_PING),
//                           one after another; exits 1 when one goes unanswered
//   wmsync [WINDOW]         a round trip through the window manager
//                           (_NET_REQUEST_FRAME_EXTENTS; with WINDOW, a
//                           managed window, a configure request on it that
//                           changes nothing, which every manager answers);
//                           exits 1 unanswered
//   owner SELECTION         prints the selection owner's window id, 0 for none
//   ticks WINDOW N          returns once WINDOW's client has read the active
//                           window N times after being told it changed: see
//                           Ticks(); exits 1 when a read does not come
//   warp X Y                moves the pointer there, as another client may
//   motion HZ SECONDS       relative pointer motion, one pixel to and fro, HZ
//                           times a second, as a fast mouse gives it
//   latency LOCKED OTHER N EDGE Y   the figures script's probe: see Latency()
//   warpback OUT_X OUT_Y IN_X IN_Y N L T R B   the figures script's probe: see WarpBack()
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

// xcb's XKB header names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_connection_t* c;
xcb_screen_t* screen;

xcb_atom_t Atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

void WaitForever() {
    for (;;) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (e == nullptr) return;  // the server went away
        free(e);
    }
}

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The next event that `wanted` accepts, or nullptr once `seconds` have gone.
template <typename Wanted>
xcb_generic_event_t* WaitForEvent(double seconds, Wanted wanted) {
    const double end = Now() + seconds;
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if (wanted(e)) return e;
            free(e);
        }
        if (xcb_connection_has_error(c)) return nullptr;
        const double left = end - Now();
        if (left <= 0) return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left * 1000) + 1);
    }
}

constexpr double kAnswerSeconds = 5.0;

void SendClientMessage(xcb_window_t to, uint32_t mask, xcb_window_t about, xcb_atom_t type, const uint32_t (&data)[5]) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = about;
    ev.type = type;
    for (int i = 0; i < 5; ++i) ev.data.data32[i] = data[i];
    xcb_send_event(c, 0, to, mask, reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// Waits for the server to go away; a line "withdraw" on the input unmaps
// `win` as ICCCM has a client withdraw its window: the unmap, then a
// synthetic UnmapNotify to the root.
void WaitWithdrawing(xcb_window_t win) {
    std::string line;
    for (;;) {
        pollfd p[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
        poll(p, 2, -1);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) free(e);
        if (xcb_connection_has_error(c)) return;
        if (p[1].revents & (POLLIN | POLLHUP)) {
            char buf[64];
            const ssize_t n = read(0, buf, sizeof buf);
            if (n <= 0) {
                WaitForever();
                return;
            }
            line.append(buf, static_cast<size_t>(n));
            if (line.find("withdraw\n") != std::string::npos) {
                line.clear();
                xcb_unmap_window(c, win);
                xcb_unmap_notify_event_t ev{};
                ev.response_type = XCB_UNMAP_NOTIFY;
                ev.event = screen->root;
                ev.window = win;
                xcb_send_event(c, 0, screen->root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char*>(&ev));
                xcb_flush(c);
                printf("withdrawn\n");
                fflush(stdout);
            } else if (line.find("map\n") != std::string::npos) {
                line.clear();
                xcb_map_window(c, win);
                xcb_flush(c);
            }
        }
    }
}

enum class Kind { Plain, LogKeys, Withdrawable, Shadowed };

int Window(int argc, char** argv, Kind kind) {
    const bool logKeys = kind == Kind::LogKeys;
    if (argc < (kind == Kind::Shadowed ? 11 : 7)) return 2;
    const char* title = argv[2];
    const int x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = {0x3070a0, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                             (logKeys ? uint32_t{XCB_EVENT_MASK_KEY_PRESS} : 0u)};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                        static_cast<uint32_t>(strlen(title)), title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(strlen(title)), title);
    // Instance and class, each ending in a NUL, as ICCCM has them.
    const std::string instance = kind != Kind::Shadowed && argc > 7 && strcmp(argv[7], "-") != 0 ? argv[7] : "qvtarget";
    const std::string wmClass = instance + '\0' + "QvTarget" + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.data());
    // Ask the window manager to keep the position given (program-specified).
    uint32_t hints[18] = {};
    hints[0] = 4 | 8;  // PPosition | PSize
    hints[1] = static_cast<uint32_t>(x);
    hints[2] = static_cast<uint32_t>(y);
    hints[3] = static_cast<uint32_t>(w);
    hints[4] = static_cast<uint32_t>(h);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    if (kind == Kind::Shadowed) {
        // Drawn by itself: no frame of the window manager's (Motif hints,
        // decorations off), its shadow's margins in _GTK_FRAME_EXTENTS.
        const uint32_t motif[5] = {2, 0, 0, 0, 0};  // MWM_HINTS_DECORATIONS, none
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, Atom("_MOTIF_WM_HINTS"), Atom("_MOTIF_WM_HINTS"), 32, 5,
                            motif);
        uint32_t extents[4];
        for (int i = 0; i < 4; ++i) extents[i] = static_cast<uint32_t>(atoi(argv[7 + i]));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, Atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4,
                            extents);
    } else if (argc > 8) {
        const std::string type =
            std::string("_NET_WM_WINDOW_TYPE_") + (strcmp(argv[8], "dock") == 0 ? "DOCK" : "DESKTOP");
        const xcb_atom_t atom = Atom(type.c_str());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &atom);
    }
    xcb_map_window(c, win);
    xcb_flush(c);
    printf("%u\n", win);
    fflush(stdout);
    if (kind == Kind::Withdrawable) {
        WaitWithdrawing(win);
        return 0;
    }
    if (!logKeys) {
        WaitForever();
        return 0;
    }
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(e);
            printf("key %u %u\n", key->detail, key->state);
            fflush(stdout);
        }
        free(e);
    }
    return 0;
}

// Keys by their place on the keyboard, whatever the layout: XTest presses
// key codes, found here from the keymap's key names.
int Tap(int argc, char** argv) {
    if (argc < 3) return 2;
    const int times = argc > 3 ? atoi(argv[3]) : 1;
    xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(ctx, c, xkb_x11_get_core_keyboard_device_id(c), XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) return 1;
    std::vector<uint8_t> codes;
    std::string names = argv[2];
    for (size_t start = 0; start <= names.size();) {
        size_t end = names.find('+', start);
        if (end == std::string::npos) end = names.size();
        const xkb_keycode_t code = xkb_keymap_key_by_name(keymap, names.substr(start, end - start).c_str());
        if (code == XKB_KEYCODE_INVALID) {
            fprintf(stderr, "qv_xhelper: no key %s\n", names.substr(start, end - start).c_str());
            return 2;
        }
        codes.push_back(static_cast<uint8_t>(code));
        start = end + 1;
    }
    for (int i = 0; i < times; ++i) {
        for (uint8_t code : codes) xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
            xcb_test_fake_input(c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
    }
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // all of it processed
    xkb_keymap_unref(keymap);
    xkb_context_unref(ctx);
    return 0;
}

int Group(int argc, char** argv) {
    if (argc < 3) return 2;
    xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    xcb_generic_error_t* err =
        xcb_request_check(c, xcb_xkb_latch_lock_state_checked(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                                              static_cast<uint8_t>(atoi(argv[2])), 0, 0, 0));
    const bool ok = err == nullptr;
    free(err);
    return ok ? 0 : 1;
}

int Grab(int argc, char** argv) {
    if (argc < 3) return 2;
    const xcb_keysym_t sym =
        static_cast<xcb_keysym_t>(argv[2][0] >= 'A' && argv[2][0] <= 'Z' ? argv[2][0] + 32 : argv[2][0]);
    uint16_t mods = 0;
    const std::string m = argc > 3 ? argv[3] : "";
    if (m.find("ctrl") != std::string::npos) mods |= XCB_MOD_MASK_CONTROL;
    if (m.find("shift") != std::string::npos) mods |= XCB_MOD_MASK_SHIFT;
    if (m.find("alt") != std::string::npos) mods |= XCB_MOD_MASK_1;
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto* map = xcb_get_keyboard_mapping_reply(
        c,
        xcb_get_keyboard_mapping(c, setup->min_keycode,
                                 static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int n = xcb_get_keyboard_mapping_keysyms_length(map);
    bool ok = false;
    for (int i = 0; i < n; ++i) {
        if (syms[i] != sym) continue;
        const auto code = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
        // Every lock combination, as a careful program grabs it.
        for (uint16_t locks : {0, 2, 16, 18}) {
            xcb_generic_error_t* err =
                xcb_request_check(c, xcb_grab_key_checked(c, 1, screen->root, static_cast<uint16_t>(mods | locks), code,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            ok = ok || err == nullptr;
            free(err);
        }
        break;
    }
    free(map);
    printf("%s\n", ok ? "grabbed" : "refused");
    fflush(stdout);
    // Each press tells the tests that the key came here and so went nowhere else.
    for (;;) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (e == nullptr) return 0;  // the server went away
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
            printf("pressed\n");
            fflush(stdout);
        }
        free(e);
    }
}

void QueryPointer(int& x, int& y) {
    auto* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    x = p ? p->root_x : -1;
    y = p ? p->root_y : -1;
    free(p);
}

int Pointer() {
    int x, y;
    QueryPointer(x, y);
    printf("%d %d\n", x, y);
    return 0;
}

// Warp, motion and query on one connection: the server handles them in that
// order, so the position printed is the one the motion led to.
int Push(int argc, char** argv) {
    if (argc < 4) return 2;
    xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(atoi(argv[2])),
                     static_cast<int16_t>(atoi(argv[3])));
    const int dx = argc > 5 ? atoi(argv[4]) : 0, dy = argc > 5 ? atoi(argv[5]) : 0;
    if (dx != 0 || dy != 0) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 1 /* relative */, XCB_CURRENT_TIME, XCB_NONE,
                            static_cast<int16_t>(dx), static_cast<int16_t>(dy), 0);
    }
    return Pointer();
}

// Unlike a warp, device motion gives XInput raw events, which the lock
// watches for.
int Absolute(int argc, char** argv) {
    if (argc < 4) return 2;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0 /* absolute */, XCB_CURRENT_TIME, screen->root,
                        static_cast<int16_t>(atoi(argv[2])), static_cast<int16_t>(atoi(argv[3])), 0);
    return Pointer();
}

// Qt answers _NET_WM_PING while it reads its X events and hands the input it
// read in the same pass to its widgets right after; a second ping is read
// only in a later pass. So after two answers the client has acted on every
// event the server gave it before the first ping, including work it deferred
// to the next turn of its loop, and what it asked of the server then has
// reached the server (it is ahead of the answer on the same connection).
int Ping(int argc, char** argv) {
    if (argc < 3) return 2;
    const auto window = static_cast<xcb_window_t>(strtoul(argv[2], nullptr, 0));
    const int rounds = argc > 3 ? atoi(argv[3]) : 2;
    const xcb_atom_t protocols = Atom("WM_PROTOCOLS"), ping = Atom("_NET_WM_PING");
    // Qt sends the answer to the root window for StructureNotify listeners.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    for (int i = 0; i < rounds; ++i) {
        // A stamp of our own, so that another client's ping answers do not count.
        const uint32_t stamp = static_cast<uint32_t>(getpid()) * 1000u + static_cast<uint32_t>(i);
        SendClientMessage(window, 0, window, protocols, {ping, stamp, window, 0, 0});
        xcb_generic_event_t* e = WaitForEvent(kAnswerSeconds, [&](xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
            return m->type == protocols && m->data.data32[0] == ping && m->data.data32[1] == stamp;
        });
        if (e == nullptr) {
            fprintf(stderr, "qv_xhelper: no answer to a ping of %u\n", window);
            return 1;
        }
        free(e);
    }
    return 0;
}

// The window manager sets _NET_FRAME_EXTENTS on a window that asks for it
// when it comes to that request in its queue: everything before has been done.
// ICCCM has a window manager answer every configure request of a client,
// with a synthetic ConfigureNotify when nothing changes.
int WmSyncThrough(xcb_window_t managed) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, managed, XCB_CW_EVENT_MASK, &mask);
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, managed), nullptr);
    if (g == nullptr) return 1;
    const uint32_t border = g->border_width;
    free(g);
    xcb_configure_window(c, managed, XCB_CONFIG_WINDOW_BORDER_WIDTH, &border);
    xcb_flush(c);
    xcb_generic_event_t* e = WaitForEvent(kAnswerSeconds, [&](xcb_generic_event_t* ev) {
        return (ev->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
               reinterpret_cast<xcb_configure_notify_event_t*>(ev)->window == managed;
    });
    if (e == nullptr) {
        fprintf(stderr, "qv_xhelper: the window manager did not answer\n");
        return 1;
    }
    free(e);
    return 0;
}

int WmSync(int argc, char** argv) {
    if (argc > 2) return WmSyncThrough(static_cast<xcb_window_t>(strtoul(argv[2], nullptr, 0)));
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, values);
    const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t request = Atom("_NET_REQUEST_FRAME_EXTENTS");
    // Asked again each second: a manager just started may not act on the
    // first yet. Any answer says it has handled what came before.
    xcb_generic_event_t* e = nullptr;
    for (double end = Now() + kAnswerSeconds; e == nullptr && Now() < end;) {
        SendClientMessage(screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, win,
                          request, {0, 0, 0, 0, 0});
        e = WaitForEvent(std::min(1.0, end - Now()), [&](xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            return p->window == win && p->atom == extents;
        });
    }
    if (e == nullptr) {
        fprintf(stderr, "qv_xhelper: the window manager did not answer\n");
        return 1;
    }
    free(e);
    return 0;
}

// Whether the recorded requests in `data` hold a GetProperty of `property`
// on the root window.
bool ReadsRootProperty(const uint8_t* data, size_t size, xcb_atom_t property) {
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t* request = data + at;
        size_t length = (request[2] | request[3] << 8) * 4u;
        if (length == 0 && at + 8 <= size) {  // BIG-REQUESTS: the length follows
            length = (request[4] | request[5] << 8 | request[6] << 16 | static_cast<size_t>(request[7]) << 24) * 4u;
        }
        if (length < 4) return false;
        if (request[0] == XCB_GET_PROPERTY && length >= 24 && at + 12 <= size) {
            uint32_t window, atom;
            memcpy(&window, request + 4, 4);
            memcpy(&atom, request + 8, 4);
            if (window == screen->root && atom == property) return true;
        }
        at += length;
    }
    return false;
}

// The lock's timer shows nothing outside while its counters run, so the
// tests count its ticks through the server: each tick asks which window is
// in front, and the program reads _NET_ACTIVE_WINDOW again only after the
// property changed. So: write the property's own value back, wait until
// RECORD shows the client reading it, N times. N reads mean at least N ticks.
int Ticks(int argc, char** argv) {
    if (argc < 4) return 2;
    const auto window = static_cast<xcb_window_t>(strtoul(argv[2], nullptr, 0));
    const int n = atoi(argv[3]);
    const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
    // RECORD sends what it records on a connection of its own.
    xcb_connection_t* data = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(data)) return 1;
    const xcb_record_context_t context = xcb_generate_id(c);
    xcb_record_range_t range{};
    range.core_requests.first = range.core_requests.last = XCB_GET_PROPERTY;
    const xcb_record_client_spec_t client = window;  // any resource names its client
    xcb_generic_error_t* err =
        xcb_request_check(c, xcb_record_create_context_checked(c, context, 0, 1, 1, &client, &range));
    if (err != nullptr) {
        fprintf(stderr, "qv_xhelper: RECORD refused window %u (error %d)\n", window, err->error_code);
        free(err);
        return 1;
    }
    const unsigned int sequence = xcb_record_enable_context(data, context).sequence;
    xcb_flush(data);
    bool started = false;
    for (int i = 0; i < n; ++i) {
        auto* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, active, XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr);
        if (p == nullptr) return 1;
        const double end = Now() + kAnswerSeconds;
        bool read = false;
        for (bool poked = false; !read;) {
            void* reply = nullptr;
            xcb_generic_error_t* e = nullptr;
            if (xcb_poll_for_reply(data, sequence, &reply, &e) && reply != nullptr) {
                auto* r = static_cast<xcb_record_enable_context_reply_t*>(reply);
                if (r->category == 4 /* StartOfData */) started = true;
                read = r->category == 1 /* FromClient */ && poked &&
                       ReadsRootProperty(xcb_record_enable_context_data(r),
                                         static_cast<size_t>(xcb_record_enable_context_data_length(r)), active);
                free(r);
                continue;
            }
            free(e);
            if (started && !poked) {
                // The same value written back: a change notice and nothing else.
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, active, p->type, p->format,
                                    static_cast<uint32_t>(xcb_get_property_value_length(p) / (p->format / 8)),
                                    xcb_get_property_value(p));
                xcb_flush(c);
                poked = true;
            }
            const double left = end - Now();
            if (left <= 0 || xcb_connection_has_error(data)) {
                fprintf(stderr, "qv_xhelper: tick %d of %d did not come\n", i + 1, n);
                return 1;
            }
            pollfd fd{xcb_get_file_descriptor(data), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left * 1000) + 1);
        }
        free(p);
    }
    return 0;
}

int Owner(int argc, char** argv) {
    if (argc < 3) return 2;
    auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(argv[2])), nullptr);
    printf("%u\n", r ? r->owner : 0u);
    free(r);
    return 0;
}

void Activate(xcb_window_t w) {
    SendClientMessage(screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, w,
                      Atom("_NET_ACTIVE_WINDOW"), {2, 0, 0, 0, 0});
}

// Whether relative motion now crosses x = EDGE from just inside it.
bool Blocked(int edge, int y) {
    xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(edge - 3), static_cast<int16_t>(y));
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 1 /* relative */, XCB_CURRENT_TIME, XCB_NONE, 20, 0, 0);
    int x, yy;
    QueryPointer(x, yy);
    return x < edge;
}

// A round trip: everything sent before it has been done.
void Sync() {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int Warp(int argc, char** argv) {
    if (argc < 4) return 2;
    xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(atoi(argv[2])),
                     static_cast<int16_t>(atoi(argv[3])));
    Sync();
    return 0;
}

int Motion(int argc, char** argv) {
    if (argc < 4) return 2;
    const double hz = atof(argv[2]);
    const double seconds = atof(argv[3]);
    const long step = static_cast<long>(1e9 / hz);
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long count = static_cast<long>(hz * seconds);
    for (long i = 0; i < count; ++i) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 1 /* relative */, XCB_CURRENT_TIME, XCB_NONE,
                            static_cast<int16_t>(i % 2 == 0 ? 1 : -1), 0, 0);
        xcb_flush(c);
        next.tv_nsec += step;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    Sync();
    return 0;
}

// Warps the pointer to OUT_X OUT_Y N times, as another client may, each time
// from INSIDE_X INSIDE_Y, and measures how long it takes to be inside
// L T R B (right and bottom exclusive) again. Prints "back SECONDS" per
// warp, or "lost" when it stays outside for 3 s.
int WarpBack(int argc, char** argv) {
    if (argc < 11) return 2;
    const int outX = atoi(argv[2]), outY = atoi(argv[3]), inX = atoi(argv[4]), inY = atoi(argv[5]);
    const int n = atoi(argv[6]);
    const int l = atoi(argv[7]), t = atoi(argv[8]), r = atoi(argv[9]), b = atoi(argv[10]);
    srand(static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < n; ++i) {
        xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(inX), static_cast<int16_t>(inY));
        Sync();
        // Spread over the tick's phase, so that a tick cannot pass for a reaction.
        usleep(static_cast<useconds_t>(20 * 1000 + rand() % 100000));
        xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(outX), static_cast<int16_t>(outY));
        const double t0 = Now();
        int x = outX, y = outY;
        bool inside = false;
        while (!inside && Now() - t0 < 3.0) {
            QueryPointer(x, y);
            inside = x >= l && x < r && y >= t && y < b;
            if (!inside) usleep(200);
        }
        if (inside) {
            printf("back %.5f\n", Now() - t0);
        } else {
            printf("lost\n");
        }
        fflush(stdout);
    }
    return 0;
}

// Waits up to `timeout` seconds for _NET_ACTIVE_WINDOW to change on the root;
// the moment it was seen, or a negative number.
double ActiveWindowChanged(xcb_atom_t active, double timeout) {
    const double end = Now() + timeout;
    while (Now() < end) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const bool hit = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                             reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == active;
            free(e);
            if (hit) return Now();
        }
        usleep(100);
    }
    return -1;
}

// Alternates the active window between LOCKED and OTHER, N times each, and
// measures after each switch the time from _NET_ACTIVE_WINDOW changing to
// the clip following: relative motion across the locked clip's right edge
// EDGE (at height Y) is stopped when LOCKED is in front, free when OTHER is.
// Prints per switch "wm SECONDS" (the request to the property's first
// change), "apply|release SECONDS" (from that change), and "wmnamed" and
// "applynamed|releasenamed" the same from the moment the property names the
// window asked for.
int Latency(int argc, char** argv) {
    if (argc < 7) return 2;
    const auto locked = static_cast<xcb_window_t>(strtoul(argv[2], nullptr, 0));
    const auto other = static_cast<xcb_window_t>(strtoul(argv[3], nullptr, 0));
    const int n = atoi(argv[4]);
    const int edge = atoi(argv[5]);
    const int y = atoi(argv[6]);
    const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    Sync();
    srand(static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < 2 * n; ++i) {
        const bool toLocked = i % 2 == 1;
        // Spread over the tick's phase, so that a tick cannot pass for a reaction.
        usleep(static_cast<useconds_t>(50 * 1000 + rand() % 100000));
        // What the last switch left (a manager may change the property more
        // than once) must not pass for this switch's change.
        Sync();
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) free(e);
        const double asked = Now();
        Activate(toLocked ? locked : other);
        const double t0 = ActiveWindowChanged(active, 3.0);
        if (t0 < 0) {
            printf("lost\n");
            continue;
        }
        // A window manager may clear the property first (openbox does, as
        // the old window loses the focus) and name the new window a step
        // later: the moment it names it ends the manager's own part.
        const xcb_window_t wanted = toLocked ? locked : other;
        double named = -1;
        for (double end = t0 + 3.0; Now() < end;) {
            auto* r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const bool names = r && xcb_get_property_value_length(r) == 4 &&
                               *static_cast<xcb_window_t*>(xcb_get_property_value(r)) == wanted;
            free(r);
            if (names) {
                named = Now();
                break;
            }
            if (ActiveWindowChanged(active, end - Now()) < 0) break;
        }
        double t = t0;
        while ((t = Now()) - t0 < 3.0) {
            if (Blocked(edge, y) == toLocked) break;
            usleep(200);
        }
        // The window manager's own part: from the request to the property.
        const char* kind = toLocked ? "apply" : "release";
        printf("wm %.5f\n%s %.5f\n", t0 - asked, kind, t - t0);
        if (named >= 0) printf("wmnamed %.5f\n%snamed %.5f\n", named - asked, kind, std::max(0.0, t - named));
        fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr,
                "usage: qv_xhelper "
                "window|shadowed|keylog|withdrawable|tap|group|grab|pointer|push|absolute|ping|wmsync|owner|ticks|warp|"
                "motion|latency|warpback ...\n");
        return 2;
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "qv_xhelper: cannot open the display\n");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::string cmd = argv[1];
    if (cmd == "window") return Window(argc, argv, Kind::Plain);
    if (cmd == "keylog") return Window(argc, argv, Kind::LogKeys);
    if (cmd == "withdrawable") return Window(argc, argv, Kind::Withdrawable);
    if (cmd == "shadowed") return Window(argc, argv, Kind::Shadowed);
    if (cmd == "tap") return Tap(argc, argv);
    if (cmd == "group") return Group(argc, argv);
    if (cmd == "grab") return Grab(argc, argv);
    if (cmd == "pointer") return Pointer();
    if (cmd == "push") return Push(argc, argv);
    if (cmd == "absolute") return Absolute(argc, argv);
    if (cmd == "ping") return Ping(argc, argv);
    if (cmd == "wmsync") return WmSync(argc, argv);
    if (cmd == "owner") return Owner(argc, argv);
    if (cmd == "ticks") return Ticks(argc, argv);
    if (cmd == "latency") return Latency(argc, argv);
    if (cmd == "warpback") return WarpBack(argc, argv);
    if (cmd == "warp") return Warp(argc, argv);
    if (cmd == "motion") return Motion(argc, argv);
    fprintf(stderr, "qv_xhelper: unknown command %s\n", argv[1]);
    return 2;
}
