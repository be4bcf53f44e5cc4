/*
 * Loads goods, promotions and special guests into CDataConfig, first from small fixture files and
 * then from the data folder that ships. The fixture tests each build their own CDataConfig and pin
 * down the parsing rules: how attribute text becomes a number or a flag, and what a failed load
 * returns, reports through LastError and leaves in the tables. The ShippedData tests share one
 * static instance, loaded once before they run, and do nothing but read it. Lookups come in two
 * forms: the Find functions return null for a missing id, while Goods and SpecialGuest return a
 * reference to an empty record.
 */
#include "model/CDataConfig.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// kFixtures ends in a slash so that a file name can be appended directly; kShippedData is a folder
// name handed to LoadAll as it is. Both roots are macros the build has to define.
const std::string kFixtures = std::string(VENDRA_TEST_DIR) + "/fixtures/";
const std::string kShippedData = std::string(VENDRA_SOURCE_DIR) + "/data/xml";

TEST(DataConfigLoad, EdgeFixtureReadsAttributesAsTheFilesWriteThem)
{
    CDataConfig data;
    // The folder has no SpecialGuest.xml: the last load fails after the
    // goods and their upgrade costs were loaded.
    EXPECT_EQ(data.LoadAll(kFixtures + "edge"), -1);
    // The path in the message is the folder and file name joined with a slash, followed by the
    // system's own text for a missing file.
    EXPECT_EQ(data.LastError(), kFixtures + "edge/SpecialGuest.xml: No such file or directory");

    // The element before the first item is no record; the one after it is,
    // whatever its name; the later of two equal ids wins.
    ASSERT_EQ(data.GoodsTable().size(), 3u);
    EXPECT_EQ(data.FindGoods(1), nullptr);

    const GoodsRecord& apple = data.Goods(101);
    EXPECT_EQ(apple.name, "苹果");
    EXPECT_EQ(apple.unitname, "斤");
    EXPECT_EQ(apple.price, 7);
    EXPECT_EQ(apple.unlock_lvl, 3);
    EXPECT_EQ(apple.isNew, 1);
    EXPECT_EQ(apple.display, 0) << "only upper-case TRUE is a set flag";
    EXPECT_EQ(apple.cost_money, 0) << "no promotion row";
    EXPECT_EQ(apple.cost_time, 0);

    const GoodsRecord& shelf = data.Goods(102);
    EXPECT_EQ(shelf.price, 0) << "absent attribute";
    EXPECT_EQ(shelf.maxCount, 80) << "leading digits";
    // Text that is no number reads as 0, just like an absent attribute. For levelupid that is also
    // the value the shelf chain test takes as the end of a chain.
    EXPECT_EQ(shelf.levelupid, 0) << "not a number";
    EXPECT_EQ(shelf.hurt_per, -2);
    EXPECT_EQ(shelf.unitname, "");
    // The two costs come from the promotion row with the same id and end up in the goods record,
    // so they are checked here like attributes of the item.
    EXPECT_EQ(shelf.cost_money, 1500);
    EXPECT_EQ(shelf.cost_time, 600);

    const GoodsRecord& trailing = data.Goods(103);
    EXPECT_EQ(trailing.name, "跟在记录后面的元素");
    EXPECT_EQ(trailing.discount, 0) << "TRUE with a trailing blank is not TRUE";
    EXPECT_EQ(trailing.sellspeed, INT32_MAX) << "out of range saturates";

    EXPECT_EQ(data.FindGoods(555), nullptr) << "a promotion creates no goods record";
}

TEST(DataConfigLoad, BrokenOrMissingFileFailsAndKeepsWhatWasLoaded)
{
    CDataConfig data;
    // These three records are what the failing loads below must leave untouched.
    ASSERT_EQ(data.LoadItems(kFixtures + "edge/items.xml"), 0);
    EXPECT_EQ(data.LastError(), "");

    // Each failure names the file and the reason, once.
    const struct {
        // The reason is compared as a beginning, because for broken.xml the line number and the
        // parser's text follow it.
        std::string file;
        std::string reason;
    } failures[] = {
        {"broken.xml", ": line "},
        {"no-such-file.xml", ": No such file or directory"},
        {"edge", ": Is a directory"},
    };
    for (const auto& [file, reason] : failures) {
        SCOPED_TRACE(file);
        // All three loaders get the same bad path, so each has to fail by itself, whichever kind
        // of record it reads.
        EXPECT_EQ(data.LoadItems(kFixtures + file), -1);
        EXPECT_EQ(data.LoadPromotions(kFixtures + file), -1);
        EXPECT_EQ(data.LoadSpecialGuests(kFixtures + file), -1);
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. A path put in twice would fail it, since the reason must follow the
        // path directly.
        EXPECT_EQ(data.LastError().rfind(kFixtures + file + reason, 0), 0u) << data.LastError();
        EXPECT_EQ(data.GoodsTable().size(), 3u);
        EXPECT_EQ(data.Goods(101).name, "苹果");
    }
}

