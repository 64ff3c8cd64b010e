/*
 * Checks how the config folder is chosen, how missing folders are made and which folder an
 * instance may use. The tests work on real folders inside a TempDir and compare their modes,
 * except for ConfigHomeOf, which is given plain strings, and PrivateToUser, which gets stat
 * records filled in by hand. InstanceFolder prefers the user's folder under the run root, then one
 * of its own under the temporary root, and returns an empty string if that one does not qualify
 * either.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

// Puts a run root and a temporary root inside a TempDir, so that InstanceFolder never touches the
// system's own. The user's folder is left unmade in both, and each test creates the one it is
// about.
class InstanceFolderTest : public ::testing::Test {
protected:
    fs::path Run() const { return dir_.Path() / "run"; }
    fs::path Tmp() const { return dir_.Path() / "tmp"; }
    fs::path RunOfUser() const { return Run() / std::to_string(::getuid()); }
    fs::path TmpOfUser() const { return Tmp() / ("quorvelle-" + std::to_string(::getuid())); }
    std::string Chosen() const { return InstanceFolder(::getuid(), Run().string(), Tmp().string()); }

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

TEST_F(InstanceFolderTest, NoFolderWhereSomeoneElsePlantedOrOpenedOne) {
    // Opened up (by us or by mistake): others could have put a socket in it.
    fs::create_directory(TmpOfUser());
    ::chmod(TmpOfUser().c_str(), 0777);
    // The run root has no folder for this user here, so the temporary one is the last candidate.
    // It is refused, not repaired, and each planted entry is removed before the next is tried.
    EXPECT_EQ(Chosen(), "");
    fs::remove(TmpOfUser());
    // A link to a folder of ours is still a link, which someone else may have made.
    fs::create_directory(dir_.Path() / "elsewhere");
    ::chmod((dir_.Path() / "elsewhere").c_str(), 0700);
    fs::create_directory_symlink(dir_.Path() / "elsewhere", TmpOfUser());
    EXPECT_EQ(Chosen(), "");
    fs::remove(TmpOfUser());
    test::PutFile(TmpOfUser(), "");
    EXPECT_EQ(Chosen(), "");
    fs::remove(TmpOfUser());
    // Only the last check needs root. Without it the test is listed as skipped, although the
    // checks above have run.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    fs::create_directory(TmpOfUser());
    ::chmod(TmpOfUser().c_str(), 0700);
    ASSERT_EQ(::chown(TmpOfUser().c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(Chosen(), "");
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
