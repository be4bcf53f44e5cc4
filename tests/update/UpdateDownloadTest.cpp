// The download thread's work against the maker's site of the world: only an
// archive of the announced size with a good signature is unpacked.

#include "UpdateSupport.h"

#include <gtest/gtest.h>

#include "update/UpdateDownload.h"
#include "world/web/MakerSite.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own running site, a throwaway key pair and a program directory with an old
// executable and a user's config. Members are built in declaration order, so scratch has to stay
// above program, whose path is made from it.
class UpdateDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(maker.Start(), 0);
        fs::create_directories(program);
        WriteFile(program + "/vendra", "old program");
        WriteFile(program + "/config.xml", "the user's config");
        // No entry is named config.xml, so an install has to leave the user's copy alone.
        archive = MakeZip({"exec:vendra=new program", "file:xml/items.xml=<items/>"});
        // Both helpers report a failed tool by an empty string; stopping here keeps that from
        // looking like a fault of the download.
        ASSERT_FALSE(archive.empty() || tool.PublicKey().empty()) << "zipfile or minisign failed";
    }

    // The announced size is a parameter of its own, so a test can make it disagree with the
    // archive that the site serves.
    UpdateRequest Request(int32_t size) const
    {
        const std::string base = "http://127.0.0.1:" + std::to_string(maker.Port());
        return {base + MakerSite::kArchivePath, size, tool.PublicKey(), program};
    }

    UpdateOutcome Run(const UpdateRequest& request, const std::atomic<bool>& cancel = kNever)
    {
        // Tests call this in loops, and a reason left by an earlier run would satisfy a later
        // check that one was given.
        reason.clear();
        received = 0;
        // The callback gets the running total, not the size of a chunk, so the last value replaces
        // the one before.
        return UpdateDownload::Run(request, cancel, [this](size_t got) { received = got; }, reason);
    }

    static inline const std::atomic<bool> kNever{false};
    MinisignTool tool;
    MakerSite maker;
    TempDir scratch;
    const std::string program = scratch.File("program");
    std::string archive;
    std::string reason;
    size_t received = 0;
};

} // namespace

TEST_F(UpdateDownloadTest, AGoodUpdateReplacesTheProgramsFiles)
{
    for (const bool legacy : {false, true}) {
        // The first round has installed the new program, so the old one is put back; otherwise the
        // legacy round could pass without replacing anything.
        WriteFile(program + "/vendra", "old program");
        maker.SetRelease({20, 0, archive, tool.Sign(archive, legacy)});
        EXPECT_EQ(Run(Request(static_cast<int32_t>(archive.size()))), UpdateOutcome::Installed) << reason;
        EXPECT_EQ(received, archive.size());
        EXPECT_EQ(ReadFile(program + "/vendra"), "new program");
        EXPECT_EQ(ReadFile(program + "/xml/items.xml"), "<items/>");
        EXPECT_EQ(ReadFile(program + "/config.xml"), "the user's config");
    }
}

TEST_F(UpdateDownloadTest, WrongSizesAndSignaturesWriteNothing)
{
    MinisignTool other;
    std::string tampered = archive;
    // Flipping one bit keeps the length as announced, which leaves the signature as the only thing
    // that can give the change away.
    tampered[tampered.size() - 30] ^= 0x01;
    const int64_t size = static_cast<int64_t>(archive.size());
    struct Case {
        const char* what;
        MakerRelease release;
    };
    // The first two cases carry good signatures, so the size alone must refuse them. The other
    // four have the announced length and fail on the signature.
    const Case cases[] = {
        {"one byte short", {20, 0, archive, tool.Sign(archive), size + 1}},
        {"one byte long", {20, 0, archive, tool.Sign(archive), size - 1}},
        {"tampered", {20, 0, tampered, tool.Sign(archive)}},
        {"unsigned", {20, 0, archive, ""}},
        {"signed by another key", {20, 0, archive, other.Sign(archive)}},
        {"a signature of another form", {20, 0, archive, "untrusted comment: x\nnot a signature\n"}},
    };
    const std::map<std::string, std::string> before = Snapshot(program);
    for (const Case& c : cases) {
        maker.SetRelease(c.release);
        // A negative announced_size stands for the archive's real length.
        const int64_t announced = c.release.announced_size >= 0 ? c.release.announced_size : size;
        EXPECT_EQ(Run(Request(static_cast<int32_t>(announced))), UpdateOutcome::Failed) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        // With one byte too many on offer, progress still may not pass the announced size.
        EXPECT_LE(received, static_cast<size_t>(announced)) << c.what;
        EXPECT_EQ(Snapshot(program), before) << c.what;
    }
}

TEST_F(UpdateDownloadTest, ASignedArchiveThatFailsMidwayLeavesTheOldFilesWhole)
{
    // Signed as it is, so only the unpacking can find the fault.
    std::string damaged = MakeZip({"exec:vendra=new program", "file:xml/items.xml=<items/>", "file:z=last"});
    // The search finds the name's first occurrence; 13 skips the name itself and 2 goes on to the
    // third byte behind it. The entry lies between two others, so a sound one comes before the
    // damage.
    damaged[damaged.find("xml/items.xml") + 13 + 2] ^= 0x55;
    maker.SetRelease({20, 0, damaged, tool.Sign(damaged)});
    const std::map<std::string, std::string> before = Snapshot(program);
    EXPECT_EQ(Run(Request(static_cast<int32_t>(damaged.size()))), UpdateOutcome::Failed);
    // The new vendra precedes the damaged entry, yet even that file must not have been replaced.
    EXPECT_EQ(Snapshot(program), before);
}

TEST_F(UpdateDownloadTest, ACancelDuringTheTransferWritesNothing)
{
    // The 3 MiB tail keeps the transfer going well past the first progress report, which is where
    // the cancel is set.
    const std::string large = MakeZip({"zeros:padding=2", "exec:vendra=new program"}) + std::string(3 << 20, 'p');
    maker.SetRelease({20, 0, large, tool.Sign(large)});
    std::atomic<bool> cancel{false};
    const std::map<std::string, std::string> before = Snapshot(program);
    reason.clear();
    // Called directly because the fixture's Run has a progress callback of its own, which cannot
    // set the cancel flag.
    const UpdateOutcome outcome = UpdateDownload::Run(
        Request(static_cast<int32_t>(large.size())), cancel,
        [&](size_t got) {
            received = got;
            cancel = true;
        },
        reason);
    EXPECT_EQ(outcome, UpdateOutcome::Cancelled);
    EXPECT_LT(received, large.size());
    EXPECT_EQ(Snapshot(program), before);
}

TEST_F(UpdateDownloadTest, AnArchiveHostThatNeverAnswersIsToldApart)
{
    UpdateRequest request = Request(1000);
    {
        // The inner scope ends this second site before the download runs, which leaves a port
        // where nobody listens any more.
        MakerSite closed;
        ASSERT_EQ(closed.Start(), 0);
        request.url = "http://127.0.0.1:" + std::to_string(closed.Port()) + MakerSite::kArchivePath;
    }
    EXPECT_EQ(Run(request), UpdateOutcome::Unreachable);
    // The site is up here, so a size that is zero or negative must give Failed and not
    // Unreachable.
    for (const int32_t size : {0, -5})
        EXPECT_EQ(Run(Request(size)), UpdateOutcome::Failed);
}
