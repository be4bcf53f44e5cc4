/*
 * Checks the texts shown for store, shelf, goods and reward numbers, and the filter for text that
 * comes from the server. Store, shelf and kind names depend on the index alone, while RewardName
 * also consults the CDataConfig it is given. DisplayText passes well-formed text through and puts
 * question marks in place of broken bytes and control characters.
 */
#include "model/CDataConfig.h"
#include "model/DisplayNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace DisplayNames;

struct IndexCase {
    int32_t index;
    const char* store;
    const char* shelf;
    const char* kind;
};

TEST(DisplayNames, FixedTablesAndTheirUnknownNames)
{
    // The store names end one index earlier than the shelf and kind names, hence the mixed row for
    // 6. Negative and extreme numbers must give the unknown name and not reach into a table.
    const IndexCase cases[] = {
        {0, "水果妹便利店", "水果货架", "水果"},
        {2, "生活物语超市", "日用品货架", "日用品"},
        {5, "豪爵超级商厦", "奢侈品货架", "奢侈品"},
        {6, "未知", "蔬菜货架", "蔬菜"},
        {7, "未知", "未知货架", "未知"},
        {-1, "未知", "未知货架", "未知"},
        {INT32_MIN, "未知", "未知货架", "未知"},
        {INT32_MAX, "未知", "未知货架", "未知"},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(StoreName(c.index), c.store);
        EXPECT_EQ(ShelfTypeName(c.index), c.shelf);
        EXPECT_EQ(GoodsKindName(c.index), c.kind);
    }
}

TEST(DisplayNames, RewardsPreferTheFixedNamesThenTheGoodsTable)
{
    CDataConfig empty;
    CDataConfig data;
    ASSERT_EQ(data.LoadItems(std::string(VENDRA_TEST_DIR) + "/fixtures/rewards.xml"), 0);

    struct Case {
        int32_t id;
        const char* withGoods;
        const char* withoutGoods;
    };
    // The columns differ only for 21000002: it has no fixed name, so its text comes from the goods
    // table and is unknown without one. 21000013 is found in neither place.
    const Case cases[] = {
        {21000000, "金币", "金币"},
        {21000001, "顾客", "顾客"},
        {21000002, "礼品券", "未知"},
        {21000003, "经验", "经验"},
        {21000004, "口碑", "口碑"},
        {21000010, "植树积分", "植树积分"},
        {21000011, "大亨友好度", "大亨友好度"},
        {21000012, "代金券", "代金券"},
        {99999999, "扩地次数加1", "扩地次数加1"},
        {21000013, "未知", "未知"},
        {-5, "未知", "未知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RewardName(data, c.id), c.withGoods);
        EXPECT_EQ(RewardName(empty, c.id), c.withoutGoods);
    }
    EXPECT_EQ(data.GoodsTable().size(), 3u);
    EXPECT_TRUE(empty.GoodsTable().empty());
}

} // namespace

namespace {

TEST(DisplayNames, ServerTextKeepsWellFormedUtf8AndMarksTheRestAndControls)
{
    // Broken bytes are marked one by one, so a character cut after two bytes gives two marks. A
    // control character gets a single mark even if it takes two bytes, as C2 9B does. That literal
    // is split because the hex escape would otherwise swallow the digits 31.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"店长小王 abc", "店长小王 abc"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xE5\xBA", "a??"},          // cut in the middle of a character
        {"\xC0\xAF", "??"},            // overlong form
        {"\xED\xA0\x80", "???"},       // surrogate
        {"\xFF\xFE", "??"},
        {"\xE5\xBA\x97\x80", "店?"},   // stray continuation byte
        {"阿一\r\n[12:00:00] 伪造", "阿一??[12:00:00] 伪造"}, // a forged log line
        {"\x1b[2J名字\x07", "?[2J名字?"},                      // a terminal escape, a bell
        {"a\xC2\x9B" "31m\x7F", "a?31m?"},                   // C1 escape, delete
        {"\xC2\xA0\t", "\xC2\xA0?"},                         // no-break space stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayNames::DisplayText(c.in), c.out) << c.in;
}

} // namespace
