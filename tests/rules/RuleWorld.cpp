/*
 * Loads the fixture data the rules read; a failed load is reported but does not stop the test.
 */
#include "RuleWorld.h"

#include <gtest/gtest.h>

#include <string>

RuleWorld::RuleWorld()
{
    const std::string fixtures = std::string(VENDRA_TEST_DIR) + "/fixtures/";
    EXPECT_EQ(data.LoadItems(fixtures + "items.xml"), 0);
    EXPECT_EQ(data.LoadPromotions(fixtures + "promotion.xml"), 0);
    EXPECT_EQ(data.LoadSpecialGuests(fixtures + "SpecialGuest.xml"), 0);
    settings.uin = 123456;
}
