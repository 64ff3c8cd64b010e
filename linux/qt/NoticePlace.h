// Where the tray's own balloon goes on an XEmbed tray or with no tray: Qt
// would draw its own at the screen's corner, as it takes the embedded icon's
// place in the tray for its place on the screen.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace quorvelle::qt {

// Gap between the balloon and the icon or the screen's edges.
constexpr int kNoticeMargin = 8;

// The balloon's top-left corner: beside the icon where its place on the
// screen is known (below it when the icon is in the upper half, above it
// otherwise; its right edge at the icon's, kept on the screen), else at the
// bottom-right corner of `screen` (the primary monitor's work area).
QPoint NoticePlace(const std::optional<QRect>& icon, QSize notice, const QRect& screen);

}  // namespace quorvelle::qt
