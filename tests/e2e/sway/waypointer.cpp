// The sway tests' own Wayland client: a virtual pointer that moves as a mouse
// (relative) or a tablet (absolute) does, and an invisible overlay over each
// output that sees where the pointer is wherever it goes. The overlay's
// position comes on the same connection as the motion: after a round trip it
// is where the compositor put the pointer, with no race against other clients.
// Lines on its input, one answer line each:
//   rel DX DY          relative motion        -> "pos X Y"
//   abs X Y XE YE      absolute motion, X of XE and Y of YE -> "pos X Y"
//   pos                                       -> "pos X Y" ("pos none" before any motion)
// Positions are in the layout's pixels. It prints "ready N" (N overlays, one
// an output) once it is up.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// The layer shell's generated C header names an argument `namespace`.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// These stay null until Global binds them during main's first round trip; main gives up if one is
// still null after it.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
wl_seat* seat = nullptr;
zwlr_layer_shell_v1* layerShell = nullptr;
zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
zxdg_output_manager_v1* outputManager = nullptr;

// False until an overlay first gets the pointer. After that posX and posY hold the last place
// seen, in layout pixels, even while the pointer is over no overlay.
bool known = false;
double posX = 0, posY = 0;

// One per wl_output. Global allocates it, and its address is then handed to the xdg-output and
// layer-surface listeners as their data, so it must not move. That is why the vector holds
// pointers and not values.
struct Overlay {
    wl_output* Output = nullptr;
    std::int32_t X = 0, Y = 0;  // the output's place in the layout
    wl_surface* Surface = nullptr;
    zwlr_layer_surface_v1* Layer = nullptr;
    // The size and serial from the latest configure event; they mean nothing until Configured is
    // true.
    std::uint32_t Width = 0, Height = 0, Serial = 0;
    bool Configured = false;
};
std::vector<Overlay*> overlays;

// Returns null for a surface that belongs to no overlay, which makes Motion ignore the event.
const Overlay* OverlayOf(wl_surface* surface) {
    for (const Overlay* o : overlays) {
        if (o->Surface == surface) return o;
    }
    return nullptr;
}
// The overlay under the pointer, set by Enter and null again after Leave. Motion events name no
// surface, so this is the only record of which output their coordinates belong to.
const Overlay* entered = nullptr;

// wl_output's own position is 0,0 on wlroots: the layout's comes from xdg-output.
void LogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* o = static_cast<Overlay*>(data);
    o->X = x;
    o->Y = y;
}
void LogicalSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void XdgDone(void*, zxdg_output_v1*) {}
void XdgText(void*, zxdg_output_v1*, const char*) {}
// libwayland calls through this table, so even unused events need a function. XdgText serves
// twice, for the name and the description, which have the same signature.
const zxdg_output_v1_listener xdgOutputListener = {LogicalPosition, LogicalSize, XdgDone, XdgText, XdgText};

// Runs once for each global the compositor announces. The last argument of each bind is the
// interface version, which also limits the events that can arrive.
void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Only the output is filled in here. The position needs the xdg-output manager, which may
        // be announced later, so main asks for it after the round trip.
        auto* o = new Overlay;
        o->Output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        overlays.push_back(o);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        outputManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {Global, GlobalRemove};

// The coordinates are local to the overlay's surface, so the output's place is added: with an
// output at X 1920, a local x of 100.5 gives 2020.5. This holds only while the surface's corner is
// the output's corner, which the anchors and exclusive zone set in main provide.
void Motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (entered == nullptr) return;
    known = true;
    posX = entered->X + wl_fixed_to_double(x);
    posY = entered->Y + wl_fixed_to_double(y);
}
void Enter(void* data, wl_pointer* p, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    entered = OverlayOf(surface);
    // An enter event carries the pointer's position itself, so it counts as a motion; otherwise a
    // jump to another output would leave the old position standing.
    Motion(data, p, 0, x, y);
}
void Leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {
    entered = nullptr;
}
void Button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void Frame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, std::uint32_t) {}
void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void AxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener pointerListener = {Enter, Leave,      Motion,   Button,       Axis,
                                             Frame, AxisSource, AxisStop, AxisDiscrete, AxisValue120};

// Only records the event. The acknowledgement is left to main, which sends it just before it
// attaches the buffer.
void Configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t w, std::uint32_t h) {
    auto* o = static_cast<Overlay*>(data);
    o->Serial = serial;
    o->Width = w;
    o->Height = h;
    o->Configured = true;
}
void Closed(void*, zwlr_layer_surface_v1*) {
    std::fputs("waypointer: the overlay was closed\n", stderr);
    std::exit(1);
}
const zwlr_layer_surface_v1_listener layerListener = {Configure, Closed};

