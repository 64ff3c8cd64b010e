#include <gtest/gtest.h>

#include "linux/qt/NoticePlace.h"

namespace quorvelle::qt {
namespace {

TEST(NoticePlace, BesideTheIconWhereItIsKnownElseTheBottomRightCorner) {
    const QRect screen(0, 0, 1024, 768);
    const QSize notice(300, 80);
    struct Case {
        const char* Name;
        std::optional<QRect> Icon;
        QPoint Expected;
    };
    const Case cases[] = {
        // A tray at the top-right (trayer): below the icon, right edges lined up.
        {"top right", QRect(1000, 0, 24, 24), QPoint(716, 32)},  // the margin kept
        // A panel at the bottom: above the icon.
        {"bottom", QRect(500, 744, 24, 24), QPoint(224, 656)},
        {"inside", QRect(900, 0, 24, 24), QPoint(624, 32)},
        // An icon at the left: the balloon stays on the screen.
        {"top left", QRect(0, 0, 24, 24), QPoint(8, 32)},
        // Unknown, or what Qt takes for the icon's place (inside its tray, off the screen).
        {"unknown", std::nullopt, QPoint(716, 680)},
        {"empty", QRect(), QPoint(716, 680)},
        {"off the screen", QRect(-100, -100, 24, 24), QPoint(716, 680)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoticePlace(c.Icon, notice, screen), c.Expected) << c.Name;
    }
    // A work area that does not start at the origin (a panel on the left, a second monitor).
    EXPECT_EQ(NoticePlace(std::nullopt, notice, QRect(1024, 30, 800, 600)), QPoint(1516, 542));
}

}  // namespace
}  // namespace quorvelle::qt