TEST(DataConfigLoad, FileWithoutExpectedRootLoadsEmptyWithoutError)
{
    CDataConfig data;
    // A result of 0 means that the file could be read, not that it held records. A caller that
    // needs data has to look at the table as well.
    EXPECT_EQ(data.LoadItems(kFixtures + "noroot.xml"), 0);
    EXPECT_EQ(data.LoadSpecialGuests(kFixtures + "noroot.xml"), 0);
    EXPECT_EQ(data.LastError(), "");
    EXPECT_TRUE(data.GoodsTable().empty());
    EXPECT_TRUE(data.SpecialGuestTable().empty());
}

TEST(DataConfigLoad, FileEndingInsideAUtf8SequenceIsNotReadPastItsEnd)
{
    // Cut after the first byte of a 2-, 3- and 4-byte sequence and one byte
    // short of the end, inside an attribute and after the document; the
    // address sanitizer leg sees any read past the file's bytes.
    const TempDir folder;
    // The first text stops inside an attribute value, so whatever is appended leaves the document
    // unfinished and the load fails. The second is complete, so a cut sequence after it does no
    // harm and the load returns 0.
    const std::string open = "<data><item id=\"7\" name=\"";
    const std::string whole = "<data><item id=\"7\"/></data>";
    const struct {
        std::string bytes;
        int result;
    } cases[] = {
        {open + "\xc3", -1},
        {open + "\xe8\x8b", -1},
        {open + "\xf0", -1},
        {open + "\xf0\x9f\x8d", -1},
        {open + "\x01<?\xe6x", -1},
        {whole + "\xf0\x9f", 0},
        {whole + "\xe8", 0},
    };
    for (const auto& [bytes, result] : cases) {
        SCOPED_TRACE(bytes);
        WriteFile(folder.File("items.xml"), bytes);
        // A new object for each case: record 7 can then come only from the bytes just written, not
        // from an earlier round.
        CDataConfig data;
        EXPECT_EQ(data.LoadItems(folder.File("items.xml")), result) << data.LastError();
        // The record exists exactly when the load succeeded. In the failing cases id 7 was already
        // read when the text broke off, and the half-read item must not reach the table.
        EXPECT_EQ(data.FindGoods(7) != nullptr, result == 0);
    }
}

TEST(DataConfigLoad, LookupsOfMissingIdsGiveEmptyRecordsAndNeverInsert)
{
    CDataConfig data;
    ASSERT_EQ(data.LoadItems(kFixtures + "edge/items.xml"), 0);
    const GoodsRecord& missing = data.Goods(424242);
    EXPECT_EQ(missing.name, "");
    EXPECT_EQ(missing.price, 0);
    EXPECT_EQ(missing.cost_time, 0);
    EXPECT_EQ(data.SpecialGuest(10000002).nm, "");
    EXPECT_EQ(data.FindSpecialGuest(10000002), nullptr);
    // Still three records after the failed lookups. An access in the style of std::map's
    // operator[] would have added an empty one for 424242.
    EXPECT_EQ(data.GoodsTable().size(), 3u);
    EXPECT_TRUE(data.SpecialGuestTable().empty());
}

// The data we ship must be rich and consistent enough to play with.
class ShippedData : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the files are parsed a single time. The tests depend on no
    // order among themselves because none of them changes the tables.
    static void SetUpTestSuite() { ASSERT_EQ(data.LoadAll(kShippedData), 0) << data.LastError(); }
    static CDataConfig data;
};
CDataConfig ShippedData::data;

TEST_F(ShippedData, EveryKindHasGoodsSpreadOverTheLevels)
{
    // Holds pointers into the goods table, which stay good because nothing is loaded while the
    // test runs.
    std::map<int, std::vector<const GoodsRecord*>> byKind;
    for (const auto& [id, record] : data.GoodsTable()) {
        if (record.type == CDataConfig::kGoodsType)
            byKind[record.goodstype].push_back(&record);
    }
    // Seven distinct kinds, together with the range check 0 to 6 below, mean that no kind is
    // missing.
    ASSERT_EQ(byKind.size(), 7u);
    // The starting values lie outside the allowed levels, so the first record replaces both.
    int lowest = INT_MAX, highest = 0;
    for (const auto& [kind, goods] : byKind) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(kind >= 0 && kind <= 6);
        EXPECT_GE(goods.size(), 5u);
        for (const GoodsRecord* record : goods) {
            EXPECT_FALSE(record->name.empty());
            EXPECT_FALSE(record->unitname.empty());
            EXPECT_GT(record->price, 0);
            EXPECT_TRUE(record->unlock_lvl >= 1 && record->unlock_lvl <= 60) << record->id;
            lowest = std::min(lowest, record->unlock_lvl);
            highest = std::max(highest, record->unlock_lvl);
        }
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 60);
}

