#pragma once
// A small world on a loopback port with a manual clock: two kinds of goods
// (fruit on one-cell shelves, kind 2 on two-cell shelves), one tycoon, and
// three accounts: A (two stores), B (one store) and a neighbour without a
// session.

#include "WorldClient.h"

#include "base/Clock.h"
#include "world/GameServer.h"

#include <gtest/gtest.h>

#include <memory>

world::WorldCatalog FixtureCatalog();

class WorldFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kA = 20001;
    static constexpr uint32_t kB = 20002;
    static constexpr uint32_t kNeighbour = 20003;

    void SetUp() override;
    void TearDown() override;

    // A connected client of the account whose initial information has been read.
    std::unique_ptr<WorldClient> Login(uint32_t uin);
    world::WorldAccount Account(uint32_t uin) { return *game->Account(uin); }
    // The shown store's shelf of a goods kind.
    world::WorldItem ShelfOf(uint32_t uin, int kind);
    // Puts a waiting group with these guests into the shown store.
    void SetGroup(uint32_t uin, int groupId, std::vector<world::GuestWish> guests);

    const world::WorldCatalog catalog = FixtureCatalog();
    ManualClock clock;
    world::Figures figures;
    world::FaultSwitches faults;
    std::unique_ptr<world::WorldGame> game;
    std::unique_ptr<world::GameServer> server;
};

// One purchase as a client reports it.
ActionSet Purchase(int guest, world::Point at, const world::WorldItem& shelf, int num, int time = 0);
