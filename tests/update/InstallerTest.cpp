// Unpacking into the program's folder: only the safe entries, never the
// user's own files, never through a link, and all or nothing.

#include "UpdateSupport.h"

#include <gtest/gtest.h>

#include "update/ArchiveReader.h"
#include "update/UpdateInstaller.h"

#include <sys/stat.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace {

// Zip archives made on the spot are installed over a small program folder, and the folder's
// contents are then checked. Each test goes through the fixture's Install, which runs an
// UpdateInstaller and keeps its list of left-out entries for the test to count. Where an install
// has to fail, a Snapshot taken beforehand is compared with one taken afterwards, so it must
// precede the first Install. FailingMoves replaces the system's file operations where a rename has
// to break. Names reads one level only, so a subfolder needs a call of its own.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The program's folder inside a scratch folder, so that an entry escaping
// it would land beside it, where the test looks.
class InstallerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts from this same tree. The
    // texts all differ, so a file that was replaced or mixed up shows in its content.
    void SetUp() override
    {
        fs::create_directories(program + "/bin");
        fs::create_directories(program + "/logs/20260001");
        WriteFile(program + "/bin/vendra", "old program");
        WriteFile(program + "/config.xml", "the user's config");
        WriteFile(program + "/history.db", "the user's rounds");
        WriteFile(program + "/control.token", "the service's token");
        WriteFile(program + "/logs/20260001/2026-12-14.txt", "the user's log");
    }

    // Returns the installer's own result: the tests expect 0 for a finished install and -1 for a
    // refused one. The installer lives only for this call, so its skipped list is saved in the
    // fixture, replacing the list of the call before.
    int Install(const std::string& archive, std::string& reason, FileOps& ops = FileOps::System(),
                const std::atomic<bool>* cancel = nullptr)
    {
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions can't be used in a function
        // that returns a value.
        EXPECT_FALSE(archive.empty()) << "zipfile made no archive";
        UpdateInstaller installer(program, ops);
        const int result = installer.Install(archive, cancel, reason);
        skipped = installer.Skipped();
        return result;
    }

    TempDir scratch;
    // Must stay below scratch: members are initialised in the order they are declared, and this
    // one asks scratch for its path.
    const std::string program = scratch.File("program");
    std::vector<std::string> skipped;
};

// Renames that fail from the n-th on: the moves into place break midway.
class FailingMoves : public FileOps {
public:
    explicit FailingMoves(int allowed) : allowed_(allowed) {}
    int RenameAt(int fromDir, const char* from, int toDir, const char* to) override
    {
        // The count drops on refused calls too, so once it runs out every later rename fails as
        // well. With 2 allowed, the first and second go through and the third and all after it
        // give EIO. An undo that needed this rename would therefore fail with it.
        if (allowed_-- > 0)
            return FileOps::RenameAt(fromDir, from, toDir, to);
        errno = EIO;
        return -1;
    }

private:
    int allowed_;
};

} // namespace

TEST_F(InstallerTest, OnlyTheNormalTreeIsWritten)
{
    // Of these 14 entries, the first four belong in the tree. Six are left out for their path or
    // kind: parent folder, absolute path, drive letter, link, backslash and dot component. The
    // last four name files that SetUp made for the user.
    const std::string archive = MakeZip({
        "exec:bin/vendra=new program", "file:xml/items.xml=<items/>", "dir:docs/", "file:docs/readme.txt=read me",
        "file:../x=escaped", "file:/abs=absolute", "file:C:x=drive", "link:link=/etc/passwd",
        "file:a\\b=backslash", "file:xml/./y=dot", "file:config.xml=replaced config",
        "file:logs/20260001/2026-12-14.txt=replaced log", "file:history.db=replaced rounds",
        "file:control.token=replaced token",
    });
    std::string reason;
    ASSERT_EQ(Install(archive, reason), 0) << reason;

    EXPECT_EQ(ReadFile(program + "/bin/vendra"), "new program");
    // The exec: entry must come out runnable by its owner; the right content alone would leave a
    // program that can't start.
    EXPECT_TRUE((fs::status(program + "/bin/vendra").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(ReadFile(program + "/xml/items.xml"), "<items/>");
    EXPECT_EQ(ReadFile(program + "/docs/readme.txt"), "read me");
    EXPECT_EQ(ReadFile(program + "/config.xml"), "the user's config");
    EXPECT_EQ(ReadFile(program + "/logs/20260001/2026-12-14.txt"), "the user's log");
    EXPECT_EQ(ReadFile(program + "/history.db"), "the user's rounds");
    EXPECT_EQ(ReadFile(program + "/control.token"), "the service's token");
    // An entry that climbed out through ../x would appear here, beside the program's folder.
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"program"});
    EXPECT_EQ(Names(program), (std::set<std::string>{"bin", "config.xml", "control.token", "docs", "history.db", "logs", "xml"}));
    EXPECT_EQ(Names(program + "/xml"), std::set<std::string>{"items.xml"});
    // Six unfit names and four files of the user. Leaving entries out doesn't fail the install, so
    // this count is what shows they were reported.
    EXPECT_EQ(skipped.size(), 10u);
}

