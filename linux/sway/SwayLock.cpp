#include "linux/sway/SwayLock.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "core/Text.h"

namespace quorvelle::sway {

namespace {

constexpr std::size_t kMaxTitleBytes = 254;  // as the X11 side gives it
// A loop that never sleeps still reads the tree again this often.
constexpr auto kTreeLife = std::chrono::milliseconds(20);
constexpr auto kLookPeriod = std::chrono::milliseconds(100);

bool SameGeometry(const SwayWindow& a, const SwayWindow& b) {
    return a.Outer == b.Outer && a.Content == b.Content && a.Output == b.Output && a.Visible == b.Visible;
}

}  // namespace

std::unique_ptr<SwayLock> SwayLock::Open() {
    auto requests = SwayConnection::Open();
    auto events = SwayConnection::Open();
    if (!requests || !events) return nullptr;
    const auto subscribed = events->Request(MessageType::Subscribe, SubscribePayload());
    if (!subscribed || !CommandSucceeded("[" + *subscribed + "]")) return nullptr;
    if (!events->Request(MessageType::Subscribe, SubscribeOutputPayload())) return nullptr;
    const auto tree = requests->Request(MessageType::GetTree);
    if (!tree || !ParseTree(*tree)) return nullptr;
    return std::unique_ptr<SwayLock>(new SwayLock(std::move(requests), std::move(events)));
}

SwayLock::SwayLock(std::unique_ptr<SwayConnection> requests, std::unique_ptr<SwayConnection> events)
    : requests_(std::move(requests)), events_(std::move(events)) {
    notifier_ = std::make_unique<QSocketNotifier>(events_->Fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [this] { ReadEvents(); });
    // Events that came with the subscription's reply are already read.
    QTimer::singleShot(0, &context_, [this] { ReadEvents(); });
    // The tree read is good for what one wake-up of the loop handles: what
    // woke it came after sway's changes it is about (a command sent once a
    // window had the focus), and a later wake-up reads it again.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_,
                         [this] { treeFresh_ = false; });
    }
    look_.setInterval(kLookPeriod);
    QObject::connect(&look_, &QTimer::timeout, &context_, [this] { LookAtWatched(); });
}

void SwayLock::StartWatching(WindowId window) {
    watched_ = window;
    const SwayWindow* w = Find(window);
    watchedSeen_ = w ? std::optional<SwayWindow>(*w) : std::nullopt;
    look_.start();
}

void SwayLock::StopWatching() {
    watched_ = 0;
    watchedSeen_.reset();
    look_.stop();
}

void SwayLock::LookAtWatched() {
    if (watched_ == 0) return;
    treeFresh_ = false;
    const SwayWindow* w = Find(watched_);
    // Gone is told once; a window seen again, or seen otherwise, is news.
    const bool changed = (w == nullptr) != !watchedSeen_ || (w != nullptr && !SameGeometry(*w, *watchedSeen_));
    if (!changed) return;
    watchedSeen_ = w ? std::optional<SwayWindow>(*w) : std::nullopt;
    burst_.Add(w ? LockEvent::WindowMoved : LockEvent::WindowGone);
    RunQueued();
}

SwayLock::~SwayLock() {
    // The lock releases before it goes; a mapping left all the same is the watcher's.
    Unclip();
}

SwayConnection& SwayLock::Requests() {
    // A reply that came too late would answer the next request: a
    // connection that waited in vain is left for a new one.
    if (requests_->Broken()) {
        if (auto fresh = SwayConnection::Open()) requests_ = std::move(fresh);
    }
    return *requests_;
}

const SwayTree& SwayLock::Tree() {
    const auto now = std::chrono::steady_clock::now();
    if (!treeFresh_ || !tree_ || now - treeRead_ > kTreeLife) {
        const auto reply = Requests().Request(MessageType::GetTree);
        auto parsed = reply ? ParseTree(*reply) : std::nullopt;
        // Sway gone or confused: no window, a layout of nothing.
        tree_ = parsed ? std::move(*parsed) : SwayTree{};
        treeFresh_ = true;
        treeRead_ = now;
    }
    return *tree_;
}

WindowId SwayLock::ForegroundWindow() {
    return Tree().Focused;
}

std::string SwayLock::WindowTitle(WindowId window) {
    const SwayWindow* w = Find(window);
    return w ? std::string(CutUtf8(w->Title, kMaxTitleBytes)) : "";
}

std::optional<Rect> SwayLock::WindowRect(WindowId window) {
    const SwayWindow* w = Find(window);
    return w ? std::optional<Rect>(w->Outer) : std::nullopt;
}

