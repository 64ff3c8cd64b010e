// What is said over sway's IPC socket (the i3 IPC protocol), without the
// socket: the framing of messages ("i3-ipc", payload length, type, in the
// host's byte order; JSON payloads), the commands that hold and release the
// pointer, what the tree says about the windows, and which of the lock's
// events a sway event makes.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "lock/CursorLock.h"

namespace quorvelle::sway {

enum class MessageType : std::uint32_t {
    RunCommand = 0,
    GetWorkspaces = 1,
    Subscribe = 2,
    GetOutputs = 3,
    GetTree = 4,
};

// Events have the high bit set on their type.
inline constexpr std::uint32_t kEventBit = 0x80000000u;
enum class EventType : std::uint32_t {
    Workspace = 0,
    Output = 1,
    Window = 3,
    Shutdown = 6,
};

inline constexpr int kHeaderSize = 14;  // "i3-ipc", length, type
// No reply of sway's comes near this; a larger length means a broken stream.
inline constexpr std::uint32_t kMaxPayload = 64u * 1024 * 1024;

QByteArray EncodeMessage(MessageType type, const QByteArray& payload);

struct Frame {
    std::uint32_t Type = 0;
    QByteArray Payload;
    bool IsEvent() const { return (Type & kEventBit) != 0; }
    bool Is(EventType event) const { return Type == (kEventBit | static_cast<std::uint32_t>(event)); }
};

// Cuts what arrives on the socket into messages, however it was split.
class FrameReader {
public:
    void Append(const char* data, std::size_t size) { buffer_.append(data, static_cast<qsizetype>(size)); }
    // The next whole message; nullopt until one has arrived, and for good
    // once the stream is broken (not "i3-ipc", or an absurd length).
    std::optional<Frame> Next();
    bool Broken() const { return broken_; }

private:
    QByteArray buffer_;
    bool broken_ = false;
};

// The events the lock follows, as a subscribe payload; output events in one
// of their own, which sway 1.7 refuses (it has none; workspaces and the
// lock's tick see a changed layout there).
QByteArray SubscribePayload();
QByteArray SubscribeOutputPayload();

// Holds pointers and touchpads in `r` (a non-empty rectangle).
std::string HoldCommand(const Rect& r);
// Frees every input device over the whole layout: a mapping of the pointer
// type back to the layout is not always enough in sway 1.7, the wildcard and
// map_to_output * are.
std::string ReleaseCommand(const Rect& layout);
// Whether every command of a run_command reply succeeded.
bool CommandSucceeded(const QByteArray& reply);

struct SwayWindow {
    WindowId Id = 0;
    std::string Title;
    // The instance of an X window's class (as X11 names programs), else its
    // class; a native window's app_id.
    std::string Program;
    std::int64_t Pid = 0;
    Rect Outer;    // with the title bar and borders
    Rect Content;  // the window's own surface
    Rect Output;   // the output that holds it
    // On a workspace shown now (not another workspace, not the scratchpad).
    bool Visible = true;
};

struct SwayTree {
    WindowId Focused = 0;  // the focused window; 0 when a workspace is focused
    Rect Layout;           // every output together
    // Each output shown (not sway's hidden one of the scratchpad): the
    // pointer stays on them, never in a gap between two.
    std::vector<Rect> Outputs;
    std::vector<SwayWindow> Windows;
    const SwayWindow* Find(WindowId id) const;
};

// The reply to get_tree; nullopt when it is no tree.
std::optional<SwayTree> ParseTree(const QByteArray& json);

// The lock's events a sway event makes, as bits (1 << LockEvent); `watched`
// is the window the lock follows (0: none).
unsigned LockEventsOf(const Frame& event, WindowId watched);

// Sway reloaded its config: the input mappings made over the IPC are gone,
// and sway 1.7 leaves the pointer frozen where it was until the next
// mapping: a hold in force is made again.
bool IsReload(const Frame& event);

// The words the program tells its release watcher: 'H' a mapping was set,
// 'R' it was released. Whether one is in force after `bytes`, starting from
// `held`; anything else is no word.
inline constexpr char kHeldWord = 'H';
inline constexpr char kReleasedWord = 'R';
bool HeldAfter(bool held, const char* bytes, std::size_t size);

}  // namespace quorvelle::sway
