// The game data tables as arbitrary files: the first byte picks the table,
// the rest is the file. Loading must refuse or accept it cleanly, and a
// table that loaded must answer its lookups.

#include "model/CDataConfig.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The files go to a folder of their own, removed when the fuzzer ends.
    static const TempDir folder;
    static const std::string path = folder.File("table.xml");
    static const std::string shelves = [] {
        const std::string file = folder.File("items.xml");
        WriteFile(file, "<data><item id=\"101\" type=\"4\" levelupid=\"102\"/>"
                        "<item id=\"102\" type=\"4\" levelupid=\"103\"/><item id=\"103\" type=\"4\"/></data>");
        return file;
    }();
    WriteFile(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    CDataConfig tables;
    switch (data[0] % 3) {
    case 0:
        tables.LoadItems(path);
        break;
    case 1:
        // Promotions complete goods: a few shelves for them to complete.
        tables.LoadItems(shelves);
        tables.LoadPromotions(path);
        break;
    default:
        tables.LoadSpecialGuests(path);
        break;
    }
    for (const auto& [id, goods] : tables.GoodsTable())
        tables.Goods(goods.levelupid);
    for (const auto& [index, guest] : tables.SpecialGuestTable())
        tables.SpecialGuest(guest.aid);
    return 0;
}
