#include "WorldFixture.h"

using namespace world;

WorldCatalog FixtureCatalog()
{
    WorldCatalog c;
    // id, type, goodstype, price, sellprice, unlockLvl, maxCount, hurtPer, sellspeed, levelupid, costMoney, costTime
    c.AddGoods({30001, kGoodsRecord, 0, 2, 3, 1, 0, 0, 0, 0, 0, 0});
    c.AddGoods({30002, kGoodsRecord, 0, 6, 7, 9, 0, 0, 0, 0, 0, 0});
    c.AddGoods({30201, kGoodsRecord, 2, 5, 6, 1, 0, 0, 0, 0, 0, 0});
    c.AddGoods({30202, kGoodsRecord, 2, 50, 60, 50, 0, 0, 0, 0, 0, 0});
    c.AddGoods({10001, kShelfRecord, 0, 500, 250, 1, 80, 2, 900, 10002, 1000, 600});
    c.AddGoods({10002, kShelfRecord, 0, 1000, 500, 1, 100, 3, 1000, 10003, 4000, 1200});
    c.AddGoods({10003, kShelfRecord, 0, 1500, 750, 1, 120, 4, 1100, 0, 0, 0});
    c.AddGoods({10201, kShelfRecord, 2, 500, 250, 1, 60, 2, 900, 10202, 1000, 600});
    c.AddGoods({10202, kShelfRecord, 2, 1000, 500, 1, 80, 3, 1000, 10203, 4000, 1200});
    c.AddGoods({10203, kShelfRecord, 2, 1500, 750, 1, 100, 4, 1100, 0, 0, 0});
    c.AddTycoon({10000004, 3, 32, 18000, 900, 60});
    return c;
}

void WorldFixture::SetUp()
{
    game = std::make_unique<WorldGame>(catalog, clock, figures);
    game->AddAccount({kA, "uid-a", "甲", 10, 50000, 2});
    game->AddAccount({kB, "uid-b", "乙", 12, 50000, 1});
    game->AddAccount({kNeighbour, "uid-n", "邻居", 30, 50000, 1});
    ASSERT_TRUE(game->RegisterSession(kA, "uid-a", "secret-a"));
    ASSERT_TRUE(game->RegisterSession(kB, "uid-b", "secret-b"));
    server = std::make_unique<GameServer>(*game, figures, faults);
    ASSERT_EQ(server->Start(0, 2), 0);
}

void WorldFixture::TearDown()
{
    server->Stop();
}

std::unique_ptr<WorldClient> WorldFixture::Login(uint32_t uin)
{
    auto client = std::make_unique<WorldClient>(server->Port());
    client->Handshake(uin == kA ? "uid-a" : "uid-b", uin == kA ? "secret-a" : "secret-b");
    EXPECT_TRUE(client->Expect<MseAuthState>());
    client->Send(MceInit());
    EXPECT_TRUE(client->Expect<MseIdleBossOnMapInfo>());
    return client;
}

WorldItem WorldFixture::ShelfOf(uint32_t uin, int kind)
{
    WorldAccount a = Account(uin);
    for (const WorldItem& item : a.Shown().items) {
        const WorldGoods* prop = catalog.Goods(item.propid);
        if (prop && prop->type == kShelfRecord && prop->goodstype == kind)
            return item;
    }
    ADD_FAILURE() << "no shelf of kind " << kind;
    return {};
}

void WorldFixture::SetGroup(uint32_t uin, int groupId, std::vector<GuestWish> guests)
{
    game->Edit(uin, [&](WorldAccount& a) {
        WorldGroup& g = a.Shown().group;
        g = {};
        g.groupId = groupId;
        g.guests = std::move(guests);
    });
}

ActionSet Purchase(int guest, Point at, const WorldItem& shelf, int num, int time)
{
    ActionSet a;
    a.set_time(time);
    a.set_id(guest);
    a.set_actiontype(1);
    a.set_posx(at.x);
    a.set_posy(at.y);
    a.set_objectid(shelf.id);
    a.set_goodstype(shelf.goodsid);
    a.set_goodsnum(num);
    return a;
}
