// The version file as the maker's site serves it, and as it must not be.

#include "UpdateSupport.h"

#include <gtest/gtest.h>

#include "config/Endpoints.h"
#include "update/VersionInfo.h"
#include "world/web/LoopbackHttpServer.h"
#include "world/web/MakerSite.h"

#include <httplib.h>

namespace {

// A test site's port is known only once it has started, so it is put into the endpoint afterwards.
Endpoint Loopback(int port)
{
    Endpoint endpoint = Endpoint::Web("127.0.0.1");
    endpoint.port = static_cast<uint16_t>(port);
    return endpoint;
}

} // namespace

TEST(VersionInfo, ReadsNumbersBooleansAndStringsByTheirRules)
{
    struct Case {
        const char* body;
        int32_t version, force, size;
        const char* url;
    };
    // Fractions are cut towards zero (20.9 gives 20, -7.9 gives -7) and true counts as 1. A value
    // of the wrong type, a missing one or a number beyond int32_t such as 1e12 gives 0, or an
    // empty string for the URL.
    const Case cases[] = {
        {R"({"version":20,"force":1,"update_size":123,"update_url":"http://h/u.zip"})", 20, 1, 123, "http://h/u.zip"},
        {R"({"version":20.9,"force":true,"update_size":-7.9})", 20, 1, -7, ""},
        {R"({"version":"20","force":[1],"update_size":{},"update_url":5})", 0, 0, 0, ""},
        {R"({"version":1e12,"update_size":-3e10,"force":false})", 0, 0, 0, ""},
        {R"({})", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        VersionInfo info;
        // Read succeeds for any of these objects, even when every field has the wrong type; only
        // the outer form decides between 0 and -1.
        ASSERT_EQ(info.Read(c.body), 0) << c.body;
        EXPECT_EQ(info.version, c.version) << c.body;
        EXPECT_EQ(info.force, c.force) << c.body;
        EXPECT_EQ(info.update_size, c.size) << c.body;
        EXPECT_EQ(info.update_url, c.url) << c.body;
    }
}

TEST(VersionInfo, WhatIsNoObjectKeepsTheFields)
{
    // A parser that recurses once per level could exhaust the stack on 20000 nested arrays; this
    // has to come back as an ordinary failure.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    for (const std::string& body : {std::string("[20]"), std::string("not json"), std::string(), std::string("20"),
                                    std::string("{\"version\":"), deep}) {
        VersionInfo info;
        // Set to something a fresh object would not hold, so that clearing the field would show as
        // well as overwriting it.
        info.update_url = "kept";
        // Only the first 40 characters are printed, as the deep body has 40000.
        EXPECT_EQ(info.Read(body), -1) << body.substr(0, 40);
        EXPECT_EQ(info.version, VersionInfo::kThisVersion);
        EXPECT_EQ(info.update_url, "kept");
    }
}

TEST(VersionInfo, OnlyANewerVersionWithATakeableArchiveIsOffered)
{
    struct Case {
        int32_t version, size;
        const char* url;
        bool offered;
    };
    // Each refused case breaks one condition: the version must be above 19, the size from 1 up to
    // and including kMaxUpdateSize, and the URL one for http or https.
    const Case cases[] = {
        {20, 1000, "http://h/u.zip", true},
        {20, VersionInfo::kMaxUpdateSize, "https://h/u.zip", true},
        {19, 1000, "http://h/u.zip", false},
        {20, 0, "http://h/u.zip", false},
        {20, -1, "http://h/u.zip", false},
        {20, VersionInfo::kMaxUpdateSize + 1, "http://h/u.zip", false},
        {20, 1000, "file:///etc/passwd", false},
        {20, 1000, "", false},
    };
    for (const Case& c : cases) {
        VersionInfo info;
        info.version = c.version;
        info.update_size = c.size;
        info.update_url = c.url;
        EXPECT_EQ(info.OffersUpdate(), c.offered) << c.version << " " << c.size << " " << c.url;
    }
}

TEST(VersionInfo, FetchedFromTheMakersSite)
{
    MakerSite maker;
    ASSERT_EQ(maker.Start(), 0);
    // Before any SetRelease the site announces version 19, which is not newer and so offers
    // nothing.
    VersionInfo shipped;
    ASSERT_EQ(shipped.Fetch(Loopback(maker.Port())), 0);
    EXPECT_EQ(shipped.version, 19);
    EXPECT_FALSE(shipped.OffersUpdate());

    // Fetch reads only the version file, so neither a real zip nor a real signature is needed; the
    // announced size comes from the 5000 bytes.
    maker.SetRelease({20, 1, std::string(5000, 'z'), "sig"});
    VersionInfo newer;
    ASSERT_EQ(newer.Fetch(Loopback(maker.Port())), 0);
    EXPECT_TRUE(newer.OffersUpdate());
    EXPECT_EQ(newer.force, 1);
    EXPECT_EQ(newer.update_size, 5000);
    EXPECT_EQ(newer.update_url, Loopback(maker.Port()).BaseUrl() + MakerSite::kArchivePath);
    EXPECT_EQ(newer.SignatureUrl(), newer.update_url + ".minisig");
}

TEST(VersionInfo, HugeEndlessOrRefusedFilesAreNotRead)
{
    // Every answer names version 20, so a Fetch that took any of them would move the version away
    // from kThisVersion.
    const std::vector<httplib::Server::Handler> answers{
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"version\":20,\"pad\":\"" + std::string(1 << 20, ' ') + "\"}", "application/json");
        },
        [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                // The 14 bytes are the whole literal. The provider never reports that it is done,
                // so the body has no end and the reader has to give up by itself.
                return sink.write("{\"version\":20,", 14);
            });
        },
        [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"version\":20}", "application/json");
        },
    };
    for (size_t i = 0; i < answers.size(); ++i) {
        LoopbackHttpServer site;
        // Each answer gets a site of its own, with the route in place before the server starts.
        site.Routes().Get(VersionInfo::kVersionPath, answers[i]);
        ASSERT_EQ(site.Start(), 0);
        VersionInfo info;
        EXPECT_EQ(info.Fetch(Loopback(site.Port())), -1) << i;
        EXPECT_EQ(info.version, VersionInfo::kThisVersion);
    }
    int closedPort = 0;
    {
        // Started only to learn a port that is closed again when the block ends.
        LoopbackHttpServer site;
        ASSERT_EQ(site.Start(), 0);
        closedPort = site.Port();
    }
    VersionInfo info;
    EXPECT_EQ(info.Fetch(Loopback(closedPort)), -1);
}
