#include <gtest/gtest.h>

#include "linux/XdgAutostart.h"
#include "tests/support/TestFiles.h"

namespace quorvelle::qt {
namespace {

TEST(ProgramPath, TheFileThatRunsUsAfterAnUpgradeToo) {
    test::TempDir dir;
    const std::string installed = (dir.Path() / "quorvelle").string();
    const std::string gone = (dir.Path() / "old-quorvelle").string();
    test::PutFile(installed, "new");
    struct Case {
        std::string Link;
        std::string StartedAs;
        std::string Expected;
    };
    const Case cases[] = {
        {installed, "quorvelle", installed},
        // Replaced while running: the new file under the old name.
        {installed + " (deleted)", "quorvelle", installed},
        // Removed: the name we were started by, as the shell found it.
        {gone + " (deleted)", "/opt/q/bin/quorvelle", "/opt/q/bin/quorvelle"},
        {gone + " (deleted)", "quorvelle", "quorvelle"},
        {gone + " (deleted)", "./bin/../bin/quorvelle", "/start/bin/quorvelle"},
        {"", "build/quorvelle", "/start/build/quorvelle"},
        {"", "", "quorvelle"},
        // A file whose own name ends so is not a deleted one.
        {gone + " (deleted)x", "quorvelle", gone + " (deleted)x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramPathOf(c.Link, c.StartedAs, "/start"), c.Expected) << c.Link << " / " << c.StartedAs;
    }
}

}  // namespace
}  // namespace quorvelle::qt
