/*
 * Checks the sway IPC code that works on bytes and JSON alone, without a socket. One group covers
 * the wire format: EncodeMessage builds messages, FrameReader cuts a stream back into frames, and
 * a bit in the frame type tells events from replies. Another covers the commands that confine the
 * pointer and release it, and how their replies are judged. The rest turns a window tree into
 * rectangles and events into a mask of LockEvent bits, and follows from a string of letters
 * whether a mapping is in force.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "linux/sway/SwayIpc.h"

namespace quorvelle::sway {
namespace {

// Sets the event bit on the type as sway does, so the frame looks like one a FrameReader would
// deliver.
Frame MakeEvent(EventType type, const char* json) {
    return Frame{kEventBit | static_cast<std::uint32_t>(type), QByteArray(json)};
}

// The mask has one bit for each LockEvent, at the position of its enum value, so several events
// can be compared as one number.
unsigned Bit(LockEvent e) {
    return 1u << static_cast<unsigned>(e);
}

TEST(SwayIpcTest, MessageIsMagicLengthTypeAndPayload) {
    const QByteArray m = EncodeMessage(MessageType::RunCommand, "exit");
    ASSERT_EQ(m.size(), kHeaderSize + 4);
    EXPECT_EQ(m.left(6), QByteArray("i3-ipc"));
    // The type starts at 99 so that the 0 expected below must really have come from the message.
    std::uint32_t length = 0, type = 99;
    // The numbers are copied out in the machine's own byte order, as the protocol sends them.
    // memcpy is used since offsets 6 and 10 need not be aligned for a 32-bit read.
    std::memcpy(&length, m.constData() + 6, 4);
    std::memcpy(&type, m.constData() + 10, 4);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(m.mid(14), QByteArray("exit"));
}

TEST(SwayIpcTest, ReaderJoinsMessagesSplitAnywhere) {
    // The middle message has no payload, so it is complete with its 14-byte header and must not
    // wait for more.
    const QByteArray stream = EncodeMessage(MessageType::GetTree, "{\"a\":1}") +
                              EncodeMessage(MessageType::Subscribe, "") + EncodeMessage(MessageType::GetOutputs, "[]");
    // Byte by byte, and all at once: the same three messages.
    for (const bool oneByOne : {true, false}) {
        FrameReader reader;
        std::vector<Frame> frames;
        if (oneByOne) {
            for (char c : stream) {
                // The first message is 14 + 7 = 21 bytes long, so Next must give nothing for the
                // first 20 bytes and a frame at the 21st.
                reader.Append(&c, 1);
                while (auto f = reader.Next()) frames.push_back(*f);
            }
        } else {
            // One Append now holds three frames, so Next has to be called until it gives nothing.
            reader.Append(stream.constData(), static_cast<std::size_t>(stream.size()));
            while (auto f = reader.Next()) frames.push_back(*f);
        }
        ASSERT_EQ(frames.size(), 3u) << oneByOne;
        EXPECT_EQ(frames[0].Type, 4u);
        EXPECT_EQ(frames[0].Payload, QByteArray("{\"a\":1}"));
        EXPECT_EQ(frames[1].Type, 2u);
        EXPECT_TRUE(frames[1].Payload.isEmpty());
        EXPECT_EQ(frames[2].Payload, QByteArray("[]"));
        EXPECT_FALSE(reader.Broken());
    }
}

TEST(SwayIpcTest, ReaderStopsForGoodOnABrokenStream) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray huge = EncodeMessage(MessageType::GetTree, "");
    // One above the limit, and no payload follows: the length alone must break the stream, rather
    // than make the reader wait for the bytes it promises.
    const std::uint32_t tooLong = kMaxPayload + 1;
    std::memcpy(huge.data() + 6, &tooLong, 4);
    QByteArray wrongMagic = EncodeMessage(MessageType::RunCommand, "exit");
    // Only the last byte of the magic differs, so a comparison of its beginning would not be
    // enough.
    wrongMagic[5] = 'X';
    for (const Case& c : {Case{"wrong magic", wrongMagic}, Case{"absurd length", huge}}) {
        FrameReader reader;
        reader.Append(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size()));
        EXPECT_FALSE(reader.Next().has_value()) << c.name;
        EXPECT_TRUE(reader.Broken()) << c.name;
        // Even a correct message must not revive the reader, because after bad bytes nothing tells
        // where the next message starts.
        const QByteArray good = EncodeMessage(MessageType::GetTree, "{}");
        reader.Append(good.constData(), static_cast<std::size_t>(good.size()));
        EXPECT_FALSE(reader.Next().has_value()) << c.name;
    }
}

TEST(SwayIpcTest, EventsAreToldApartFromReplies) {
    EXPECT_FALSE((Frame{4, {}}.IsEvent()));
    const Frame window = MakeEvent(EventType::Window, "{}");
    EXPECT_TRUE(window.IsEvent());
    EXPECT_TRUE(window.Is(EventType::Window));
    EXPECT_FALSE(window.Is(EventType::Workspace));
}

TEST(SwayIpcTest, HoldMapsPointersAndTouchpadsToTheRectangle) {
    // Rect holds two corners, while sway wants a position and a size: 500 - 100 = 400 wide and 350
    // - 50 = 300 high.
    EXPECT_EQ(HoldCommand(Rect{100, 50, 500, 350}),
              "input type:pointer map_to_region 100 50 400 300, input type:touchpad map_to_region 100 50 400 300");
}

TEST(SwayIpcTest, ReleaseMapsEveryDeviceToTheWholeLayout) {
    // The layout may start left of zero, so the width is 1920 - (-1280) = 3200. The order of the
    // two parts is fixed by this text: first the whole region, then the outputs.
    EXPECT_EQ(ReleaseCommand(Rect{-1280, 0, 1920, 1080}),
              "input * map_to_region -1280 0 3200 1080, input * map_to_output *");
}

TEST(SwayIpcTest, CommandSucceedsOnlyWhenEveryPartDid) {
    EXPECT_TRUE(CommandSucceeded(R"([{"success":true},{"success":true}])"));
    EXPECT_FALSE(CommandSucceeded(R"([{"success":true},{"success":false,"error":"Unknown/invalid command"}])"));
    // An empty list has no failed part, yet it must not count as success.
    EXPECT_FALSE(CommandSucceeded("[]"));
    EXPECT_FALSE(CommandSucceeded("not json"));
    // The reply has to be a list; a single object is refused even though it says success.
    EXPECT_FALSE(CommandSucceeded(R"({"success":true})"));
}

// A tree as sway 1.7 gives it (trimmed): two outputs, an X window with a
// title bar and a native one beside it, a floating one, one in the scratchpad.
constexpr const char* kTree = R"({
  "id": 1, "type": "root", "name": "root", "rect": {"x":0,"y":0,"width":2560,"height":720},
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "rect": {"x":0,"y":0,"width":1280,"height":720},
     "nodes": [{"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "nodes": [],
       "floating_nodes": [{"id": 9, "type": "floating_con", "name": "Hidden", "app_id": "hidden", "pid": 9,
         "visible": false, "rect": {"x":0,"y":0,"width":10,"height":10},
         "window_rect": {"x":0,"y":0,"width":10,"height":10}, "deco_rect": {"x":0,"y":0,"width":0,"height":0},
         "nodes": [], "floating_nodes": []}]}]},
    {"id": 3, "type": "output", "name": "HEADLESS-1", "rect": {"x":0,"y":0,"width":1280,"height":720},
     "nodes": [{"id": 4, "type": "workspace", "name": "1", "rect": {"x":0,"y":0,"width":1280,"height":720},
       "nodes": [
         {"id": 5, "type": "con", "name": "Game", "focused": true, "pid": 6701, "visible": true, "app_id": null,
          "window_properties": {"class": "QvTarget", "instance": "qvtarget", "title": "Game"},
          "rect": {"x":0,"y":27,"width":640,"height":693},
          "window_rect": {"x":2,"y":0,"width":636,"height":691},
          "deco_rect": {"x":0,"y":0,"width":640,"height":27}, "nodes": [], "floating_nodes": []},
         {"id": 6, "type": "con", "name": null, "layout": "splitv", "rect": {"x":640,"y":0,"width":640,"height":720},
          "nodes": [
            {"id": 7, "type": "con", "name": "foot", "pid": 7000, "visible": true, "app_id": "qvnative",
             "rect": {"x":640,"y":27,"width":640,"height":693},
             "window_rect": {"x":2,"y":0,"width":636,"height":691},
             "deco_rect": {"x":0,"y":0,"width":640,"height":27}, "nodes": [], "floating_nodes": []}],
          "floating_nodes": []}],
       "floating_nodes": [
         {"id": 8, "type": "floating_con", "name": "Float", "pid": 8000, "visible": true,
          "window_properties": {"class": "Only"},
          "rect": {"x":100,"y":100,"width":300,"height":200},
          "window_rect": {"x":0,"y":0,"width":300,"height":200},
          "deco_rect": {"x":0,"y":0,"width":0,"height":0}, "nodes": [], "floating_nodes": []}]}]},
    {"id": 10, "type": "output", "name": "HEADLESS-2", "rect": {"x":1280,"y":0,"width":1280,"height":720},
     "nodes": [{"id": 11, "type": "workspace", "name": "2", "focused": false, "nodes": [], "floating_nodes": []}]}
  ]})";

TEST(SwayIpcTest, TreeGivesEveryWindowWithItsRectangles) {
    const auto tree = ParseTree(kTree);
    ASSERT_TRUE(tree.has_value());
    // Position and size from the JSON come out as corners. The second output at x 1280 with width
    // 1280 therefore ends at 2560.
    EXPECT_EQ(tree->Layout, (Rect{0, 0, 2560, 720}));
    // The scratchpad's hidden output is none of the screen.
    EXPECT_EQ(tree->Outputs, (std::vector<Rect>{{0, 0, 1280, 720}, {1280, 0, 2560, 720}}));
    // The focus is given as the id of the window that has it.
    EXPECT_EQ(tree->Focused, 5u);
    ASSERT_EQ(tree->Windows.size(), 4u);  // the split container is none
    EXPECT_EQ(tree->Find(6), nullptr);

    const SwayWindow* game = tree->Find(5);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->Title, "Game");
    EXPECT_EQ(game->Program, "qvtarget");  // the X class's instance, as on X11
    EXPECT_EQ(game->Pid, 6701);
    // The title bar lies above rect: the top is 27 - 27 = 0 and the bottom 27 + 693 = 720.
    EXPECT_EQ(game->Outer, (Rect{0, 0, 640, 720}));  // the title bar included
    // window_rect is relative to rect: left 0 + 2 = 2, top 27 + 0 = 27, right 2 + 636 = 638,
    // bottom 27 + 691 = 718.
    EXPECT_EQ(game->Content, (Rect{2, 27, 638, 718}));
    EXPECT_EQ(game->Output, (Rect{0, 0, 1280, 720}));
    EXPECT_TRUE(game->Visible);

    const SwayWindow* native = tree->Find(7);
    ASSERT_NE(native, nullptr);
    // A native window is named by its app_id. Window 5 has a null app_id, so its name came from
    // window_properties.
    EXPECT_EQ(native->Program, "qvnative");
    // deco_rect starts at x 0 although the window starts at 640, so it cannot be read as a place
    // on the screen.
    EXPECT_EQ(native->Outer, (Rect{640, 0, 1280, 720}));

    const SwayWindow* floating = tree->Find(8);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->Program, "Only");  // no instance: the class
    EXPECT_EQ(floating->Outer, (Rect{100, 100, 400, 300}));
    // Without a title bar or borders both rectangles are the same.
    EXPECT_EQ(floating->Content, floating->Outer);

    const SwayWindow* hidden = tree->Find(9);
    // The scratchpad window is still listed although its output is left out of Outputs, so callers
    // have to look at Visible.
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->Visible);
}

TEST(SwayIpcTest, AFocusedWorkspaceMeansNoWindowInFront) {
    const auto tree = ParseTree(R"({"id":1,"type":"root","rect":{"x":0,"y":0,"width":800,"height":600},
        "nodes":[{"id":3,"type":"output","rect":{"x":0,"y":0,"width":800,"height":600},
        "nodes":[{"id":4,"type":"workspace","name":"1","focused":true,"nodes":[],"floating_nodes":[]}]}]})");
    ASSERT_TRUE(tree.has_value());
    // The workspace's own id 4 must not be reported as a window; 0 means that no window has the
    // focus.
    EXPECT_EQ(tree->Focused, 0u);
    EXPECT_TRUE(tree->Windows.empty());
}

TEST(SwayIpcTest, WhatIsNoTreeIsRefused) {
    EXPECT_FALSE(ParseTree("").has_value());
    EXPECT_FALSE(ParseTree("[]").has_value());
    // Valid JSON is not enough: the top node has to be the root. The last case has the right type
    // but is cut off before its closing brace.
    EXPECT_FALSE(ParseTree(R"({"type":"workspace"})").has_value());
    EXPECT_FALSE(ParseTree("{\"type\":\"root\"").has_value());
}

TEST(SwayIpcTest, EventsBecomeTheLockEvents) {
    const unsigned gone = Bit(LockEvent::WindowGone), moved = Bit(LockEvent::WindowMoved),
                   front = Bit(LockEvent::ForegroundChanged), display = Bit(LockEvent::DisplayChanged);
    struct Case {
        EventType type;
        const char* payload;
        WindowId watched;
        unsigned expected;
    };
    // Only the close of the watched window gives WindowGone; another window's close gives
    // WindowMoved, as it does with 0 watched. New, moved, floating or fullscreen windows give
    // moved and front together, whichever window it was. A title or mark change, an unreadable
    // payload and the shutdown give an empty mask.
    const Case cases[] = {
        {EventType::Window, R"({"change":"focus","container":{"id":7}})", 5, front},
        {EventType::Window, R"({"change":"close","container":{"id":5}})", 5, gone},
        {EventType::Window, R"({"change":"close","container":{"id":7}})", 5, moved},
        {EventType::Window, R"({"change":"close","container":{"id":7}})", 0, moved},
        {EventType::Window, R"({"change":"new","container":{"id":12}})", 5, moved | front},
        {EventType::Window, R"({"change":"move","container":{"id":5}})", 5, moved | front},
        {EventType::Window, R"({"change":"floating","container":{"id":5}})", 5, moved | front},
        {EventType::Window, R"({"change":"fullscreen_mode","container":{"id":7}})", 5, moved | front},
        {EventType::Window, R"({"change":"title","container":{"id":5}})", 5, 0},
        {EventType::Window, R"({"change":"mark","container":{"id":5}})", 5, 0},
        {EventType::Window, "garbage", 5, 0},
        {EventType::Workspace, R"({"change":"focus"})", 5, front},
        {EventType::Output, R"({"change":"unspecified"})", 5, display},
        {EventType::Shutdown, R"({"change":"exit"})", 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LockEventsOf(MakeEvent(c.type, c.payload), c.watched), c.expected) << c.payload;
    }
    // Type 4 lacks the event bit, so the frame is ignored before its payload can matter.
    EXPECT_EQ(LockEventsOf(Frame{4, "{}"}, 5), 0u);  // a reply is no event
}

TEST(SwayIpcTest, AReloadIsToldByItsWorkspaceEvent) {
    EXPECT_TRUE(IsReload(MakeEvent(EventType::Workspace, R"({"change":"reload","current":null,"old":null})")));
    EXPECT_FALSE(IsReload(MakeEvent(EventType::Workspace, R"({"change":"focus"})")));
    // The event type and the change must both fit, so the same word in a window event does not
    // count.
    EXPECT_FALSE(IsReload(MakeEvent(EventType::Window, R"({"change":"reload"})")));
    EXPECT_FALSE(IsReload(MakeEvent(EventType::Workspace, "garbage")));
}

TEST(SwayIpcTest, TheWatcherKnowsWhetherAMappingIsInForce) {
    struct Case {
        bool before;
        const char* words;
        bool after;
    };
    for (const Case& c :
         {Case{false, "", false}, Case{true, "", true}, Case{false, "H", true}, Case{false, "HR", false},
          Case{true, "R", false}, Case{false, "HRHHRH", true}, Case{false, "RRR", false}, Case{true, "x?\n", true}}) {
        // The last H or R decides: H puts the mapping in force and R ends it, so "HRHHRH" gives
        // true and "HR" gives false. H and R are not counted as pairs. Without either letter, as
        // in an empty text or "x?\n", the state from before stays.
        EXPECT_EQ(HeldAfter(c.before, c.words, std::strlen(c.words)), c.after) << c.before << " " << c.words;
    }
}

}  // namespace
}  // namespace quorvelle::sway
