/*
 * Checks how text becomes an Endpoint of scheme, host and port, how an Endpoint is written back as
 * text, and how an endpoints element fills an Endpoints. Single values go to ParseEndpoint
 * directly, while whole elements pass through ReadFrom, which parses the XML and hands the element
 * to ReadEndpoints. Failure cases compare the target with its value from before the call, so a
 * half-written result shows up.
 */
#include "config/Endpoints.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

struct ParseCase {
    const char* text;
    bool tcp;
    int result;
    Endpoint expected;
};

TEST(EndpointsTest, ParseEndpointAcceptsHostsPortsAndBaseUrls)
{
    // No accepted row yields this value, so a refused parse that wrote even one field fails the
    // comparison.
    const Endpoint untouched{"x", "untouched", 1};
    const ParseCase cases[] = {
        {"ptlogin2.qq.com", false, 0, {"http", "ptlogin2.qq.com", 80}},
        {"127.0.0.1:8081", false, 0, {"http", "127.0.0.1", 8081}},
        {"https://www.kestrune.net", false, 0, {"https", "www.kestrune.net", 443}},
        {"https://127.0.0.1:8443/", false, 0, {"https", "127.0.0.1", 8443}},
        {"http://g.qzone.qq.com:80", false, 0, {"http", "g.qzone.qq.com", 80}},
        {"127.0.0.1", true, 0, {"", "127.0.0.1", 443}},
        {"127.0.0.1:9443", true, 0, {"", "127.0.0.1", 9443}},
        // Refused: the endpoint keeps what it had.
        {"", false, -1, untouched},
        {"http://", false, -1, untouched},
        {"ftp://host", false, -1, untouched},
        {"http://https://host", false, -1, untouched},
        {"host:0", false, -1, untouched},
        {"host:65536", false, -1, untouched},
        {"host:80x", false, -1, untouched},
        {"host:", false, -1, untouched},
        {"host/path", false, -1, untouched},
        {"user@host", false, -1, untouched},
        {"evil host", false, -1, untouched},
        {"http://host", true, -1, untouched},
    };
    for (const ParseCase& c : cases) {
        Endpoint out = untouched;
        EXPECT_EQ(ParseEndpoint(c.text, c.tcp, out), c.result) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(EndpointsTest, HostPortAndBaseUrlOmitOnlyTheUsualPort)
{
    EXPECT_EQ(Endpoint::Web("a.qq.com").BaseUrl(), "http://a.qq.com");
    EXPECT_EQ((Endpoint{"http", "127.0.0.1", 8081}).BaseUrl(), "http://127.0.0.1:8081");
    // The usual port depends on the scheme: 80 is dropped after http but has to be written after
    // https.
    EXPECT_EQ((Endpoint{"https", "h", 80}).BaseUrl(), "https://h:80");
    // A TCP endpoint has no scheme, and its usual port is 443, so here 80 is the one that must be
    // written.
    EXPECT_EQ(Endpoint::Tcp("proxy", 443).HostPort(), "proxy");
    EXPECT_EQ(Endpoint::Tcp("proxy", 80).HostPort(), "proxy:80");
}

// Returns the code of ReadEndpoints. The root has to be named endpoints: for another name
// FirstChildElement gives null, which ReadEndpoints accepts as "nothing configured" and answers
// with 0.
int ReadFrom(const char* xml, Endpoints& out, std::string& error)
{
    TiXmlDocument doc;
    doc.Parse(xml);
    EXPECT_FALSE(doc.Error()) << xml;
    return ReadEndpoints(doc.FirstChildElement("endpoints"), out, error);
}

TEST(EndpointsTest, ReadsTheGivenValuesAndKeepsDefaultsForTheRest)
{
    Endpoints out;
    std::string error;
    ASSERT_EQ(ReadFrom("<endpoints world=\"embedded\"><login>127.0.0.1:8081</login>"
                       "<game_proxy>127.0.0.1:9443</game_proxy>"
                       "<maker_web>https://127.0.0.1:8443</maker_web></endpoints>",
                       out, error),
              0)
        << error;
    Endpoints expected;
    expected.embedded_world = true;
    expected.login = {"http", "127.0.0.1", 8081};
    expected.game_proxy = {"", "127.0.0.1", 9443};
    expected.maker_web = {"https", "127.0.0.1", 8443};
    EXPECT_EQ(out, expected);

    // out still holds the values read above, so this also shows that a null element puts the
    // defaults back instead of leaving out alone.
    ASSERT_EQ(ReadEndpoints(nullptr, out, error), 0);
    EXPECT_EQ(out, Endpoints{});
}

TEST(EndpointsTest, RefusesBadValuesWithoutChangingAnything)
{
    const char* bad[] = {
        "<endpoints world=\"embeded\" />",
        "<endpoints><check>host:99999</check></endpoints>",
        "<endpoints><qzone_g /></endpoints>",
        "<endpoints><update_key>RWRSME5l5e04tFu6</update_key></endpoints>",
        "<endpoints><update_key>not base64</update_key></endpoints>",
    };
    for (const char* xml : bad) {
        Endpoints out;
        // Differs from the default, so a failed read that reset out to the defaults would be
        // noticed as well.
        out.embedded_world = true;
        const Endpoints before = out;
        std::string error;
        EXPECT_EQ(ReadFrom(xml, out, error), -1) << xml;
        EXPECT_FALSE(error.empty()) << xml;
        EXPECT_EQ(out, before) << xml;
    }
}

TEST(EndpointsTest, ShippedConfigSelectsTheEmbeddedWorld)
{
    TiXmlDocument doc(VENDRA_SOURCE_DIR "/data/config.xml");
    ASSERT_TRUE(doc.LoadFile());
    Endpoints out;
    std::string error;
    ASSERT_EQ(ReadEndpoints(doc.RootElement()->FirstChildElement("endpoints"), out, error), 0) << error;
    EXPECT_TRUE(out.embedded_world);
    // Takes away the one expected difference, so the comparison below covers the remaining fields
    // at once.
    out.embedded_world = false;
    EXPECT_EQ(out, Endpoints{}) << "the shipped hosts are the built-in ones";
}

} // namespace
