/*
 * Feeds small XML elements to ReadConnectionLimits and compares the result with a
 * default-constructed ConnectionLimits. One table drives the test: a row holds the text, the
 * expected return code and three expected fields, and a fresh limits object per row keeps one row
 * from influencing the next.
 */
#include "config/ConnectionLimits.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

struct LimitsCase {
    const char* xml;
    int result;
    bool governed;
    double keysRate;
    int connectInFlight;
};

TEST(ConnectionLimitsTest, ReadsTheGivenLimitsAndRefusesBadOnesWithoutChangingAnything)
{
    const ConnectionLimits defaults;
    // Refused rows expect the defaults again. In the last one keys_rate="5" stands beside the bad
    // on="yes" and still must not reach the limits, so an element is applied whole or not at all.
    const LimitsCase cases[] = {
        {"<governor/>", 0, true, defaults.key_fetch.rate, defaults.game_connect.in_flight},
        {R"(<governor on="0" keys_rate="12.5" connect_in_flight="3"/>)", 0, false, 12.5, 3},
        {R"(<governor keys_rate="0"/>)", -1, true, defaults.key_fetch.rate, defaults.game_connect.in_flight},
        {R"(<governor keys_rate="fast"/>)", -1, true, defaults.key_fetch.rate, defaults.game_connect.in_flight},
        {R"(<governor connect_in_flight="-1"/>)", -1, true, defaults.key_fetch.rate, defaults.game_connect.in_flight},
        {R"(<governor connect_in_flight="4x"/>)", -1, true, defaults.key_fetch.rate, defaults.game_connect.in_flight},
        {R"(<governor on="yes" keys_rate="5"/>)", -1, true, defaults.key_fetch.rate, defaults.game_connect.in_flight},
    };
    for (const LimitsCase& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument document;
        document.Parse(c.xml);
        ConnectionLimits limits;
        std::string error;
        EXPECT_EQ(ReadConnectionLimits(document.RootElement(), limits, error), c.result);
        EXPECT_EQ(error.empty(), c.result == 0) << error;
        EXPECT_EQ(limits.governed, c.governed);
        EXPECT_EQ(limits.key_fetch.rate, c.keysRate);
        EXPECT_EQ(limits.game_connect.in_flight, c.connectInFlight);
        // No row names web_login, so its rate must keep the default even when other limits are
        // accepted.
        EXPECT_EQ(limits.web_login.rate, defaults.web_login.rate);
    }
}

} // namespace
