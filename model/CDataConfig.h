#pragma once
// The game's static tables that the server does not send: goods and shelf
// props with their upgrade costs, and the special guests (tycoons). Filled
// once on the UI thread before any engine starts, then only read, from many
// engine threads at once; that is why no lookup ever inserts.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class TiXmlElement;

// One goods or shelf prop of items.xml, completed by promotion.xml.
struct GoodsRecord {
    int32_t id = 0;
    int32_t type = 0;
    std::string name;
    int32_t space = 0;
    int32_t shelf = 0;
    int32_t price = 0;
    int32_t sellprice = 0;
    int32_t isNew = 0;
    int32_t discount = 0;
    int32_t fram = 0;
    int32_t goodstype = 0;
    std::string unitname;
    int32_t display = 0;
    int32_t unlock_lvl = 0;
    int32_t unlock_type_lvl = 0;
    int32_t unlock_money = 0;
    int32_t affect_type = 0;
    int32_t hurt_per = 0;
    int32_t isPlant = 0;
    int32_t maxCount = 0;
    int32_t levelupid = 0;
    int32_t sellspeed = 0;
    int32_t cost_money = 0;
    int32_t cost_time = 0;
};

// One tycoon of SpecialGuest.xml.
struct SpecialGuestRecord {
    int32_t index = 0;
    std::string nm;
    int32_t stl = 0;
    std::string dec;
    int32_t aid = 0;
    int32_t slv = 0;
    int32_t weight = 0;
    int32_t money = 0;
    int32_t exp = 0;
    int32_t pup = 0;
};

class CDataConfig {
public:
    // Record types of the goods table that the engine tells apart.
    static constexpr int32_t kShelfType = 4;
    static constexpr int32_t kGoodsType = 7;

    static constexpr const char* kItemsFile = "xml/items.xml";
    static constexpr const char* kPromotionFile = "xml/promotion.xml";
    static constexpr const char* kSpecialGuestFile = "xml/SpecialGuest.xml";

    CDataConfig() = default;
    virtual ~CDataConfig() = default;
    CDataConfig(const CDataConfig&) = delete;
    CDataConfig& operator=(const CDataConfig&) = delete;

    // Each returns 0, or -1 with LastError() naming the file and the reason
    // when the file cannot be read or is not well-formed XML. Promotions complete goods already
    // loaded, so they come after LoadItems.
    int LoadItems(const std::string& path = kItemsFile);
    int LoadPromotions(const std::string& path = kPromotionFile);
    int LoadSpecialGuests(const std::string& path = kSpecialGuestFile);
    // The three loads in their order from a folder holding the files;
    // stops at the first failure.
    int LoadAll(const std::string& folder);

    const std::string& LastError() const { return lastError_; }

    // Pure reads: a missing id yields nullptr or the empty record.
    const GoodsRecord* FindGoods(int32_t id) const;
    const GoodsRecord& Goods(int32_t id) const;
    const SpecialGuestRecord* FindSpecialGuest(int32_t index) const;
    const SpecialGuestRecord& SpecialGuest(int32_t index) const;

    const std::map<int32_t, GoodsRecord>& GoodsTable() const { return goods_; }
    const std::map<int32_t, SpecialGuestRecord>& SpecialGuestTable() const { return guests_; }

private:
    int LoadRecords(const std::string& path, const char* rootName, const char* firstName,
        const std::function<void(const TiXmlElement&)>& visit);

    std::string lastError_;
    std::map<int32_t, GoodsRecord> goods_;
    std::map<int32_t, SpecialGuestRecord> guests_;
};
