#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "linux/UserFolders.h"
#include "tests/support/TestFiles.h"

namespace quorvelle::qt {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

// lstat describes a link itself and not its target. The mask drops the file type and keeps the
// permission, set-id and sticky bits, so 01777 would come back whole.
mode_t ModeOf(const fs::path& path) {
    struct stat seen {};
    EXPECT_EQ(::lstat(path.c_str(), &seen), 0) << path;
    return seen.st_mode & 07777;
}

TEST(ConfigHome, FromTheVariableOrTheHomeAndNoneWithoutEither) {
    EXPECT_EQ(ConfigHomeOf("/x/config", "/home/u"), "/x/config");
    EXPECT_EQ(ConfigHomeOf(nullptr, "/home/u"), "/home/u/.config");
    EXPECT_EQ(ConfigHomeOf("relative", "/home/u"), "/home/u/.config");  // XDG: a relative value is ignored
    // No home: no folder at all, never ".config" under the start folder.
    EXPECT_EQ(ConfigHomeOf(nullptr, ""), "");
    // An empty variable counts as unset, and with no home to turn to the result is empty.
    EXPECT_EQ(ConfigHomeOf("", ""), "");
    EXPECT_EQ(ConfigHomeOf("/x/config", ""), "/x/config");
}

TEST(MakeUserFolder, MakesTheMissingFoldersForTheUserAloneAndLeavesOthersAsTheyAre) {
    test::TempDir dir;
    const fs::path existing = dir.Path() / "existing";
    fs::create_directory(existing);
    ::chmod(existing.c_str(), 0755);
    const mode_t mask = ::umask(0);  // the folders must be 0700 whatever the umask lets through
    // The result is kept and asserted only after the umask is restored, since a failing ASSERT
    // leaves the test at once and the cleared umask would carry over to later tests.
    const bool made = MakeUserFolder((existing / "config" / "Quorvelle").string());
    ::umask(mask);
    ASSERT_TRUE(made);
    // Only folders that the call makes get 0700; the parent that was there keeps its 0755.
    EXPECT_EQ(ModeOf(existing), 0755u);
    EXPECT_EQ(ModeOf(existing / "config"), 0700u);
    EXPECT_EQ(ModeOf(existing / "config" / "Quorvelle"), 0700u);
    EXPECT_TRUE(MakeUserFolder((existing / "config").string()));  // there already
    test::PutFile(dir.Path() / "file", "x");
    // A regular file at the path, or in place of one of its parents, makes the call fail.
    EXPECT_FALSE(MakeUserFolder((dir.Path() / "file").string()));
    EXPECT_FALSE(MakeUserFolder((dir.Path() / "file" / "below").string()));
}

class InstanceFolderTest : public ::testing::Test {
protected:
    fs::path Run() const { return dir_.Path() / "run"; }
    fs::path Tmp() const { return dir_.Path() / "tmp"; }
    fs::path RunOfUser() const { return Run() / std::to_string(::getuid()); }
    fs::path TmpOfUser() const { return Tmp() / ("quorvelle-" + std::to_string(::getuid())); }
    fs::path State() const { return dir_.Path() / "home" / ".cache" / "quorvelle"; }
    std::string Chosen() const { return InstanceFolder(::getuid(), Run().string(), Tmp().string(), State().string()); }

    void SetUp() override {
        fs::create_directory(Run());
        fs::create_directory(Tmp());
        ::chmod(Tmp().c_str(), 01777);
    }

