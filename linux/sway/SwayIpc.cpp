/*
 * Translates between sway's IPC bytes and the lock's own types, without touching a socket.
 * FrameReader is the one piece that keeps state between calls; the rest works from its arguments
 * alone. Frames it cuts out go on as JSON: a tree reply through ParseTree and the recursive
 * WalkNode into a SwayTree, an event through LockEventsOf and IsReload. In the other direction,
 * HoldCommand and ReleaseCommand write the text that EncodeMessage can frame, and CommandSucceeded
 * judges the answer.
 */
#include "linux/sway/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>

namespace quorvelle::sway {

namespace {

constexpr char kMagic[] = "i3-ipc";
// Leaves out the terminating NUL: the magic is 6 bytes, so the length sits at offset 6, the type
// at 10 and the payload at 14.
constexpr std::size_t kMagicSize = sizeof kMagic - 1;

// Copied with memcpy because the fields start at offsets 6 and 10, which need not be aligned for a
// 32-bit read.
std::uint32_t ReadUint32(const char* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void AppendUint32(QByteArray& out, std::uint32_t v) {
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    out.append(bytes, sizeof v);
}

// A missing key reads as 0.
std::int32_t Int(const QJsonObject& o, const char* key) {
    return static_cast<std::int32_t>(o.value(QLatin1String(key)).toInteger());
}

// Sway gives a position and a size, Rect holds edges: x 1920 with width 1280 becomes Left 1920,
// Right 3200. A missing object gives an empty rectangle at 0, 0.
Rect RectOf(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    const std::int32_t x = Int(o, "x"), y = Int(o, "y");
    return {x, y, x + Int(o, "width"), y + Int(o, "height")};
}

std::string Text(const QJsonValue& value) {
    return value.isString() ? value.toString().toStdString() : "";
}

// The way back from edges to position and size: {100, 50, 900, 650} becomes "100 50 800 600".
std::string RegionOf(const Rect& r) {
    return std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right - r.Left) + " " +
           std::to_string(r.Bottom - r.Top);
}

// Handed down by value, so Output and Scratchpad hold for one subtree and do not leak to its
// siblings; Tree is a reference, shared by the whole walk.
struct Walk {
    SwayTree& Tree;
    Rect Output;
    bool Scratchpad = false;
};

bool IsWindow(const QJsonObject& node) {
    const QString type = node.value(QLatin1String("type")).toString();
    if (type != QLatin1String("con") && type != QLatin1String("floating_con")) return false;
    // A split container has children; a window has a surface (app_id or X properties).
    return node.value(QLatin1String("app_id")).isString() || node.value(QLatin1String("window_properties")).isObject();
}

SwayWindow WindowOf(const QJsonObject& node, const Walk& walk) {
    SwayWindow w;
    w.Id = static_cast<WindowId>(node.value(QLatin1String("id")).toInteger());
    w.Title = Text(node.value(QLatin1String("name")));
    const QJsonObject x = node.value(QLatin1String("window_properties")).toObject();
    w.Program = Text(x.value(QLatin1String("instance")));
    if (w.Program.empty()) w.Program = Text(x.value(QLatin1String("class")));
    if (w.Program.empty()) w.Program = Text(node.value(QLatin1String("app_id")));
    w.Pid = node.value(QLatin1String("pid")).toInteger();
    const Rect rect = RectOf(node.value(QLatin1String("rect")));
    const Rect inner = RectOf(node.value(QLatin1String("window_rect")));
    // The title bar sits above `rect`, as tall as the decoration.
    const Rect deco = RectOf(node.value(QLatin1String("deco_rect")));
    w.Outer = rect;
    w.Outer.Top -= deco.Bottom - deco.Top;
    // window_rect is relative to rect: with rect at 100, 200 and an inner rectangle from 2, 0 to
    // 798, 598, the content runs from 102, 200 to 898, 798.
    w.Content = {rect.Left + inner.Left, rect.Top + inner.Top, rect.Left + inner.Right, rect.Top + inner.Bottom};
    // An empty window_rect says nothing of the surface, so the whole of rect stands in for it.
    if (inner.Right <= inner.Left || inner.Bottom <= inner.Top) w.Content = rect;
    w.Output = walk.Output;
    // A node without "visible" counts as visible, unless it is in the scratchpad.
    w.Visible = !walk.Scratchpad && node.value(QLatin1String("visible")).toBool(true);
    return w;
}

void WalkNode(const QJsonObject& node, Walk walk) {
    const QString type = node.value(QLatin1String("type")).toString();
    // From here down, windows get this output's rectangle. The hidden "__i3" output passes its own
    // on too, but is kept out of Outputs.
    if (type == QLatin1String("output")) {
        walk.Output = RectOf(node.value(QLatin1String("rect")));
        if (node.value(QLatin1String("name")).toString() != QLatin1String("__i3")) {
            walk.Tree.Outputs.push_back(walk.Output);
        }
    }
    if (type == QLatin1String("workspace") &&
        node.value(QLatin1String("name")).toString() == QLatin1String("__i3_scratch")) {
        walk.Scratchpad = true;
    }
    if (IsWindow(node)) {
        walk.Tree.Windows.push_back(WindowOf(node, walk));
        // Set for windows alone, so a focused workspace leaves Focused at 0.
        if (node.value(QLatin1String("focused")).toBool()) walk.Tree.Focused = walk.Tree.Windows.back().Id;
    }
    // Tiled and floating children come in separate arrays, and both are needed to find every
    // window. A missing array reads as empty, which ends the recursion at the leaves.
    for (const char* children : {"nodes", "floating_nodes"}) {
        const QJsonArray list = node.value(QLatin1String(children)).toArray();
        for (const auto& child : list) WalkNode(child.toObject(), walk);
    }
}

}  // namespace

// The length counts the payload without the header: an empty payload makes a 14-byte message with
// length 0.
QByteArray EncodeMessage(MessageType type, const QByteArray& payload) {
    QByteArray out(kMagic, kMagicSize);
    AppendUint32(out, static_cast<std::uint32_t>(payload.size()));
    AppendUint32(out, static_cast<std::uint32_t>(type));
    out.append(payload);
    return out;
}

// Takes one message per call, so callers repeat it until nullopt: one read may have brought
// several.
std::optional<Frame> FrameReader::Next() {
    if (broken_ || buffer_.size() < kHeaderSize) return std::nullopt;
    if (std::memcmp(buffer_.constData(), kMagic, kMagicSize) != 0) {
        broken_ = true;
        return std::nullopt;
    }
    const std::uint32_t length = ReadUint32(buffer_.constData() + kMagicSize);
    // Checked before waiting for the payload; otherwise a false length would keep the buffer
    // growing toward a message that never completes.
    if (length > kMaxPayload) {
        broken_ = true;
        return std::nullopt;
    }
    // An unfinished message stays in the buffer untouched: with length 20, nothing is taken until
    // 34 bytes are there.
    if (static_cast<std::size_t>(buffer_.size()) < kHeaderSize + static_cast<std::size_t>(length)) return std::nullopt;
    Frame frame;
    frame.Type = ReadUint32(buffer_.constData() + kMagicSize + 4);
    frame.Payload = buffer_.mid(kHeaderSize, static_cast<qsizetype>(length));
    // Removes just this message, so the next one's magic is at the start of the buffer, where the
    // check above expects it.
    buffer_.remove(0, kHeaderSize + static_cast<qsizetype>(length));
    return frame;
}

QByteArray SubscribePayload() {
    return QByteArrayLiteral(R"(["window","workspace","shutdown"])");
}
QByteArray SubscribeOutputPayload() {
    return QByteArrayLiteral(R"(["output"])");
}

// Two commands in one message, each with a result of its own in the reply; one may succeed where
// the other fails.
std::string HoldCommand(const Rect& r) {
    const std::string region = RegionOf(r);
    return "input type:pointer map_to_region " + region + ", input type:touchpad map_to_region " + region;
}

std::string ReleaseCommand(const Rect& layout) {
    return "input * map_to_region " + RegionOf(layout) + ", input * map_to_output *";
}

bool CommandSucceeded(const QByteArray& reply) {
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    const QJsonArray results = doc.array();
    // A reply that is no JSON array, or an empty one, proves nothing and counts as failure, as
    // does a result without "success".
    if (!doc.isArray() || results.isEmpty()) return false;
    for (const auto& result : results) {
        if (!result.toObject().value(QLatin1String("success")).toBool(false)) return false;
    }
    return true;
}

// The pointer leads into Windows: it is good only while the tree lives and that list is unchanged.
const SwayWindow* SwayTree::Find(WindowId id) const {
    for (const SwayWindow& w : Windows) {
        if (w.Id == id) return &w;
    }
    return nullptr;
}

std::optional<SwayTree> ParseTree(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject() || doc.object().value(QLatin1String("type")).toString() != QLatin1String("root")) {
        return std::nullopt;
    }
    SwayTree tree;
    tree.Layout = RectOf(doc.object().value(QLatin1String("rect")));
    // The layout serves as the output of whatever hangs outside an output node.
    WalkNode(doc.object(), Walk{tree, tree.Layout});
    return tree;
}

