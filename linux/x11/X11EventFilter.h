// Turns the X events Qt's connection brings into calls on the main form: hot
// keys on the root window and keyboard mapping changes. The lock reads its
// events on a connection of its own.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

#include "linux/x11/X11Connection.h"
#include "linux/x11/X11HotKeys.h"

namespace quorvelle::x11 {

class X11EventFilter final : public QAbstractNativeEventFilter {
public:
    // `onHotKey` runs later on the event loop, never inside Qt's event
    // dispatch, so a handler may open a modal box.
    X11EventFilter(X11Connection& x, X11HotKeys& hotKeys, std::function<void(HotKeySlot)> onHotKey);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // The free key let go; run later on the event loop, as `onHotKey`.
    void SetOnHotKeyReleased(std::function<void(HotKeySlot)> handler) { onHotKeyReleased_ = std::move(handler); }

private:
    void QueueRegrab();
    void QueueGroupChange();

    X11Connection& x_;
    X11HotKeys& hotKeys_;
    std::function<void(HotKeySlot)> onHotKey_;
    std::function<void(HotKeySlot)> onHotKeyReleased_;
    bool regrabQueued_ = false;
    bool groupChangeQueued_ = false;
    // Owns the deferred calls: none runs once the filter is gone.
    QObject context_;
};

}  // namespace quorvelle::x11