    test::TempDir dir_;
};

TEST_F(InstanceFolderTest, TheRuntimeFolderWhenItIsThereAndPrivate) {
    fs::create_directory(RunOfUser());
    ::chmod(RunOfUser().c_str(), 0700);
    EXPECT_EQ(Chosen(), RunOfUser().string());
    // Choosing the runtime folder must not leave an unused one behind in the temporary root.
    EXPECT_FALSE(fs::exists(TmpOfUser()));
}

TEST_F(InstanceFolderTest, ElseAFolderOfOurOwnInTheTemporaryFolderMade0700) {
    EXPECT_EQ(Chosen(), TmpOfUser().string());
    EXPECT_EQ(ModeOf(TmpOfUser()), 0700u);
    EXPECT_EQ(Chosen(), TmpOfUser().string());  // and taken again next time
    // A runtime folder open to others is not one to trust.
    fs::create_directory(RunOfUser());
    ::chmod(RunOfUser().c_str(), 0755);
    // The user owns this folder, but 0755 lets others read and enter it, so it is passed over.
    EXPECT_EQ(Chosen(), TmpOfUser().string());
}

// Whatever is at the /tmp place and fails its check (opened up, a link, a
// FIFO, a file, another user's folder), the folder in the user's home takes
// its place, made 0700; the thing planted stays as it is.
TEST_F(InstanceFolderTest, ASquattedTemporaryPlaceGivesTheFolderInTheHome) {
    const fs::path elsewhere = dir_.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    const struct {
        const char* Name;
        std::function<void()> Plant;
        bool NeedsRoot;
    } cases[] = {
        // Opened up (by us or by mistake): others could have put a socket in it.
        {"opened up", [this] { fs::create_directory(TmpOfUser()), ::chmod(TmpOfUser().c_str(), 0777); }, false},
        // A link to a folder of ours is still a link, which someone else may have made.
        {"link", [&] { fs::create_directory_symlink(elsewhere, TmpOfUser()); }, false},
        {"fifo", [this] { ::mkfifo(TmpOfUser().c_str(), 0600); }, false},
        {"file", [this] { test::PutFile(TmpOfUser(), ""); }, false},
        {"another user's folder",
         [this] {
             fs::create_directory(TmpOfUser());
             ::chmod(TmpOfUser().c_str(), 0700);
             ASSERT_EQ(::chown(TmpOfUser().c_str(), kOtherUser, kOtherUser), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && ::geteuid() != 0) continue;  // giving a folder to another user needs root
        c.Plant();
        const fs::file_status planted = fs::symlink_status(TmpOfUser());
        const mode_t mask = ::umask(0);
        EXPECT_EQ(Chosen(), State().string());
        ::umask(mask);
        EXPECT_EQ(ModeOf(State()), 0700u);
        EXPECT_EQ(Chosen(), State().string());  // the commands find the same one
        EXPECT_EQ(fs::symlink_status(TmpOfUser()).type(), planted.type());
        fs::remove(TmpOfUser());
        fs::remove_all(dir_.Path() / "home");
    }
}

// Where the folder in the home fails its check too, or there is no home,
// there is no folder: no socket goes anywhere another user could reach.
TEST_F(InstanceFolderTest, NoFolderWhenTheHomesFolderIsNoPrivateOneEither) {
    test::PutFile(TmpOfUser(), "");
    fs::create_directories(State());
    ::chmod(State().c_str(), 0755);
    EXPECT_EQ(Chosen(), "");
    fs::remove(State());
    fs::create_directory_symlink(Tmp(), State());
    EXPECT_EQ(Chosen(), "");
    EXPECT_EQ(InstanceFolder(::getuid(), Run().string(), Tmp().string(), ""), "");
}

TEST(StateFolder, FromTheVariableOrTheHomesCacheAndNoneWithoutEither) {
    EXPECT_EQ(StateFolderOf("/x/state", "/home/u"), "/x/state/quorvelle");
    EXPECT_EQ(StateFolderOf(nullptr, "/home/u"), "/home/u/.cache/quorvelle");
    EXPECT_EQ(StateFolderOf("relative", "/home/u"), "/home/u/.cache/quorvelle");
    EXPECT_EQ(StateFolderOf(nullptr, ""), "");
}

TEST(PrivateToUser, AFolderOwnedByTheUserClosedToEveryoneElse) {
    struct Case {
        mode_t Mode;
        uid_t Owner;
        bool Private;
    };
    const uid_t me = 1000;
    // Only the bits for group and others count against a folder: 0500 & 077 is 0 and passes, while
    // 0710 & 077 is 010 and does not. A link or a regular file fails whatever its mode.
    const Case cases[] = {
        {S_IFDIR | 0700, me, true},  {S_IFDIR | 0500, me, true},   {S_IFDIR | 0710, me, false},
        {S_IFDIR | 0701, me, false}, {S_IFDIR | 01777, me, false}, {S_IFDIR | 0700, kOtherUser, false},
        {S_IFLNK | 0700, me, false}, {S_IFREG | 0600, me, false},
    };
    for (const Case& c : cases) {
        struct stat seen {};
        seen.st_mode = c.Mode;
        seen.st_uid = c.Owner;
        EXPECT_EQ(PrivateToUser(seen, me), c.Private) << std::oct << c.Mode << " owner " << std::dec << c.Owner;
    }
}

}  // namespace
}  // namespace quorvelle::qt