std::optional<Rect> SwayLock::ClientRect(WindowId window) {
    const SwayWindow* w = Find(window);
    return w ? std::optional<Rect>(w->Content) : std::nullopt;
}

std::optional<Rect> SwayLock::MonitorRect(WindowId window) {
    const SwayWindow* w = Find(window);
    return w ? std::optional<Rect>(w->Output) : std::nullopt;
}

std::string SwayLock::ProgramOf(WindowId window) {
    const SwayWindow* w = Find(window);
    return w ? w->Program : "";
}

bool SwayLock::IsMinimized(WindowId window) {
    const SwayWindow* w = Find(window);
    return w != nullptr && !w->Visible;
}

bool SwayLock::WindowExists(WindowId window) {
    return Find(window) != nullptr;
}

bool SwayLock::IsLockable(WindowId window) {
    const SwayWindow* w = Find(window);
    // Our own window and its menus are never locked.
    return w != nullptr && w->Pid != getpid();
}

std::optional<Rect> SwayLock::CurrentClip() {
    // Sway does not tell an input's mapping: what we set is what holds.
    return held_ ? *held_ : DesktopRect();
}

bool SwayLock::Run(const std::string& command) {
    const auto reply = Requests().Request(MessageType::RunCommand, QByteArray::fromStdString(command));
    return reply && CommandSucceeded(*reply);
}

Rect SwayLock::Clip(const Rect& r) {
    const Rect layout = DesktopRect();
    const Rect part{std::max(r.Left, layout.Left), std::max(r.Top, layout.Top), std::min(r.Right, layout.Right),
                    std::min(r.Bottom, layout.Bottom)};
    if (part.Right <= part.Left || part.Bottom <= part.Top) return layout;
    // The watcher hears of the hold first: there is no moment when the
    // pointer is mapped and nobody would free it.
    if (!watch_.Tell(true)) std::fputs("quorvelle: no watcher to free the pointer should the program die\n", stderr);
    mapped_ = true;
    if (!Run(HoldCommand(part))) {
        // Half of it may have been taken (pointers, not touchpads).
        Unclip();
        return layout;
    }
    held_ = part;
    return part;
}

void SwayLock::Unclip() {
    held_.reset();
    // Nothing of ours to undo: the user's own mappings stay as they are.
    if (!mapped_) return;
    // Not released (sway busy or gone): the next release, or the watcher at
    // the end, frees it.
    if (!Run(ReleaseCommand(DesktopRect()))) return;
    mapped_ = false;
    watch_.Tell(false);
}

void SwayLock::AfterReload() {
    // The pointer stays frozen until a mapping comes: ours again, or the
    // release of one that was left.
    if (held_) {
        if (!Run(HoldCommand(*held_))) held_.reset();  // the tick takes it again
    } else if (mapped_) {
        Unclip();
    }
}

Rect SwayLock::DesktopRect() {
    return Tree().Layout;
}

std::vector<Rect> SwayLock::MonitorRects() {
    const SwayTree& tree = Tree();
    if (tree.Outputs.empty()) return {tree.Layout};
    return tree.Outputs;
}

void SwayLock::ReadEvents() {
    const bool open = events_->ReadAvailable();
    unsigned events = 0;
    while (auto frame = events_->Next()) {
        if (!frame->IsEvent()) continue;
        treeFresh_ = false;
        events |= LockEventsOf(*frame, watched_);
        if (IsReload(*frame)) AfterReload();
    }
    if ((!open || events_->Broken()) && notifier_) {
        // Sway is gone, or says nothing we can read: its events are heard no
        // more. A mapping may still be in force: the release still goes out.
        notifier_->setEnabled(false);
        held_.reset();
        events |= 1u << static_cast<unsigned>(LockEvent::DisplayChanged);
    }
    for (const LockEvent e :
         {LockEvent::ForegroundChanged, LockEvent::WindowMoved, LockEvent::WindowGone, LockEvent::DisplayChanged}) {
        if ((events & (1u << static_cast<unsigned>(e))) != 0) burst_.Add(e);
    }
    RunQueued();
}

void SwayLock::RunQueued() {
    if (burst_.Empty()) return;
    const bool watchedGone = watched_ != 0 && !WindowExists(watched_);
    const std::optional<LockEvent> event = burst_.Take(watched_ != 0, watchedGone);
    if (!event || !onEvent_) return;
    // The window the event is about: the one in front for a change of it.
    WindowId window = watched_;
    if (*event == LockEvent::ForegroundChanged) window = ForegroundWindow();
    if (*event == LockEvent::DisplayChanged) window = 0;
    onEvent_(*event, window);
}

}  // namespace quorvelle::sway
