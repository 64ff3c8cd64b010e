/*
 * Computes the balloon's top-left corner from rectangles alone, touching no window: beside a
 * usable icon, otherwise in the screen's bottom-right corner.
 */
#include "linux/qt/NoticePlace.h"

#include <algorithm>

namespace quorvelle::qt {

QPoint NoticePlace(const std::optional<QRect>& icon, QSize notice, const QRect& screen) {
    const int width = notice.width();
    const int height = notice.height();
    if (!icon || !icon->isValid() || !screen.intersects(*icon)) {
        // QRect's right() and bottom() are the last pixel inside, hence the + 1.
        return {screen.right() + 1 - kNoticeMargin - width, screen.bottom() + 1 - kNoticeMargin - height};
    }
    const bool upperHalf = icon->center().y() < screen.center().y();
    const int y = upperHalf ? icon->bottom() + 1 + kNoticeMargin : icon->top() - kNoticeMargin - height;
    const int x = icon->right() + 1 - width;
    // On the screen, the margin kept, whatever the icon's place in its tray.
    const int minX = screen.left() + kNoticeMargin;
    // std::clamp needs its low bound not above its high one; a balloon too wide for the screen
    // starts at the left margin.
    const int maxX = std::max(minX, screen.right() + 1 - kNoticeMargin - width);
    const int minY = screen.top() + kNoticeMargin;
    const int maxY = std::max(minY, screen.bottom() + 1 - kNoticeMargin - height);
    return {std::clamp(x, minX, maxX), std::clamp(y, minY, maxY)};
}

}  // namespace quorvelle::qt