// A transparent buffer of the overlay's size: the surface needs one to be
// mapped and to get the pointer.
wl_buffer* TransparentBuffer(std::uint32_t w, std::uint32_t h) {
    // Four bytes a pixel: 1920 by 1080 needs 8294400 bytes. The cast comes first so that the
    // product is not worked out in 32 bits.
    const std::size_t size = static_cast<std::size_t>(w) * h * 4;
    const int fd = memfd_create("waypointer", MFD_CLOEXEC);
    // ftruncate fills the new file with zeros, and a zero ARGB pixel is fully transparent, so the
    // memory never has to be mapped or drawn to.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h),
                                                  static_cast<std::int32_t>(w * 4), WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was queued, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Milliseconds for the event timestamps: 12 s and 345678901 ns give 12345. The cast keeps the low
// 32 bits, so the value wraps after about 49 days.
std::uint32_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

void PrintPosition() {
    if (known) {
        std::printf("pos %.3f %.3f\n", posX, posY);
    } else {
        std::printf("pos none\n");
    }
    // Output to a pipe is block buffered, so without the flush a reader waiting for its answer
    // would hang.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // In this mode there are no overlays and no wl_pointer: motion is still sent, but "ready 0" is
    // printed and the answers are "pos none".
    const bool motionOnly = argc > 1 && std::strcmp(argv[1], "--motion-only") == 0;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("waypointer: no Wayland display\n", stderr);
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (compositor == nullptr || shm == nullptr || seat == nullptr || layerShell == nullptr ||
        pointerManager == nullptr || outputManager == nullptr) {
        std::fputs("waypointer: the compositor lacks a global it needs (layer shell, virtual pointer, xdg-output)\n",
                   stderr);
        return 1;
    }
    for (Overlay* o : overlays) {
        zxdg_output_v1_add_listener(zxdg_output_manager_v1_get_xdg_output(outputManager, o->Output), &xdgOutputListener,
                                    o);
    }
    // Brings in the logical positions before any pointer event can use them.
    wl_display_roundtrip(display);
    // The seat has a pointer once ours is there (the tests' sway has no other).
    zwlr_virtual_pointer_v1* virtualPointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager, seat);
    wl_display_roundtrip(display);
    if (motionOnly) overlays.clear();
    wl_pointer* pointer = motionOnly ? nullptr : wl_seat_get_pointer(seat);
    if (pointer != nullptr) wl_pointer_add_listener(pointer, &pointerListener, nullptr);

    for (Overlay* o : overlays) {
        o->Surface = wl_compositor_create_surface(compositor);
        o->Layer = zwlr_layer_shell_v1_get_layer_surface(layerShell, o->Surface, o->Output,
                                                         ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "qv-waypointer");
        zwlr_layer_surface_v1_add_listener(o->Layer, &layerListener, o);
        zwlr_layer_surface_v1_set_anchor(o->Layer,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // With -1 the surface is not shifted to make room for bars and other exclusive zones, so
        // it covers the whole output and starts at its corner.
        zwlr_layer_surface_v1_set_exclusive_zone(o->Layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(o->Layer, 0);
        // The first commit must have no buffer: it asks for the configure event, and attaching one
        // before that is a protocol error.
        wl_surface_commit(o->Surface);
    }
    for (Overlay* o : overlays) {
        // Dispatching for one overlay may configure others too, whose loops then end at once.
        while (!o->Configured) {
            if (wl_display_dispatch(display) < 0) return 1;
        }
        zwlr_layer_surface_v1_ack_configure(o->Layer, o->Serial);
        wl_buffer* buffer = TransparentBuffer(o->Width, o->Height);
        if (buffer == nullptr) return 1;
        wl_surface_attach(o->Surface, buffer, 0, 0);
        wl_surface_commit(o->Surface);
    }
    // Lets the compositor handle the commits before "ready" tells the reader to start.
    wl_display_roundtrip(display);
    std::printf("ready %zu\n", overlays.size());
    std::fflush(stdout);

    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        double dx = 0, dy = 0;
        unsigned x = 0, y = 0, xe = 0, ye = 0;
        if (std::sscanf(line, "rel %lf %lf", &dx, &dy) == 2) {
            zwlr_virtual_pointer_v1_motion(virtualPointer, Now(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(virtualPointer);
        } else if (std::sscanf(line, "abs %u %u %u %u", &x, &y, &xe, &ye) == 4) {
            // The position is a fraction of the extent: "abs 960 540 1920 1080" means the middle
            // both ways.
            zwlr_virtual_pointer_v1_motion_absolute(virtualPointer, Now(), x, y, xe, ye);
            zwlr_virtual_pointer_v1_frame(virtualPointer);
        } else if (std::strncmp(line, "pos", 3) != 0) {
            std::printf("error %s", line);
            std::fflush(stdout);
            continue;
        }
        // Sends the queued requests and runs the pointer handlers for the events that come back,
        // so it must precede PrintPosition. For "pos" it is the only traffic.
        if (wl_display_roundtrip(display) < 0) return 1;
        PrintPosition();
    }
    zwlr_virtual_pointer_v1_destroy(virtualPointer);
    wl_display_disconnect(display);
    return 0;
}