TEST_F(InstallerTest, NamesThroughALinkInTheFolderAreLeftOut)
{
    fs::create_directories(scratch.File("elsewhere"));
    // One link leads to a folder outside the program and the other to a file inside it, so both
    // kinds are tried as a parent of an entry.
    fs::create_directory_symlink(scratch.File("elsewhere"), program + "/plugins");
    fs::create_symlink(program + "/bin/vendra", program + "/vendra-link");
    const std::string archive =
        MakeZip({"file:plugins/evil.so=evil", "dir:plugins/sub/", "file:vendra-link/x=under a file link",
                 "file:bin/tool=tool"});
    std::string reason;
    ASSERT_EQ(Install(archive, reason), 0) << reason;
    EXPECT_TRUE(fs::is_empty(scratch.File("elsewhere")));
    EXPECT_EQ(ReadFile(program + "/bin/vendra"), "old program");
    EXPECT_EQ(ReadFile(program + "/bin/tool"), "tool");
    // Both entries below plugins and the one below vendra-link; bin/tool is still installed.
    EXPECT_EQ(skipped.size(), 3u);
}

TEST_F(InstallerTest, AFailureOnTheWayLeavesTheOldFilesWhole)
{
    const std::map<std::string, std::string> before = Snapshot(program);
    const std::string good = MakeZip({"exec:bin/vendra=new program", "file:new/deep/file=new",
                                      "file:xml/items.xml=<items/>"});
    // The second entry's stored bytes damaged: its checksum fails.
    std::string damaged = good;
    // The first match is the name in the entry's local header, which the data follows. The name
    // has 13 characters, so 13 + 2 reaches the third byte of the content "new".
    const size_t second = damaged.find("new/deep/file");
    ASSERT_NE(second, std::string::npos);
    damaged[second + 13 + 2] ^= 0x55;

    struct Case {
        const char* what;
        std::string archive;
        int allowedRenames;
    };
    // An allowance of 1000 keeps the renames out of play, so those cases fail on the archive
    // itself. The good archive holds three files yet must still fail with 3 renames allowed, so
    // its install takes more renames than it has files.
    const Case cases[] = {
        {"a damaged entry", damaged, 1000},
        {"the first move refused", good, 0},
        {"a move refused midway", good, 2},
        {"the last move refused", good, 3},
        {"no zip at all", "PK\3\4 not really", 1000},
    };
    for (const Case& c : cases) {
        FailingMoves ops(c.allowedRenames);
        std::string reason;
        EXPECT_EQ(Install(c.archive, reason, ops), -1) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        // Compared inside the loop because all cases share one folder: leftovers of one case would
        // otherwise be blamed on the next.
        EXPECT_EQ(Snapshot(program), before) << c.what;
    }
    std::string reason;
    // The same archive installs once renames work, which shows that the cases above failed for
    // their planted reason and left nothing behind that blocks a retry.
    ASSERT_EQ(Install(good, reason), 0) << reason;
    EXPECT_EQ(ReadFile(program + "/new/deep/file"), "new");
}

TEST_F(InstallerTest, ACancelWritesNothing)
{
    const std::map<std::string, std::string> before = Snapshot(program);
    // Set before Install is called, so the outcome doesn't depend on timing between threads.
    const std::atomic<bool> cancel{true};
    std::string reason;
    EXPECT_EQ(Install(MakeZip({"exec:bin/vendra=new program"}), reason, FileOps::System(), &cancel), -1);
    EXPECT_EQ(Snapshot(program), before);
}

TEST_F(InstallerTest, ArchivesBeyondTheBoundsAreRefusedBeforeAnythingIsWritten)
{
    const std::map<std::string, std::string> before = Snapshot(program);
    // Two entries each within the bound that together pass it.
    const std::string halfPlus = std::to_string(ArchiveReader::kMaxUnpacked / (2 * 1024 * 1024) + 1);
    const std::vector<std::vector<std::string>> archives{
        {"many:" + std::to_string(ArchiveReader::kMaxEntries + 1)},
        {"zeros:big0=" + halfPlus, "zeros:big1=" + halfPlus},
    };
    for (const std::vector<std::string>& entries : archives) {
        std::string reason;
        EXPECT_EQ(Install(MakeZip(entries), reason), -1) << entries.front();
        EXPECT_EQ(Snapshot(program), before);
    }
}