unsigned LockEventsOf(const Frame& event, WindowId watched) {
    // Each event is a bit of its own, so one sway event can make several and a caller can OR those
    // of many frames together.
    const auto bit = [](LockEvent e) { return 1u << static_cast<unsigned>(e); };
    if (event.Is(EventType::Output)) return bit(LockEvent::DisplayChanged);
    // Another workspace may show no window at all: what is in front is read again.
    if (event.Is(EventType::Workspace)) return bit(LockEvent::ForegroundChanged);
    if (!event.Is(EventType::Window)) return 0;
    const QJsonObject o = QJsonDocument::fromJson(event.Payload).object();
    const QString change = o.value(QLatin1String("change")).toString();
    const auto id =
        static_cast<WindowId>(o.value(QLatin1String("container")).toObject().value(QLatin1String("id")).toInteger());
    if (change == QLatin1String("focus")) return bit(LockEvent::ForegroundChanged);
    // The test for 0 matters because a missing id also reads as 0 and would match "no window".
    // With 7 watched, closing 7 gives WindowGone and closing 9 gives WindowMoved.
    if (change == QLatin1String("close")) {
        // A window that goes gives its room to the others.
        return watched != 0 && id == watched ? bit(LockEvent::WindowGone) : bit(LockEvent::WindowMoved);
    }
    // Tiling reshapes every window beside the one that came, moved or changed.
    if (change == QLatin1String("new") || change == QLatin1String("move") || change == QLatin1String("floating") ||
        change == QLatin1String("fullscreen_mode")) {
        // ForegroundChanged goes along because such a change may also put another window in front.
        return bit(LockEvent::WindowMoved) | bit(LockEvent::ForegroundChanged);
    }
    // Other changes, a new title for one, make no event for the lock.
    return 0;
}

// A reload arrives as a workspace event, so LockEventsOf reports ForegroundChanged for the same
// frame.
bool IsReload(const Frame& event) {
    return event.Is(EventType::Workspace) &&
           QJsonDocument::fromJson(event.Payload).object().value(QLatin1String("change")).toString() ==
               QLatin1String("reload");
}

// The last word wins: "HR" ends released, "RH" ends held, and with no bytes `held` comes back as
// it was.
bool HeldAfter(bool held, const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == kHeldWord) held = true;
        if (bytes[i] == kReleasedWord) held = false;
    }
    return held;
}

}  // namespace quorvelle::sway
