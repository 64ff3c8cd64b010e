/*
 * Drives the cursor lock against fakes of the operating system and the form's controls, and
 * compares the clip in force, the clip calls made, the timer, the watched window and the caption.
 * A World joins one lock to its own fakes: a test changes the fake system first, then reports an
 * event or a tick, and the lock reads the new state back. RunSequences plays tables of steps, each
 * table row on a fresh World, and checks after each step. The fixture offers one World to
 * hand-written tests, and the last test goes through MainForm instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "lock/CursorLock.h"
#include "tests/support/TestFiles.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

constexpr WindowId kGame = 0x100;
constexpr WindowId kOther = 0x200;
const Rect kGameRect{100, 100, 900, 700};
// kGameRect with the default insets taken off, a border of 3 and a title height of 20: left 100 +
// 3, top 100 + 20 + 3, right 900 - 3, bottom 700 - 3. The top loses the border as well as the
// title.
const Rect kGameClip{103, 123, 897, 697};
const Rect kMovedRect{200, 200, 600, 500};
const Rect kMovedClip{203, 223, 597, 497};
const Rect kDesktop{0, 0, 1024, 768};
const Rect kGameOwnClip{150, 150, 850, 650};  // a game's own clip, inside ours
// An empty optional: the system holds no clip. That differs from a clip that covers the whole
// desktop, which is expected as kDesktop.
const std::optional<Rect> kFree;

// One step of a sequence: what happens, then what must be in force (the
// system's clip; kFree for none) and how many clip calls the step made.
enum class Act {
    Lock,            // ToggleLock with the game in front
    Toggle,          // ToggleLock
    Tick,            // the lock's tick
    Front,           // `window` comes in front, reported
    FrontUnseen,     // `window` comes in front, no event (the tick must see it)
    Move,            // the game's rectangle becomes `rect`, reported
    MoveUnseen,      // the same without an event
    RectLost,        // the game's rectangle can no longer be read
    Minimize,        // the game is minimized (staying the foreground window), reported
    Restore,         // and restored
    Destroy,         // the game's window ends, reported
    DestroyUnseen,   // it ends behind another window, no event
    OthersClip,      // another program sets the clip to `rect`
    OthersUnclip,    // another program, or the system, clears the clip
    Display,         // the desktop becomes `rect` and the game's rectangle moves with it
    Monitors,        // the monitors become `monitors` (the desktop stays), reported
    MonitorsUnseen,  // the same without an event
    Exit,            // ReleaseAtExit
    Refuse,          // the system will refuse the next clip, holding `rect` instead
    Hold,            // the free key goes down
    LetGo,           // the free key goes up
};

// The helpers below fill the fields by position, so their order matters. `want` and `calls` are
// compared after the step, and `calls` counts releases as well as clips. `rect`, `window` and
// `monitors` matter to the acts that read them.
struct Step {
    Act act;
    std::optional<Rect> want;
    int calls;
    Rect rect{};
    WindowId window = 0;
    // A step is expected to leave a lock in force unless it says otherwise.
    bool locked = true;
    std::vector<Rect> monitors{};
};

Step Do(Act act, std::optional<Rect> want, int calls) {
    return Step{act, want, calls};
}
Step With(Act act, Rect rect, std::optional<Rect> want, int calls) {
    return Step{act, want, calls, rect};
}
Step Front(WindowId window, std::optional<Rect> want, int calls) {
    return Step{Act::Front, want, calls, {}, window};
}
Step FrontUnseen(WindowId window, std::optional<Rect> want, int calls) {
    return Step{Act::FrontUnseen, want, calls, {}, window};
}
// The system will refuse the next clip and hold `held` (kDesktop: nothing)
// instead; the step itself changes nothing.
Step Refuse(Rect held, std::optional<Rect> want, bool locked = true) {
    // No call is expected of the step itself: the refusal is queued and used up by a later clip
    // call. A held rectangle equal to the desktop at that moment reads as no clip. `locked` is
    // false where the refusal is queued before the lock is taken.
    return Step{Act::Refuse, want, 0, held, 0, locked};
}
// For a step after which there is neither a lock nor a clip. Where the lock ends but another
// program's clip stays, the Step is written out instead.
Step Ends(Act act, int calls) {
    return Step{act, kFree, calls, {}, 0, false};
}
Step Monitors(Act act, std::vector<Rect> monitors, std::optional<Rect> want, int calls) {
    return Step{act, want, calls, {}, 0, true, std::move(monitors)};
}

// `before` shapes the World ahead of the first step, such as its monitors; left empty, the
// defaults from World's constructor hold. `struct World&` names a type that is defined further
// down.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
    // What the system is like before the first step, beside the defaults.
    std::function<void(struct World&)> before{};
};

// The lock on a system of its own: the game in front by default.
struct World {
    // Members are constructed in the order declared: the log has to come before the fakes that are
    // given it, and the lock after the fakes it works on. The controls are passed twice, once for
    // each of two parameters of the lock's constructor.
    test::CallLog log;
    test::FakeLockOs os{log};
    test::FakeControls controls{log};
    test::ViewedLock lock{os, controls, controls};

    World() {
        os.Rects[kGame] = kGameRect;
        os.Rects[kOther] = {0, 0, 10, 10};
        os.Titles[kGame] = "Diablo II";
        os.Desktop = kDesktop;
        os.Foreground = kGame;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) lock.OnLockTick();
    }
    // Locks onto the game, forgetting the calls made.
    void LockGame() {
        // ToggleLock ends a lock that is in force, so this must be called with none. The clip made
        // by locking is struck from the record but stays in force in the fake system.
        os.Foreground = kGame;
        lock.ToggleLock();
        os.Clips.clear();
        os.ClipCalls = 0;
    }
    // An act that changes the fake system does so before it reports the change, since the lock
    // reads the system while it handles the report. The acts named Unseen stop after the change
    // and leave it to a later tick. The outcome is judged by RunSequences, not here.
    void Run(const Step& s) {
        switch (s.act) {
            case Act::Lock:
                // The front window is set first because ToggleLock locks what is in front. With a
                // lock already in force this act would end it, as Toggle does.
                os.Foreground = kGame;
                lock.ToggleLock();
                break;
            case Act::Toggle:
                lock.ToggleLock();
                break;
            case Act::Tick:
                lock.OnLockTick();
                break;
            case Act::Front:
                os.Foreground = s.window;
                lock.ForegroundChanged(s.window);
                break;
            case Act::FrontUnseen:
                os.Foreground = s.window;
                break;
            case Act::Move:
                os.Rects[kGame] = s.rect;
                lock.WindowMoved(kGame);
                break;
            case Act::MoveUnseen:
                os.Rects[kGame] = s.rect;
                break;
            case Act::RectLost:
                os.Rects.erase(kGame);
                lock.WindowMoved(kGame);
                break;
            case Act::Minimize:
                // Foreground is left alone, so the lock has to notice that its window is minimized
                // though still in front. The report is WindowMoved, as for a move.
                os.Minimized.insert(kGame);
                lock.WindowMoved(kGame);
                break;
            case Act::Restore:
                os.Minimized.erase(kGame);
                lock.WindowMoved(kGame);
                break;
            case Act::Destroy:
                // The rectangle stays in os.Rects; the entry in Gone is what marks the window as
                // ended.
                os.Gone.insert(kGame);
                lock.WindowGone(kGame);
                break;
            case Act::DestroyUnseen:
                os.Gone.insert(kGame);
                break;
            case Act::OthersClip:
                // Written straight into the fake and not through a clip call, so the step adds
                // nothing to the count and the lock is not told.
                os.SystemClip = s.rect;
                break;
            case Act::OthersUnclip:
                os.SystemClip.reset();
                break;
            case Act::Display:
                // Desktop and window change together before the one report. The window goes to
                // kMovedRect whatever the step's `rect` is, so the clip to expect afterwards is
                // kMovedClip, as far as the new desktop reaches.
                os.Desktop = s.rect;
                os.Rects[kGame] = kMovedRect;
                lock.DisplayChanged();
                break;
            case Act::Monitors:
                // DisplayChanged is the report for monitors as well, here with the desktop's
                // rectangle unchanged.
                os.MonitorList = s.monitors;
                lock.DisplayChanged();
                break;
            case Act::MonitorsUnseen:
                os.MonitorList = s.monitors;
                break;
            case Act::Exit:
                lock.ReleaseAtExit();
                break;
            case Act::Refuse:
                // Queued and not applied at once: three Refuse steps in a row spoil the next three
                // clip calls.
                os.Refusals.push_back(s.rect);
                break;
            case Act::Hold:
                lock.SetHeldFree(true);
                break;
            case Act::LetGo:
                lock.SetHeldFree(false);
                break;
        }
    }
};

void RunSequences(const std::vector<Sequence>& sequences) {
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A World for each sequence, so that a clip, a lock or a queued refusal left by one cannot
        // reach the next.
        World world;
        // Calling an empty std::function throws, and a sequence without a `before` leaves it
        // empty.
        if (sequence.before) sequence.before(world);
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            // ClipCalls runs on through the sequence, and the difference gives the calls of this
            // step. A lock that clipped anew on each tick would still leave the right clip in
            // force; this count is what would show it.
            const int before = world.os.ClipCalls;
            world.Run(step);
            EXPECT_EQ(world.os.SystemClip, step.want);
            EXPECT_EQ(world.os.ClipCalls - before, step.calls);
            // The locked window, the timer and the watched window have to agree after each step:
            // with a lock there are all three, without one there are none. The caption is compared
            // just when there is no lock, where it must read "无".
            EXPECT_EQ(world.lock.LockedWindow() != 0, step.locked);
            EXPECT_EQ(world.controls.TimerOn, step.locked);
            EXPECT_EQ(world.os.Watched != 0, step.locked);
            if (!step.locked) {
                EXPECT_EQ(world.controls.LockCaption, "无");
            }
        }
    }
}

class CursorLockTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so each one starts with its own World. The
    // references that follow are shorthand for its members and are declared after `w`, to which
    // they bind.
    World w;
    test::FakeLockOs& os = w.os;
    test::FakeControls& controls = w.controls;
    test::ViewedLock& lock = w.lock;
};

// Rows read as act, clip in force, calls. In "away in the first second" locking makes one call,
// kOther in front one more to release, the tick none, and the return one to clip again. In the row
// partly off the desktop {-100,500,700,900} shrinks to {-97,523,697,897}, which the desktop cuts
// to {0,523,697,768}; the ticks must compare with the cut rectangle, or they would ask again each
// time.
TEST_F(CursorLockTest, WhatIsInForceAfterEachEvent) {
    // Whose clip it is decides what happens to it. A stricter one set by someone else, like
    // kGameOwnClip inside kGameClip, is left alone by the ticks and not released when the game
    // leaves the front; a wider one is replaced on the tick. If the lock's clip has been cleared,
    // leaving the front still makes the release call. A reported move to the same place costs
    // nothing, but a display change sets the clip again even when it comes out equal.
    RunSequences({
        {"a lock clips at once and then costs no clip call",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Tick, kGameClip, 0), Do(Act::Tick, kGameClip, 0)}},
        {"away in the first second frees at once, back clips at once",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), Do(Act::Tick, kFree, 0), Front(kGame, kGameClip, 1),
          Do(Act::Tick, kGameClip, 0)}},
        {"away and back quickly long after locking",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Tick, kGameClip, 0), Do(Act::Tick, kGameClip, 0),
          Front(kOther, kFree, 1), Front(kGame, kGameClip, 1), Front(kGame, kGameClip, 0)}},
        {"to no window in front and back",
         {Do(Act::Lock, kGameClip, 1), Front(0, kFree, 1), Do(Act::Tick, kFree, 0), Front(kGame, kGameClip, 1)}},
        {"foreground changes without events are caught by the tick",
         {Do(Act::Lock, kGameClip, 1), FrontUnseen(kOther, kGameClip, 0), Do(Act::Tick, kFree, 1),
          FrontUnseen(kGame, kFree, 0), Do(Act::Tick, kGameClip, 1)}},
        {"moves are followed at once; a move to the same place costs nothing",
         {Do(Act::Lock, kGameClip, 1), With(Act::Move, kMovedRect, kMovedClip, 1),
          With(Act::Move, kMovedRect, kMovedClip, 0), Do(Act::Tick, kMovedClip, 0)}},
        {"a move behind another window applies when the game comes back",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), With(Act::Move, kMovedRect, kFree, 0),
          Front(kGame, kMovedClip, 1)}},
        {"a move without an event is followed on the tick",
         {Do(Act::Lock, kGameClip, 1), With(Act::MoveUnseen, kMovedRect, kGameClip, 0), Do(Act::Tick, kMovedClip, 1)}},
        {"a window partly off the desktop: the part on it, applied once",
         {Do(Act::Lock, kGameClip, 1), With(Act::Move, Rect{-100, 500, 700, 900}, Rect{0, 523, 697, 768}, 1),
          Do(Act::Tick, Rect{0, 523, 697, 768}, 0), Do(Act::Tick, Rect{0, 523, 697, 768}, 0)}},
        {"a rectangle that can no longer be read keeps the last clip",
         {Do(Act::Lock, kGameClip, 1), Do(Act::RectLost, kGameClip, 0), Do(Act::Tick, kGameClip, 0)}},
        {"minimized frees, restored clips",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Minimize, kFree, 1), Do(Act::Tick, kFree, 0),
          Do(Act::Restore, kGameClip, 1)}},
        {"the locked window destroyed ends the lock",
         {Do(Act::Lock, kGameClip, 1), Ends(Act::Destroy, 1), Ends(Act::Tick, 0), Ends(Act::Tick, 0)}},
        {"destroyed behind another window, unseen: the tick ends the lock",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), Do(Act::DestroyUnseen, kFree, 0), Ends(Act::Tick, 0)}},
        {"a clip cleared by another program is healed on the next tick",
         {Do(Act::Lock, kGameClip, 1), Do(Act::OthersUnclip, kFree, 0), Do(Act::Tick, kGameClip, 1),
          Do(Act::Tick, kGameClip, 0)}},
        {"a clip replaced by a wider one is healed",
         {Do(Act::Lock, kGameClip, 1), With(Act::OthersClip, Rect{0, 0, 1000, 760}, Rect{0, 0, 1000, 760}, 0),
          Do(Act::Tick, kGameClip, 1)}},
        {"the game's own stricter clip stays, and is never released as ours",
         {Do(Act::Lock, kGameClip, 1), With(Act::OthersClip, kGameOwnClip, kGameOwnClip, 0),
          Do(Act::Tick, kGameOwnClip, 0), Front(kOther, kGameOwnClip, 0), Front(kGame, kGameOwnClip, 0),
          Do(Act::OthersUnclip, kFree, 0), Do(Act::Tick, kGameClip, 1)}},
        {"a clip another program set as the game leaves the front stays",
         {Do(Act::Lock, kGameClip, 1), With(Act::OthersClip, Rect{0, 0, 50, 50}, Rect{0, 0, 50, 50}, 0),
          Front(kOther, Rect{0, 0, 50, 50}, 0), Do(Act::Tick, Rect{0, 0, 50, 50}, 0)}},
        {"our clip lost as the game left the front is still released",
         {Do(Act::Lock, kGameClip, 1), Do(Act::OthersUnclip, kFree, 0), Front(kOther, kFree, 1)}},
        {"a display change computes the clip again",
         {Do(Act::Lock, kGameClip, 1), With(Act::Display, Rect{0, 0, 1920, 1080}, kMovedClip, 1),
          Do(Act::Tick, kMovedClip, 0), With(Act::Display, Rect{0, 0, 1920, 1080}, kMovedClip, 1)}},
        {"a display change while the game is behind applies nothing",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), With(Act::Display, Rect{0, 0, 800, 600}, kFree, 0),
          Front(kGame, Rect{203, 223, 597, 497}, 1)}},
        {"Ctrl+L again frees at once",
         {Do(Act::Lock, kGameClip, 1), Ends(Act::Toggle, 1), Ends(Act::Tick, 0), Do(Act::Lock, kGameClip, 1)}},
        {"exit while locked frees the cursor", {Do(Act::Lock, kGameClip, 1), Ends(Act::Exit, 1), Ends(Act::Exit, 0)}},
        {"exit leaves the game's own clip alone",
         {Do(Act::Lock, kGameClip, 1), With(Act::OthersClip, kGameOwnClip, kGameOwnClip, 0),
          Do(Act::Tick, kGameOwnClip, 0), Step{Act::Exit, kGameOwnClip, 0, {}, 0, false}}},
        {"a lock taken while the game holds its own clip leaves that clip",
         {Step{Act::OthersClip, kGameOwnClip, 0, kGameOwnClip, 0, false}, Do(Act::Lock, kGameOwnClip, 0),
          Do(Act::Tick, kGameOwnClip, 0)}},
        {"events about other windows change nothing",
         {Do(Act::Lock, kGameClip, 1), Front(kGame, kGameClip, 0), Do(Act::Tick, kGameClip, 0)}},
    });
}

// A refused call still counts as a call: a lock with one refusal queued costs 1 and leaves no
// clip, and the next tick costs 1 more and gets kGameClip. Once the clip holds, ticks cost nothing
// again.
TEST_F(CursorLockTest, AClipTheSystemRefusedIsAskedForAgainUntilItHolds) {
    // Lies wholly outside kGameClip, so it cannot pass for a stricter clip of the game's own.
    const Rect elsewhere{0, 0, 50, 50};
    // The same kGameOwnClip is asked over again when a refusal left it there, but kept when
    // another program set it, so the lock has to remember that its last request did not hold. If
    // the rectangle it asked for turns up later, that counts as its own and is released. The
    // window {-10,-30,1100,800} shrinks to {-7,-7,1097,797}, which the desktop cuts to kDesktop;
    // compared uncut, the request would seem refused on each tick.
    RunSequences({
        {"refused as the lock is taken: set on the next tick, then left alone",
         {Refuse(kDesktop, kFree, false), Do(Act::Lock, kFree, 1), Do(Act::Tick, kGameClip, 1),
          Do(Act::Tick, kGameClip, 0)}},
        {"refused with another rectangle held instead",
         {Refuse(elsewhere, kFree, false), Do(Act::Lock, elsewhere, 1), Do(Act::Tick, kGameClip, 1),
          Do(Act::Tick, kGameClip, 0)}},
        {"a stricter rectangle left by the refusal is not the game's own",
         {Refuse(kGameOwnClip, kFree, false), Do(Act::Lock, kGameOwnClip, 1), Do(Act::Tick, kGameClip, 1),
          Do(Act::Tick, kGameClip, 0)}},
        {"refused on two ticks in a row, held on the third",
         {Refuse(kDesktop, kFree, false), Refuse(kDesktop, kFree, false), Refuse(kDesktop, kFree, false),
          Do(Act::Lock, kFree, 1), Do(Act::Tick, kFree, 1), Do(Act::Tick, kFree, 1), Do(Act::Tick, kGameClip, 1),
          Do(Act::Tick, kGameClip, 0)}},
        {"refused as the game comes back in front after a burst of switches",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), Front(kGame, kGameClip, 1), Front(kOther, kFree, 1),
          Refuse(kDesktop, kFree), Front(kGame, kFree, 1), Do(Act::Tick, kGameClip, 1), Do(Act::Tick, kGameClip, 0)}},
        {"the next event asks again too",
         {Refuse(kDesktop, kFree, false), Do(Act::Lock, kFree, 1), Front(kGame, kGameClip, 1),
          Do(Act::Tick, kGameClip, 0)}},
        {"refused after a move, the old clip of ours still held",
         {Do(Act::Lock, kGameClip, 1), Refuse(kGameClip, kGameClip), With(Act::Move, kMovedRect, kGameClip, 1),
          Do(Act::Tick, kMovedClip, 1), Do(Act::Tick, kMovedClip, 0)}},
        {"refused after a display change",
         {Do(Act::Lock, kGameClip, 1), Refuse(Rect{0, 0, 1920, 1080}, kGameClip),
          With(Act::Display, Rect{0, 0, 1920, 1080}, kFree, 1), Do(Act::Tick, kMovedClip, 1)}},
        {"the part on the desktop is what holds: never asked again",
         {Do(Act::Lock, kGameClip, 1), With(Act::Move, Rect{-100, 500, 700, 900}, Rect{0, 523, 697, 768}, 1),
          Do(Act::Tick, Rect{0, 523, 697, 768}, 0)}},
        {"a clip as large as the desktop holds as the desktop",
         {Do(Act::Lock, kGameClip, 1), With(Act::Move, Rect{-10, -30, 1100, 800}, kDesktop, 1),
          Do(Act::Tick, kDesktop, 0), Do(Act::Tick, kDesktop, 0)}},
        {"a refused clip is released as the game leaves, and after",
         {Refuse(kDesktop, kFree, false), Do(Act::Lock, kFree, 1), Front(kOther, kFree, 1), Do(Act::Tick, kFree, 0),
          Front(kGame, kGameClip, 1)}},
        {"refused, then taken late: released as ours",
         {Refuse(kDesktop, kFree, false), Do(Act::Lock, kFree, 1), With(Act::OthersClip, kGameClip, kGameClip, 0),
          Front(kOther, kFree, 1)}},
        {"refused, then Ctrl+L", {Refuse(kDesktop, kFree, false), Do(Act::Lock, kFree, 1), Ends(Act::Toggle, 1)}},
    });
}

TEST_F(CursorLockTest, AWindowThatShrinksBelowItsInsetsWhileLockedIsFreeUntilItGrows) {
    // The clip would start at y 123 and end at y 107. Some width is left, from 103 to 117, but no
    // height, and that is enough to confine nothing.
    const Rect tiny{100, 100, 120, 110};  // smaller than the default insets
    // Losing the area under a lock does not end it, whereas a lock asked for with insets that
    // leave no area is refused. Nothing is clipped meanwhile, so coming back in front costs no
    // call, and the toggle that ends the lock has nothing to release.
    RunSequences({
        {"shrunk, then grown again",
         {Do(Act::Lock, kGameClip, 1), With(Act::Move, tiny, kFree, 1), Do(Act::Tick, kFree, 0),
          With(Act::Move, kMovedRect, kMovedClip, 1), Do(Act::Tick, kMovedClip, 0)}},
        {"shrunk unseen, the tick frees it",
         {Do(Act::Lock, kGameClip, 1), With(Act::MoveUnseen, tiny, kGameClip, 0), Do(Act::Tick, kFree, 1),
          Do(Act::Tick, kFree, 0)}},
        {"shrunk behind another window, back in front: still free",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), With(Act::MoveUnseen, tiny, kFree, 0),
          Front(kGame, kFree, 0), Do(Act::Tick, kFree, 0), Ends(Act::Toggle, 0)}},
    });
}

TEST_F(CursorLockTest, AWindowWhollyOffTheDesktopConfinesNothingUntilItComesBack) {
    // The display step puts the game at kMovedRect (200,200 to 600,500).
    const Rect shrunk{0, 0, 160, 120};  // kMovedRect wholly beyond its corner
    const Rect offRight{1100, 100, 1500, 400};
    // The clip's right edge is 2 - 3 = -1, left of the desktop, though two columns of the window
    // are still on it.
    const Rect onlyFrameOn{-800, 100, 2, 500};  // its clip (inside the frame) wholly off
    // Once the desktop shares no area with the clip, the lock releases it with one call and then
    // stays quiet on the ticks. A lock may also be taken in this state: the last row locks without
    // a clip call and clips when the window moves onto the desktop. That row opens with a full
    // Step because no lock is in force yet.
    RunSequences({
        {"the screen shrinks under the window, and grows again",
         {Do(Act::Lock, kGameClip, 1), With(Act::Display, shrunk, kFree, 1), Do(Act::Tick, kFree, 0),
          Do(Act::Tick, kFree, 0), With(Act::Display, kDesktop, kMovedClip, 1), Do(Act::Tick, kMovedClip, 0)}},
        {"moved off the desktop and back",
         {Do(Act::Lock, kGameClip, 1), With(Act::Move, offRight, kFree, 1), Do(Act::Tick, kFree, 0),
          With(Act::Move, kMovedRect, kMovedClip, 1)}},
        {"only the frame on the desktop",
         {Do(Act::Lock, kGameClip, 1), With(Act::Move, onlyFrameOn, kFree, 1), Do(Act::Tick, kFree, 0)}},
        {"moved off unseen: the tick frees it",
         {Do(Act::Lock, kGameClip, 1), With(Act::MoveUnseen, offRight, kGameClip, 0), Do(Act::Tick, kFree, 1)}},
        {"off the desktop behind another window, back in front: still free, and held once back on",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), With(Act::MoveUnseen, offRight, kFree, 0),
          Front(kGame, kFree, 0), With(Act::Move, kMovedRect, kMovedClip, 1)}},
        {"locked while off the desktop: in force, holding nothing",
         {Step{Act::MoveUnseen, kFree, 0, offRight, 0, false}, Do(Act::Lock, kFree, 0), Do(Act::Tick, kFree, 0),
          With(Act::Move, kMovedRect, kMovedClip, 1), Ends(Act::Toggle, 1)}},
    });
}

TEST_F(CursorLockTest, AWindowInAGapBetweenMonitorsConfinesNothingUntilItIsOnOneAgain) {
    // Two monitors of different sizes in the 1024x768 desktop: a strip with
    // no monitor between them, and a corner under the smaller one.
    const Rect left{0, 0, 512, 768};
    // This leaves two gaps in the desktop: the strip from x 512 to 640 over the full height, and
    // the corner from x 640 to 1024 below y 480.
    const Rect right{640, 0, 1024, 480};
    // Windows and the clips their insets give (3 at the sides and bottom, 23 at the top).
    const Rect onLeft{100, 100, 400, 400}, onLeftClip{103, 123, 397, 397};
    // Its clip is {523,123,627,397}, which lies wholly within the strip.
    const Rect inStrip{520, 100, 630, 400};
    // Its clip starts at y 523, below the end of the smaller monitor at 480.
    const Rect underRight{700, 500, 1000, 760};
    // The clip runs from x 403 to 597, so the part from 512 on lies in the strip. Sharing some
    // area with one monitor is enough, and the clip is not cut at that monitor's edge.
    const Rect acrossEdge{400, 100, 600, 400}, acrossEdgeClip{403, 123, 597, 397};
    // 509 + 3 = 512, and a right edge is not itself part of a rectangle, so the clip touches the
    // left monitor without sharing a column with it.
    const Rect frameOnly{509, 100, 630, 400};  // its clip begins at the monitor's right edge
    const Rect offDesktop{1100, 100, 1500, 400};
    // Lies on the smaller monitor in the first layout and on the middle one of `three`, which is
    // why unplugging the middle one puts it in a gap.
    const Rect onRight{700, 100, 1000, 400}, onRightClip{703, 123, 997, 397};
    // Three monitors in a row on a 1536x768 desktop; the middle one unplugged
    // leaves a gap, as the desktop keeps the outer two.
    const Rect wide{0, 0, 1536, 768};
    const std::vector<Rect> three{{0, 0, 512, 768}, {512, 0, 1024, 768}, {1024, 0, 1536, 768}};
    const std::vector<Rect> outer{{0, 0, 512, 768}, {1024, 0, 1536, 768}};
    struct Case {
        const char* name;
        Rect window;
        std::optional<Rect> want;
    };
    // Each window is in place before the lock is taken, so these cases cover the first clip. The
    // sequences further down cover windows and monitors that change under a lock.
    for (const Case& c : std::initializer_list<Case>{{"on one monitor", onLeft, onLeftClip},
                                                     {"in the strip between them", inStrip, kFree},
                                                     {"in the corner under the smaller one", underRight, kFree},
                                                     {"across a gap's edge: held whole", acrossEdge, acrossEdgeClip},
                                                     {"only its frame on a monitor", frameOnly, kFree},
                                                     {"wholly off the desktop", offDesktop, kFree}}) {
        SCOPED_TRACE(c.name);
        World world;
        world.os.MonitorList = {left, right};
        world.os.Rects[kGame] = c.window;
        world.lock.ToggleLock();
        EXPECT_EQ(world.os.SystemClip, c.want);
        EXPECT_EQ(world.lock.LockedWindow(), kGame);  // in force all the same
        // Ticks must neither clip a window that is in a gap nor change a clip that holds.
        world.Ticks(2);
        EXPECT_EQ(world.os.SystemClip, c.want);
    }
    // The inner lambda runs after `layout` has returned, so it captures copies; references to the
    // parameters would dangle.
    const auto layout = [](Rect desktop, std::vector<Rect> monitors, Rect window) {
        return [=](World& world) {
            world.os.Desktop = desktop;
            world.os.MonitorList = monitors;
            world.os.Rects[kGame] = window;
        };
    };
    // Entering a gap costs one call and does not end the lock; the clip returns once the window
    // shares area with a monitor. The added monitor {512,0,640,768} fills the strip, so inStrip
    // gets its clip {523,123,627,397}. In the last row the clip comes out the same, yet the report
    // costs one call, because a display change sets the clip anew.
    RunSequences({
        {"moved into the gap and back",
         {Do(Act::Lock, onLeftClip, 1), With(Act::Move, inStrip, kFree, 1), Do(Act::Tick, kFree, 0),
          With(Act::Move, onRight, onRightClip, 1), With(Act::Move, underRight, kFree, 1),
          With(Act::Move, acrossEdge, acrossEdgeClip, 1), Do(Act::Tick, acrossEdgeClip, 0)},
         layout(kDesktop, {left, right}, onLeft)},
        {"moved into the gap unseen: the tick frees it",
         {Do(Act::Lock, onLeftClip, 1), With(Act::MoveUnseen, inStrip, onLeftClip, 0), Do(Act::Tick, kFree, 1)},
         layout(kDesktop, {left, right}, onLeft)},
        {"the monitor under the window unplugged, and plugged in again",
         {Do(Act::Lock, onRightClip, 1), Monitors(Act::Monitors, outer, kFree, 1), Do(Act::Tick, kFree, 0),
          Monitors(Act::Monitors, three, onRightClip, 1), Do(Act::Tick, onRightClip, 0)},
         layout(wide, three, onRight)},
        {"the monitor unplugged unseen: the tick frees it",
         {Do(Act::Lock, onRightClip, 1), Monitors(Act::MonitorsUnseen, outer, onRightClip, 0), Do(Act::Tick, kFree, 1)},
         layout(wide, three, onRight)},
        {"a monitor added under a window in the gap",
         {Do(Act::Lock, kFree, 0),
          Monitors(Act::Monitors, {left, {512, 0, 640, 768}, right}, Rect{523, 123, 627, 397}, 1)},
         layout(kDesktop, {left, right}, inStrip)},
        {"the monitors going leaves a window in force on one of them held",
         {Do(Act::Lock, onLeftClip, 1), Monitors(Act::Monitors, {left}, onLeftClip, 1), Do(Act::Tick, onLeftClip, 0)},
         layout(kDesktop, {left, right}, onLeft)},
    });
}

TEST_F(CursorLockTest, EveryDisplayChangeIsPassedOnToThePlatformLockedOrNot) {
    // What it kept of the monitors is stale either way, and a lock taken
    // later must see the new ones.
    lock.OnLockEvent(LockEvent::DisplayChanged, 0);
    EXPECT_EQ(os.DisplayChanges, 1);
    // The second report arrives with a lock in force, and the count has to rise by exactly one
    // again.
    w.LockGame();
    lock.OnLockEvent(LockEvent::DisplayChanged, 0);
    EXPECT_EQ(os.DisplayChanges, 2);
    // A move and a tick are not display changes and must leave the count alone.
    lock.OnLockEvent(LockEvent::WindowMoved, kGame);
    lock.OnLockTick();
    EXPECT_EQ(os.DisplayChanges, 2);
}

TEST_F(CursorLockTest, OnlyAClipTheSystemHoldsIsReportedInForce) {
    os.Refusals.push_back(kDesktop);
    lock.ToggleLock();
    // The lock is in force but its request was refused, so there is no clip to report. The tick
    // asks again with no refusal left in the queue, and the answer becomes kGameClip.
    EXPECT_EQ(lock.ClipInForce(), std::nullopt);
    lock.OnLockTick();
    EXPECT_EQ(lock.ClipInForce(), kGameClip);
}

// A hold belongs to the lock it was begun under. Ending that lock with Ctrl+L drops the hold, so a
// new lock clips at once with the key still down, and a hold begun without a lock does not carry
// over to one taken later. A stricter clip set by another program is left alone by Hold and by
// LetGo.
TEST_F(CursorLockTest, TheFreeKeyHeldFreesTheCursorBesideTheLockInForce) {
    // Holding suspends the clip and not the lock: the locked window, the timer and the watched
    // window stay. The first Hold releases with one call and a second costs none. Moves made
    // meanwhile show on LetGo, which goes straight to kMovedClip. LetGo clips just where the lock
    // would clip without a hold, so it stays free behind another window or while the game is
    // minimized.
    RunSequences({
        {"the free key held frees at once, the tick leaves it free, let go clips at once",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), Do(Act::Tick, kFree, 0), Do(Act::Hold, kFree, 0),
          Do(Act::LetGo, kGameClip, 1), Do(Act::Tick, kGameClip, 0), Do(Act::LetGo, kGameClip, 0)}},
        {"held free, the game's moves and comings back in front clip nothing",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), With(Act::Move, kMovedRect, kFree, 0),
          Front(kOther, kFree, 0), Front(kGame, kFree, 0), Do(Act::Tick, kFree, 0), Do(Act::LetGo, kMovedClip, 1)}},
        {"held while the game is behind; let go there stays free, the game back clips",
         {Do(Act::Lock, kGameClip, 1), Front(kOther, kFree, 1), Do(Act::Hold, kFree, 0), Front(kGame, kFree, 0),
          Front(kOther, kFree, 0), Do(Act::LetGo, kFree, 0), Front(kGame, kGameClip, 1)}},
        {"held while minimized, let go still minimized: free until restored",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), Do(Act::Minimize, kFree, 0), Do(Act::LetGo, kFree, 0),
          Do(Act::Restore, kGameClip, 1)}},
        {"the window closing while held ends the lock; let go then takes none",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), Ends(Act::Destroy, 0), Ends(Act::LetGo, 0),
          Ends(Act::Tick, 0)}},
        {"the window ending unseen while held: the tick ends the lock",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), FrontUnseen(kOther, kFree, 0),
          Do(Act::DestroyUnseen, kFree, 0), Ends(Act::Tick, 0), Ends(Act::LetGo, 0)}},
        {"Ctrl+L while held ends the lock, and the hold with it",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), Ends(Act::Toggle, 0), Do(Act::Lock, kGameClip, 1),
          Do(Act::LetGo, kGameClip, 0), Do(Act::Tick, kGameClip, 0)}},
        {"held with no lock does nothing, nor does a lock taken while still held",
         {Ends(Act::Hold, 0), Do(Act::Lock, kGameClip, 1), Do(Act::LetGo, kGameClip, 0), Do(Act::Tick, kGameClip, 0)}},
        {"held free, a clip another program sets stays and is not fought",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), With(Act::OthersClip, kGameOwnClip, kGameOwnClip, 0),
          Do(Act::Tick, kGameOwnClip, 0), Do(Act::LetGo, kGameOwnClip, 0)}},
        {"held free, the game's own clip is left alone: not ours to release",
         {Do(Act::Lock, kGameClip, 1), With(Act::OthersClip, kGameOwnClip, kGameOwnClip, 0),
          Do(Act::Tick, kGameOwnClip, 0), Do(Act::Hold, kGameOwnClip, 0), Do(Act::LetGo, kGameOwnClip, 0)}},
        {"exit while held frees the cursor once",
         {Do(Act::Lock, kGameClip, 1), Do(Act::Hold, kFree, 1), Ends(Act::Exit, 0)}},
    });
}

TEST_F(CursorLockTest, LockRecordsTheWindowItsTitleAndTheInsets) {
    w.LockGame();
    EXPECT_EQ(lock.LockedWindow(), kGame);
    EXPECT_EQ(os.Watched, kGame);
    EXPECT_EQ(controls.LockCaption, "Diablo II");
    EXPECT_TRUE(controls.TimerOn);
    // 20 and 3 come from the controls' defaults and are the numbers behind kGameClip.
    EXPECT_EQ(lock.TitleHeight(), 20);
    EXPECT_EQ(lock.BorderWidth(), 3);
    EXPECT_EQ(lock.ClipInForce(), kGameClip);
    EXPECT_EQ(os.SystemClip, kGameClip);
}

TEST_F(CursorLockTest, InsetsAreReadOnce) {
    controls.TH = "0";
    // "$A" is hexadecimal for 10. With a title height of 0 the clip lies 10 inside the window on
    // all four sides: {100 + 10, 100 + 0 + 10, 900 - 10, 700 - 10}.
    controls.BW = "$A";
    os.Foreground = kGame;
    lock.ToggleLock();
    EXPECT_EQ(os.SystemClip, (Rect{110, 110, 890, 690}));
    controls.TH = "999";  // edits while locked change nothing
    // Were the insets read again on a move, "abc" and 999 could not give the {210,210,590,490}
    // expected for kMovedRect.
    controls.BW = "abc";
    os.Rects[kGame] = kMovedRect;
    lock.WindowMoved(kGame);
    EXPECT_EQ(os.SystemClip, (Rect{210, 210, 590, 490}));
    controls.TH = "20";
    controls.BW = "5";
    // The first toggle ends the lock and the second takes a new one, which reads 20 and 5: the top
    // becomes 200 + 20 + 5 = 225.
    lock.ToggleLock();
    lock.ToggleLock();
    EXPECT_EQ(os.Clips.back(), (Rect{205, 225, 595, 495}));
}

// What the lock tells its listener, as "started(window,title)",
// "ended(window,how)" and "insets(window)".
class RecordingListener : public LockListener {
public:
    // Kept in the order heard, so one comparison covers the order, the number and the content of
    // the calls.
    std::vector<std::string> Heard;
    void LockStarted(WindowId window, const std::string& title) override {
        Heard.push_back("started(" + std::to_string(window) + "," + title + ")");
    }
    void LockEnded(WindowId window, LockEnd how) override {
        // Indexed by the enum's value, so the names have to stay in the order of LockEnd's
        // members. A further member needs a name here, or the index runs past the array.
        const char* names[] = {"user", "gone", "exit"};
        Heard.push_back("ended(" + std::to_string(window) + "," + names[static_cast<int>(how)] + ")");
    }
    void InsetsTooLarge(WindowId window) override { Heard.push_back("insets(" + std::to_string(window) + ")"); }
};

TEST_F(CursorLockTest, InsetsThatLeaveNoAreaTakeNoLockAndSaySo) {
    constexpr WindowId kSmall = 0x300;
    const Rect small{100, 100, 500, 400};  // 400 x 300
    // The title height and two borders come off the 300 rows: 294 + 3 + 3 leaves none and no lock
    // is taken, 293 + 3 + 3 leaves one and it is. Across, two borders of 200 use up the 400
    // columns. 2147483647 is the largest signed 32-bit number; twice that would wrap to -2 in 32
    // bits and seem to leave room, so the check has to add without wrapping.
    const struct {
        const char* Name;
        const char* TH;
        const char* BW;
        ClipMode Mode;
        bool Locked;
    } cases[] = {
        {"a title height as tall as the window", "400", "3", ClipMode::Window, false},
        {"title and borders exactly the height", "294", "3", ClipMode::Window, false},
        {"one pixel row left", "293", "3", ClipMode::Window, true},
        {"borders exactly the width", "0", "200", ClipMode::Window, false},
        {"borders one pixel row short of the height", "0", "149", ClipMode::Window, true},
        {"both insets the largest there is", "2147483647", "2147483647", ClipMode::Window, false},
        {"the largest title height and a border", "2147483647", "1", ClipMode::Window, false},
        {"the largest title height alone", "2147483647", "0", ClipMode::Window, false},
        {"the largest border", "0", "2147483647", ClipMode::Window, false},
        {"the largest border in hexadecimal", "0", "$7FFFFFFF", ClipMode::Window, false},
        {"the client area takes no inset", "400", "3", ClipMode::Client, true},
        {"nor does the monitor", "400", "3", ClipMode::Monitor, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        World world;
        RecordingListener listener;
        world.lock.SetListener(&listener);
        world.os.Rects[kSmall] = small;
        // The client area and the monitor get rectangles too, so that the rows in Client and
        // Monitor mode have something to clip to.
        world.os.Clients[kSmall] = {104, 126, 496, 396};
        world.os.Monitors[kSmall] = kDesktop;
        world.os.Titles[kSmall] = "small";
        world.os.Foreground = kSmall;
        world.controls.TH = c.TH;
        world.controls.BW = c.BW;
        // The mode has to be chosen before ToggleLock, which takes it over into the lock.
        world.lock.SetClipMode(c.Mode);
        world.lock.ToggleLock();
        const std::string id = std::to_string(kSmall);
        if (c.Locked) {
            EXPECT_EQ(world.lock.LockedWindow(), kSmall);
            EXPECT_EQ(listener.Heard, std::vector<std::string>{"started(" + id + ",small)"});
            EXPECT_EQ(world.os.ClipCalls, 1);
        } else {
            EXPECT_EQ(world.lock.LockedWindow(), 0u);
            // The listener hears about the insets and of no start or end. The caption, the timer,
            // the watched window and the clip look as if no lock had been asked for.
            EXPECT_EQ(listener.Heard, std::vector<std::string>{"insets(" + id + ")"});
            EXPECT_EQ(world.controls.LockCaption, "无");
            EXPECT_FALSE(world.controls.TimerOn);
            EXPECT_EQ(world.os.Watched, 0u);
            EXPECT_EQ(world.os.ClipCalls, 0);
            EXPECT_EQ(world.os.SystemClip, kFree);
            // Nothing is left half taken: the next Ctrl+L tries again.
            world.controls.TH = "20";
            world.controls.BW = "3";
            world.lock.ToggleLock();
            EXPECT_EQ(world.lock.LockedWindow(), kSmall);
        }
    }
}

TEST_F(CursorLockTest, InsetsAreCheckedAgainstTheWindowOnlyWhenItCanBeRead) {
    // A window whose rectangle cannot be read now is locked as ever; the
    // lock waits for its rectangle.
    RecordingListener listener;
    lock.SetListener(&listener);
    os.Rects.erase(kGame);
    // Against the 600 rows of kGameRect this height would be refused. With no rectangle to compare
    // it with, the lock is taken and makes no clip call.
    controls.TH = "4000";
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWindow(), kGame);
    EXPECT_EQ(os.ClipCalls, 0);
}

TEST_F(CursorLockTest, WhatIsNoProgramsWindowIsNeverLocked) {
    constexpr WindowId kDesktopWindow = 0x10;
    constexpr WindowId kOurMenu = 0x20;
    const struct {
        const char* Name;
        std::function<void(World&)> Take;
    } entries[] = {
        {"Ctrl+L", [](World& wd) { wd.lock.ToggleLock(); }},
        {"a lock on the window in front in a given mode",
         [](World& wd) { wd.lock.LockWindow(wd.os.Foreground, ClipMode::Client); }},
    };
    for (const auto& entry : entries) {
        for (WindowId front : {kDesktopWindow, kOurMenu}) {
            SCOPED_TRACE(std::string(entry.Name) + " on " + std::to_string(front));
            World world;
            RecordingListener listener;
            world.lock.SetListener(&listener);
            // The window gets a rectangle, a client area and a title, so that its place in
            // Unlockable is the one reason left for a refusal.
            world.os.Rects[front] = kDesktop;
            world.os.Clients[front] = kDesktop;
            world.os.Titles[front] = "not a program's";
            world.os.Unlockable = {kDesktopWindow, kOurMenu};
            world.os.Foreground = front;
            entry.Take(world);
            EXPECT_EQ(world.lock.LockedWindow(), 0u);
            // This refusal is silent: there is no start, and no InsetsTooLarge either.
            EXPECT_TRUE(listener.Heard.empty());
            EXPECT_EQ(world.controls.LockCaption, "无");
            EXPECT_FALSE(world.controls.TimerOn);
            EXPECT_EQ(world.os.Watched, 0u);
            EXPECT_EQ(world.os.ClipCalls, 0);
            // A program's window in front is locked as ever.
            world.os.Foreground = kGame;
            entry.Take(world);
            EXPECT_EQ(world.lock.LockedWindow(), kGame);
        }
    }
}

TEST_F(CursorLockTest, ALockInForceIsReleasedWhateverIsInFront) {
    constexpr WindowId kOurMenu = 0x20;
    // Unlockable bars a window from being locked but has no say in ending a lock. ToggleLock
    // therefore has to look for a lock in force before it judges the window in front.
    os.Unlockable = {kOurMenu};
    w.LockGame();
    // Our tray menu in front frees the cursor as any other window does...
    os.Foreground = kOurMenu;
    lock.ForegroundChanged(kOurMenu);
    EXPECT_EQ(os.SystemClip, kFree);
    EXPECT_EQ(lock.LockedWindow(), kGame);
    // ...and Ctrl+L with it in front still ends the lock.
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWindow(), 0u);
}

TEST_F(CursorLockTest, InvalidInsetLeavesNoLockAndNoClip) {
    struct Case {
        const char* TH;
        const char* BW;
        const char* Message;
        // The title height is read and stored first, so a bad border leaves the new height behind:
        // "25" with "3px" ends at 25, while a bad title height leaves 0.
        std::int32_t TitleHeightAfter;
    };
    // "$FFFFFFFF" would be -1 if taken as 32 signed bits, and "-$10" is -16, so both are refused
    // along with the plain negative numbers. The message quotes the text as typed and not a value
    // worked out from it.
    const Case cases[] = {
        {"abc", "3", "'abc' is not a valid integer value", 0},
        {"", "3", "'' is not a valid integer value", 0},
        {"25", "3px", "'3px' is not a valid integer value", 25},  // the title height is already taken
        // An inset below 0 would let the cursor out past the window's edges.
        {"-1", "3", "'-1' is not a valid integer value", 0},
        {"20", "-2147483648", "'-2147483648' is not a valid integer value", 20},
        {"$FFFFFFFF", "3", "'$FFFFFFFF' is not a valid integer value", 0},
        {"-$10", "3", "'-$10' is not a valid integer value", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        World world;
        world.controls.TH = c.TH;
        world.controls.BW = c.BW;
        // A caption that neither a lock nor an unlock would write, so it shows that the failed
        // attempt leaves the caption untouched.
        world.controls.LockCaption = "before";
        const LockAttempt attempt = world.lock.ToggleLock();
        EXPECT_EQ(attempt.Outcome, LockOutcome::InvalidInset);
        // ASSERT and not EXPECT, since the next line reads through Failed and must not run without
        // it.
        ASSERT_TRUE(attempt.Failed);
        EXPECT_EQ(attempt.Failed->Message, c.Message);
        EXPECT_EQ(world.lock.LockedWindow(), 0u);
        EXPECT_FALSE(world.controls.TimerOn);
        EXPECT_EQ(world.controls.LockCaption, "before");
        EXPECT_EQ(world.lock.TitleHeight(), c.TitleHeightAfter);
        EXPECT_EQ(world.os.ClipCalls, 0);
        EXPECT_EQ(world.os.Watched, 0u);
        // The insets are read before the system is asked which window is in front, so a bad one
        // ends the attempt without that call.
        EXPECT_EQ(world.os.ForegroundCalls, 0);
    }
}

TEST_F(CursorLockTest, InvalidInsetsNeverPreventUnlocking) {
    w.LockGame();
    // Spoiled after the lock is taken. ToggleLock has to end a lock in force without reading the
    // insets, or a bad entry would keep the cursor confined.
    controls.TH = "abc";
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWindow(), 0u);
    EXPECT_EQ(os.SystemClip, kFree);
}

TEST_F(CursorLockTest, WithoutATimerTheLockIsRecordedAndFollowsEventsUnhealed) {
    controls.TimerFails = true;
    os.Foreground = kGame;
    const LockAttempt attempt = lock.ToggleLock();
    // Locked and Failed come together here: the lock stands, and the caller still gets the timer's
    // message.
    EXPECT_EQ(attempt.Outcome, LockOutcome::Locked);
    ASSERT_TRUE(attempt.Failed);
    EXPECT_EQ(attempt.Failed->Message, "Not enough timers available");
    EXPECT_EQ(lock.LockedWindow(), kGame);
    EXPECT_EQ(controls.LockCaption, "Diablo II");
    EXPECT_FALSE(lock.TimerEnabled());
    EXPECT_EQ(os.SystemClip, kGameClip);
    // With no tick to look for changes, the reported event is what frees the cursor.
    os.Foreground = kOther;
    lock.ForegroundChanged(kOther);
    EXPECT_EQ(os.SystemClip, kFree);
    controls.TimerFails = false;
    lock.ToggleLock();  // off, then on again with a timer
    os.Foreground = kGame;
    lock.ToggleLock();
    EXPECT_TRUE(lock.TimerEnabled());
}

TEST_F(CursorLockTest, NoWindowInFrontTakesNoLock) {
    os.Foreground = 0;
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWindow(), 0u);
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_EQ(controls.LockCaption, "无");
    EXPECT_EQ(os.Watched, 0u);
    // Without a lock, ticks and a foreground report must do nothing, even when the report names a
    // window that could be locked.
    w.Ticks(3);
    lock.ForegroundChanged(kGame);
    EXPECT_EQ(os.ClipCalls, 0);
    os.Foreground = kGame;
    lock.ToggleLock();  // nothing was locked, so this takes a lock
    EXPECT_EQ(lock.LockedWindow(), kGame);
}

TEST_F(CursorLockTest, ALockOnAWindowAlreadyGoneClipsNothingAndEndsOnTheTick) {
    // Its rectangle cannot be read: no stale rectangle is shrunk again and again.
    os.Gone.insert(kGame);
    os.Foreground = kGame;
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWindow(), kGame);
    // Five ticks do not end the lock because its window is still named as the one in front. Once
    // kOther is named instead, a single tick ends it.
    w.Ticks(5);  // the foreground still names it
    EXPECT_EQ(os.ClipCalls, 0);
    os.Foreground = kOther;
    w.Ticks(1);
    EXPECT_EQ(lock.LockedWindow(), 0u);
    EXPECT_EQ(controls.LockCaption, "无");
    EXPECT_EQ(os.ClipCalls, 0);
}

TEST_F(CursorLockTest, LockingOwnWindowAndLongTitlesComeFromThePlatform) {
    constexpr WindowId kOwn = 0x1234;
    os.Rects[kOwn] = {10, 10, 299, 244};
    // All 254 characters have to reach the caption uncut. The clip follows the usual insets: {10 +
    // 3, 10 + 23, 299 - 3, 244 - 3}.
    os.Titles[kOwn] = std::string(254, 'T');
    os.Foreground = kOwn;
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWindow(), kOwn);
    EXPECT_EQ(controls.LockCaption, std::string(254, 'T'));
    EXPECT_EQ(os.SystemClip, (Rect{13, 33, 296, 241}));
}

TEST_F(CursorLockTest, TenThousandCyclesLeaveNothingBehind) {
    for (int i = 0; i < 10000; ++i) {
        w.LockGame();
        // Just the report names kOther; os.Foreground still says kGame. Together with the 0 to 3
        // ticks that follow, this varies the state in which the toggle has to end the lock, in a
        // pattern that repeats after 12 cycles.
        if (i % 3 == 0) lock.ForegroundChanged(kOther);
        w.Ticks(i % 4);
        // Ends the cycle with no lock in force, which LockGame needs at the start of the next one.
        lock.ToggleLock();
    }
    EXPECT_EQ(lock.LockedWindow(), 0u);
    EXPECT_FALSE(controls.TimerOn);
    EXPECT_EQ(os.Watched, 0u);
    EXPECT_EQ(os.SystemClip, kFree);
}

TEST_F(CursorLockTest, EachModeClipsToItsOwnGeometry) {
    // Chosen to differ from kGameClip on each side, so a clip made in the wrong mode cannot match
    // by chance.
    const Rect client{108, 131, 892, 692};
    const Rect monitor{0, 0, 1024, 768};
    const Rect movedClient{208, 231, 592, 492};
    const struct {
        ClipMode Mode;
        Rect Clip, AfterMove;
    } cases[] = {
        {ClipMode::Window, kGameClip, kMovedClip},
        {ClipMode::Client, client, movedClient},
        {ClipMode::Monitor, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ClipModeName(c.Mode));
        World world;
        world.os.Clients[kGame] = client;
        world.os.Monitors[kGame] = monitor;
        world.lock.SetClipMode(c.Mode);
        world.lock.ToggleLock();
        EXPECT_EQ(world.lock.LockedMode(), c.Mode);
        // Locking makes a single clip, and ASSERT keeps back() from being called on an empty list.
        ASSERT_EQ(world.os.Clips.size(), 1u);
        EXPECT_EQ(world.os.Clips.back(), c.Clip);
        // The window and its client area move together while the monitor stays, so in Monitor mode
        // the last clip is the same before and after.
        world.os.Rects[kGame] = kMovedRect;
        world.os.Clients[kGame] = movedClient;
        world.lock.WindowMoved(kGame);
        EXPECT_EQ(world.os.Clips.back(), c.AfterMove);
    }
}

TEST_F(CursorLockTest, TheModeIsTakenWithTheLockAndOnlyTheWindowModeReadsTheInsets) {
    os.Clients[kGame] = {108, 131, 892, 692};
    lock.SetClipMode(ClipMode::Client);
    controls.TH = "abc";  // not read: the client area takes no inset
    lock.ToggleLock();
    EXPECT_EQ(lock.LockedWindow(), kGame);
    EXPECT_EQ(os.SystemClip, (Rect{108, 131, 892, 692}));
    lock.SetClipMode(ClipMode::Window);  // chosen while locked: the lock keeps its mode
    // The event and the tick both work out the clip again, and both have to use the mode kept with
    // the lock.
    lock.WindowMoved(kGame);
    lock.OnLockTick();
    EXPECT_EQ(lock.LockedMode(), ClipMode::Client);
    EXPECT_EQ(os.SystemClip, (Rect{108, 131, 892, 692}));
    lock.ToggleLock();
    // The next lock is a Window one and reads the bad inset.
    EXPECT_EQ(lock.ToggleLock().Outcome, LockOutcome::InvalidInset);
    EXPECT_EQ(lock.LockedWindow(), 0u);
    // A lock on a given window in a given mode, as the auto-lock takes one.
    lock.LockWindow(kGame, ClipMode::Client);
    // The mode passed to LockWindow counts here and not the Window mode last set with SetClipMode,
    // so the "abc" still in the title height does no harm.
    EXPECT_EQ(lock.LockedMode(), ClipMode::Client);
    // LockWindow neither replaces nor ends a lock in force, where ToggleLock would end it.
    lock.LockWindow(kOther, ClipMode::Monitor);  // a lock is in force: nothing
    EXPECT_EQ(lock.LockedWindow(), kGame);
}

TEST_F(CursorLockTest, AGeometryThatCannotBeReadKeepsTheLastClipInEveryMode) {
    // Window mode is covered by the RectLost row among the sequences.
    for (ClipMode mode : {ClipMode::Client, ClipMode::Monitor}) {
        SCOPED_TRACE(ClipModeName(mode));
        World world;
        world.os.Clients[kGame] = {108, 131, 892, 692};
        world.os.Monitors[kGame] = {0, 0, 800, 600};
        world.lock.SetClipMode(mode);
        world.lock.ToggleLock();
        const std::optional<Rect> first = world.os.SystemClip;
        // The geometry goes but the window does not. Neither the move nor the tick may release the
        // clip or set another, so the count stays at the one call made by locking.
        world.os.Clients.clear();
        world.os.Monitors.clear();
        world.lock.WindowMoved(kGame);
        world.lock.OnLockTick();
        EXPECT_EQ(world.os.SystemClip, first);
        EXPECT_EQ(world.os.ClipCalls, 1);
    }
}

TEST_F(CursorLockTest, TheListenerHearsEveryStartAndEndAndHow) {
    RecordingListener listener;
    lock.SetListener(&listener);
    os.Titles[kGame] = "Diablo II";
    // On, off and on again: a start, an end by the user and a second start.
    lock.ToggleLock();
    lock.ToggleLock();
    lock.ToggleLock();
    lock.WindowGone(kOther);  // another window: nothing
    os.Gone.insert(kGame);
    lock.WindowGone(kGame);
    // Cleared so that kGame counts as a living window again for the next lock.
    os.Gone.clear();
    lock.ToggleLock();
    os.Foreground = kOther;
    os.Gone.insert(kGame);
    lock.OnLockTick();  // gone behind another window, unseen
    os.Gone.clear();
    os.Foreground = kGame;
    lock.ToggleLock();
    lock.ReleaseAtExit();
    // The second call finds no lock and has to stay silent, so the expected list ends with a
    // single "exit".
    lock.ReleaseAtExit();
    os.Foreground = 0;
    lock.ToggleLock();  // nothing in front: no lock, nothing heard
    // The window's number is written in decimal: 0x100 becomes "256".
    const std::string g = std::to_string(kGame);
    EXPECT_EQ(listener.Heard, (std::vector<std::string>{
                                  "started(" + g + ",Diablo II)",
                                  "ended(" + g + ",user)",
                                  "started(" + g + ",Diablo II)",
                                  "ended(" + g + ",gone)",
                                  "started(" + g + ",Diablo II)",
                                  "ended(" + g + ",gone)",
                                  "started(" + g + ",Diablo II)",
                                  "ended(" + g + ",exit)",
                              }));
}

// The form's part: every way a lock is asked for, each with a window in
// front that cannot be locked or one the insets eat up.
TEST(CursorLockFromTheForm, EveryWayToLockRefusesTheSameAndOnlyTheInsetsSaySo) {
    constexpr WindowId kSmall = 0x300, kTaskbar = 0x400;
    // `front` is used by the auto-lock row alone, where the event names the window. The other rows
    // leave it to the form to find what is in front, so Foreground has to be set before each of
    // them is run.
    const struct {
        const char* Name;
        std::function<void(MainForm&, WindowId front)> Ask;
    } asks[] = {
        {"Ctrl+L", [](MainForm& f, WindowId) { f.OnHotKey(HotKeySlot::Lock); }},
        {"--toggle", [](MainForm& f, WindowId) { test::SendCommand(f, ControlCommand::Toggle); }},
        {"--lock", [](MainForm& f, WindowId) { test::SendCommand(f, ControlCommand::Lock); }},
        {"an auto-lock", [](MainForm& f, WindowId front) { f.OnLockEvent(LockEvent::ForegroundChanged, front); }},
    };
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.Name);
        test::FormFakes fakes;
        test::FakeLockOs& lockOs = fakes.lockOs;
        test::FakeTray& tray = fakes.tray;
        test::FakeControls controls{fakes.log};
        test::FakeApp app{fakes.log};
        // The settings path lies in a temporary directory, so the form does not work on a user's
        // settings.
        test::TempDir temp{"quorvelle-lock"};
        MainForm form(controls, app, fakes.Services(controls, PathToUtf8(temp.Path() / kSettingsFileName)));
        form.Create();
        // Both windows are given to a listed program, so the auto-lock wants them too. Without
        // this entry its row would take no lock for a different reason and prove nothing.
        form.AutoLocks().SetPrograms({{"game.exe", ClipMode::Window}});
        fakes.programs.Programs = {{kSmall, "game.exe"}, {kTaskbar, "game.exe"}};
        lockOs.Rects[kSmall] = {100, 100, 500, 400};
        // This window is 40 rows high, so a title height of 400 would eat it up as well. That no
        // notice appears for it shows that a window that cannot be locked is turned away without a
        // word about the insets.
        lockOs.Rects[kTaskbar] = {0, 728, 1024, 768};
        lockOs.Unlockable = {kTaskbar};
        controls.TH = "400";

        // The silent case goes first: the notices are not cleared in between, and the second case
        // adds one.
        lockOs.Foreground = kTaskbar;
        ask.Ask(form, lockOs.Foreground);
        EXPECT_EQ(form.Lock().LockedWindow(), 0u);
        EXPECT_TRUE(tray.Notices.empty());

        lockOs.Foreground = kSmall;
        ask.Ask(form, lockOs.Foreground);
        EXPECT_EQ(form.Lock().LockedWindow(), 0u);
        EXPECT_EQ(lockOs.ClipCalls, 0);
        EXPECT_EQ(tray.Kind, TrayIconKind::Unlocked);
        // One request gives exactly one notice, which says in Chinese that the border settings are
        // too large for this window to be locked.
        EXPECT_EQ(tray.Notices, std::vector<std::string>{"边框设置过大，无法锁定此窗口。"});
    }
}

}  // namespace
}  // namespace quorvelle
