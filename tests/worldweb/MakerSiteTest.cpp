#include "../support/TempDir.h"
#include "WebWorldFixture.h"

#include "world/web/MinisignSigner.h"



TEST_F(WebWorldTest, MakerSiteServesItsPagesAndAVersionFileThatOffersNothing)
{
    const std::string base = Base(maker.Port());
    for (const char* path : {MakerSite::kNoticePath, MakerSite::kNotesPath, MakerSite::kDownloadPath}) {
        const Fetched page = probe.Get(base + path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8") << path;
        EXPECT_NE(page.body.find("<html>"), std::string::npos) << path;
    }
    const Json::Value version = ParseJson(probe.Get(base + MakerSite::kVersionPath).body);
    ASSERT_TRUE(version.isObject());
    EXPECT_EQ(version["version"].asInt(), 19);
    EXPECT_EQ(version["force"].asInt(), 0);
    for (const char* key : {"update_url", "update_size", "doExit", "updateway", "exitURL"})
        EXPECT_TRUE(version.isMember(key)) << key;
    EXPECT_EQ(probe.Get(base + MakerSite::kArchivePath).status, 404);
    EXPECT_EQ(probe.Get(base + "/vendra/versiom.json").status, 404);
}

TEST_F(WebWorldTest, UpdateArchiveAndItsSignatureArriveAndVerify)
{
    TempDir dir;
    ASSERT_EQ(RunQuietly("minisign -G -W -p '" + dir.File("pub") + "' -s '" + dir.File("sec") + "'"), 0);
    std::string archive = "PK\3\4 a stand-in for the update archive";
    archive.append(5000, '\0');
    WriteFile(dir.File("signed.zip"), archive);
    ASSERT_EQ(RunQuietly("minisign -S -W -s '" + dir.File("sec") + "' -m '" + dir.File("signed.zip") + "'"), 0);
    maker.SetRelease({20, 1, archive, ReadFile(dir.File("signed.zip.minisig"))});

    const std::string base = Base(maker.Port());
    const Json::Value version = ParseJson(probe.Get(base + MakerSite::kVersionPath).body);
    EXPECT_EQ(version["version"].asInt(), 20);
    EXPECT_EQ(version["force"].asInt(), 1);
    EXPECT_EQ(version["update_size"].asUInt64(), archive.size());
    EXPECT_EQ(version["update_url"].asString(), base + MakerSite::kArchivePath);

    const Fetched got = probe.Get(version["update_url"].asString());
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(got.body, archive);
    WriteFile(dir.File("got.zip"), got.body);
    WriteFile(dir.File("got.zip.minisig"), probe.Get(base + MakerSite::kSignaturePath).body);
    EXPECT_EQ(RunQuietly("minisign -V -p '" + dir.File("pub") + "' -m '" + dir.File("got.zip") + "'"), 0);
}

TEST(MinisignSigner, SignaturesVerifyWithTheMinisignToolAndTheKeySettingValue)
{
    MinisignSigner signer;
    ASSERT_EQ(signer.Generate(), 0);
    TempDir dir;
    const std::string archive = std::string("PK\5\6", 4) + std::string(18, '\0');
    WriteFile(dir.File("update.zip"), archive);
    WriteFile(dir.File("update.zip.minisig"), signer.Sign(archive, "timestamp:0\tfile:update.zip"));
    WriteFile(dir.File("pub"), signer.PublicKeyFile());
    EXPECT_EQ(RunQuietly("minisign -V -p '" + dir.File("pub") + "' -m '" + dir.File("update.zip") + "'"), 0);
    EXPECT_EQ(RunQuietly("minisign -V -P '" + signer.PublicKey() + "' -m '" + dir.File("update.zip") + "'"), 0);

    // The signature binds the archive: one changed byte fails.
    WriteFile(dir.File("update.zip"), archive.substr(0, archive.size() - 1) + "x");
    EXPECT_NE(RunQuietly("minisign -V -p '" + dir.File("pub") + "' -m '" + dir.File("update.zip") + "'"), 0);
}