TEST_F(ShippedData, ShelfChainsClimbToLevelTenWithAPromotionPerStep)
{
    std::set<int> kindsWithLevelOne;
    int shelves = 0;
    for (const auto& [id, start] : data.GoodsTable()) {
        if (start.type != CDataConfig::kShelfType)
            continue;
        ++shelves;
        SCOPED_TRACE(id);
        // The last two digits of a shelf id are its level: 10001 is level 1 and 10010 level 10.
        if (id % 100 == 1)
            kindsWithLevelOne.insert(start.goodstype);
        // Follow the chain; every step raises the level by one and makes the
        // shelf hold, take and keep customers more, at a rising cost.
        const GoodsRecord* level = &start;
        // A right chain takes at most nine steps, from level 1 to level 10. The bound ends the
        // walk if levelupid leads round in a circle.
        int steps = 0;
        while (level->levelupid != 0 && steps++ < 10) {
            const GoodsRecord* next = data.FindGoods(level->levelupid);
            // Fatal, because next is dereferenced right below.
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->type, CDataConfig::kShelfType);
            EXPECT_EQ(next->goodstype, level->goodstype);
            EXPECT_EQ(next->id % 100, level->id % 100 + 1);
            EXPECT_GT(next->maxCount, level->maxCount);
            EXPECT_GT(next->hurt_per, level->hurt_per);
            EXPECT_GT(next->sellspeed, level->sellspeed);
            // The price of an upgrade is stored with the level it starts from, not with the one it
            // leads to.
            EXPECT_GT(level->cost_money, 0) << "upgradable level without promotion";
            EXPECT_GT(level->cost_time, 0);
            // The last level has no further upgrade and so no cost to compare: the step from 8 to
            // 9 is checked here, the one from 9 to 10 is not.
            if (next->levelupid != 0) {
                EXPECT_GT(next->cost_money, level->cost_money);
                EXPECT_GT(next->cost_time, level->cost_time);
            }
            level = next;
        }
        EXPECT_EQ(level->id % 100, 10) << "chain ends below level 10 or loops";
        bool oneCell = start.goodstype == 0 || start.goodstype == 1 || start.goodstype == 6;
        EXPECT_EQ(start.space, oneCell ? 1 : 2);
    }
    // Seven kinds with ten levels each. The walk starts from each of the 70, so a shelf of level 4
    // has to reach level 10 too.
    EXPECT_EQ(shelves, 70);
    EXPECT_EQ(kindsWithLevelOne, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ShippedData, StoresHoldMoreThanShelves)
{
    std::set<int> otherTypes;
    for (const auto& [id, record] : data.GoodsTable()) {
        if (record.type != CDataConfig::kShelfType && record.type != CDataConfig::kGoodsType)
            otherTypes.insert(record.type);
    }
    EXPECT_GE(otherTypes.size(), 3u);
    // Power-up fittings that decide how customers reach a shelf.
    EXPECT_NE(data.FindGoods(9101), nullptr);
    EXPECT_NE(data.FindGoods(9102), nullptr);
}

TEST_F(ShippedData, EveryTycoonHasARecord)
{
    // The ids have gaps, so they are listed in three parts of 15, 7 and 6, which makes 28 guests.
    std::vector<int> tycoons;
    for (int id = 10000002; id <= 10000016; ++id)
        tycoons.push_back(id);
    for (int id : {10000021, 10000022, 10000023, 10000025, 10000026, 10000027, 10000028})
        tycoons.push_back(id);
    for (int id = 10000030; id <= 10000035; ++id)
        tycoons.push_back(id);
    std::set<int> stars, families;
    for (int id : tycoons) {
        SCOPED_TRACE(id);
        const SpecialGuestRecord* guest = data.FindSpecialGuest(id);
        ASSERT_NE(guest, nullptr);
        EXPECT_EQ(guest->index, id);
        EXPECT_EQ(guest->aid, id);
        EXPECT_FALSE(guest->nm.empty());
        EXPECT_TRUE(guest->slv >= 1 && guest->slv <= 5);
        EXPECT_GT(guest->weight, 0);
        EXPECT_GT(guest->money, 0);
        EXPECT_GT(guest->exp, 0);
        stars.insert(guest->slv);
        families.insert(guest->stl);
    }
    // Five different values within the range 1 to 5 mean that each star level occurs.
    EXPECT_EQ(stars.size(), 5u);
    EXPECT_EQ(families.size(), 5u);
}

// Engine threads of many accounts read the tables at once.
TEST_F(ShippedData, ManyThreadsReadAtOnce)
{
    const size_t sizeBefore = data.GoodsTable().size();
    std::vector<std::thread> readers;
    // One slot per thread, all made before the first thread starts. The vector does not grow and
    // each thread writes its own element, so no lock is needed.
    std::vector<long> sums(8, 0);
    for (size_t t = 0; t < sums.size(); ++t) {
        readers.emplace_back([t, &sums] {
            for (int round = 0; round < 200; ++round) {
                // Walks 204 ids without asking whether they exist. A miss has to be as harmless as
                // a hit, since an insertion would change the table under the other readers.
                for (int id = 10001; id <= 10610; id += 3)
                    sums[t] += data.Goods(id).maxCount + data.Goods(id).cost_time;
                sums[t] += data.SpecialGuest(10000002 + round % 40).slv;
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    // The threads did identical work, so their sums must agree. They are read after the joins,
    // when nobody writes them any more.
    for (long sum : sums)
        EXPECT_EQ(sum, sums[0]);
    EXPECT_EQ(data.GoodsTable().size(), sizeBefore);
}

} // namespace
