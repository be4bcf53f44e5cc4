// Who the control API lets in: the token compared whole, the ban after five
// wrong tokens and its end, the request budget and its refill.

#include "service/ApiGuard.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
using V = ApiGuard::Verdict;

// The guard reads its time through the lambda, so a test moves time by changing now. The member
// now is declared before guard and therefore has its value before the guard is built.
struct GuardFixture : ::testing::Test {
    int64_t now = 1000;
    ApiGuard guard{kToken, [this] { return now; }};
    const std::string right = std::string("Bearer ") + kToken;
};

TEST_F(GuardFixture, OnlyTheWholeTokenPasses)
{
    // Same length as the right header and different only in the last character, 'f' to 'e', so a
    // comparison that stops early would let it pass.
    std::string oneByteOff = right;
    oneByteOff.back() = 'e';
    const std::pair<std::string, V> cases[] = {
        {right, V::Pass},
        {"", V::NoToken},
        {kToken, V::WrongToken},                   // no scheme
        {"bearer " + std::string(kToken), V::WrongToken},
        {right + "0", V::WrongToken},              // longer
        {right.substr(0, right.size() - 1), V::WrongToken},
        {oneByteOff, V::WrongToken},
    };
    for (const auto& [header, verdict] : cases)
        EXPECT_EQ(guard.Judge("10.0.0." + std::to_string(&header - &cases[0].first), true, header), verdict)
            << header;
    EXPECT_EQ(guard.Judge("10.0.0.9", false, ""), V::Pass) << "the dashboard's files need no token";
}

TEST_F(GuardFixture, FiveWrongTokensBanAnAddressForFifteenMinutes)
{
    // Four wrong tokens stay below the limit, and the right one after them clears the count.
    // Otherwise the first wrong token of the next loop would already be the fifth.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(guard.Judge("a", true, "Bearer x"), V::WrongToken);
    EXPECT_EQ(guard.Judge("a", true, right), V::Pass) << "four are forgiven by a right one";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(guard.Judge("a", true, "Bearer x"), V::WrongToken);
    // The fifth wrong token is itself still answered WrongToken; the ban shows from the next
    // request on, even with the right token or where none is needed.
    EXPECT_EQ(guard.Judge("a", true, right), V::Banned);
    EXPECT_EQ(guard.Judge("a", false, ""), V::Banned);
    EXPECT_EQ(guard.Judge("b", true, right), V::Pass) << "another address is not banned";
    // Time stood still until here, so this is the ban's last millisecond. It ends at exactly
    // kBanMs.
    now += ApiGuard::kBanMs - 1;
    EXPECT_EQ(guard.Judge("a", true, right), V::Banned);
    now += 1;
    EXPECT_EQ(guard.Judge("a", true, right), V::Pass);
}

TEST_F(GuardFixture, ABurstIsServedThenTheRateHolds)
{
    // The clock does not move during the loop, so nothing is refilled and the whole burst comes
    // from the initial budget.
    for (int i = 0; i < static_cast<int>(ApiGuard::kBurst); ++i)
        ASSERT_EQ(guard.Judge("a", true, right), V::Pass) << i;
    EXPECT_EQ(guard.Judge("a", true, right), V::TooMany);
    EXPECT_EQ(guard.Judge("b", true, right), V::Pass);
    // One second gives back kPerSecond requests and no more. Address "b" was served meanwhile
    // because budgets are kept per address.
    now += 1000;
    for (int i = 0; i < static_cast<int>(ApiGuard::kPerSecond); ++i)
        ASSERT_EQ(guard.Judge("a", true, right), V::Pass) << i;
    EXPECT_EQ(guard.Judge("a", true, right), V::TooMany);
}

} // namespace
