/*
 * Loads goods, promotion costs and special guests from XML files into two maps and answers lookups
 * by key. The loaders share LoadRecords, which reads and parses a file and hands its elements to a
 * callback that fills or amends a table. Goods must be loaded before promotions, because a
 * promotion only amends a record that is already there. Lookups return pointers or references into
 * the maps, or a shared empty record when a key is missing.
 */
#include "model/CDataConfig.h"

#include "base/FileBytes.h"
#include "base/LeadingNumber.h"
#include "base/XmlBytes.h"

#include <tinyxml.h>

namespace {

int32_t ReadInt(const TiXmlElement& element, const char* name)
{
    return LeadingInt32(element.Attribute(name));
}

// The files write flags as "TRUE"; anything else, "true" included, is 0.
int32_t ReadFlag(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    // The null test comes first because a std::string must not be built from a null pointer.
    return text != nullptr && std::string(text) == "TRUE" ? 1 : 0;
}

std::string ReadText(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

// Parses the file and calls visit for the first element named firstName
// under the root rootName and for every element after it on that level.
// A file without that root or first element is valid and empty.
int CDataConfig::LoadRecords(const std::string& path, const char* rootName, const char* firstName,
    const std::function<void(const TiXmlElement&)>& visit)
{
    std::string text;
    std::string reason;
    if (ReadFileBytes(path, text, reason) != 0) {
        lastError_ = path + ": " + reason;
        return -1;
    }
    // The document owns the elements and goes away when this function returns, so visit has to
    // copy what it keeps. No visit happens before the whole file has parsed, so a file that fails
    // leaves the tables as they were.
    TiXmlDocument document;
    if (ParseXmlBytes(text, document, TIXML_ENCODING_UTF8, reason) != 0) {
        lastError_ = path + ": " + reason;
        return -1;
    }
    const TiXmlElement* root = document.FirstChildElement(rootName);
    const TiXmlElement* record = root != nullptr ? root->FirstChildElement(firstName) : nullptr;
    // Called without a name, this steps to siblings of any name, so firstName only decides where
    // the records begin.
    for (; record != nullptr; record = record->NextSiblingElement())
        visit(*record);
    // Clears the message of an earlier failure, so LastError is empty after a load that succeeded.
    lastError_.clear();
    return 0;
}

namespace {

// Leaves cost_money and cost_time at 0; LoadPromotions fills them in later.
GoodsRecord ReadGoods(const TiXmlElement& e)
{
    GoodsRecord r;
    r.id = ReadInt(e, "id");
    r.type = ReadInt(e, "type");
    r.name = ReadText(e, "name");
    r.space = ReadInt(e, "space");
    r.shelf = ReadInt(e, "shelf");
    r.price = ReadInt(e, "price");
    r.sellprice = ReadInt(e, "sellprice");
    r.isNew = ReadFlag(e, "isNew");
    r.discount = ReadFlag(e, "discount");
    r.fram = ReadFlag(e, "fram");
    r.goodstype = ReadInt(e, "goodstype");
    r.unitname = ReadText(e, "unitname");
    r.display = ReadFlag(e, "display");
    r.unlock_lvl = ReadInt(e, "unlock_lvl");
    r.unlock_type_lvl = ReadInt(e, "unlock_type_lvl");
    r.unlock_money = ReadInt(e, "unlock_money");
    r.affect_type = ReadInt(e, "affect_type");
    r.hurt_per = ReadInt(e, "hurt_per");
    r.isPlant = ReadInt(e, "isPlant");
    r.maxCount = ReadInt(e, "maxCount");
    r.levelupid = ReadInt(e, "levelupid");
    r.sellspeed = ReadInt(e, "sellspeed");
    return r;
}

SpecialGuestRecord ReadSpecialGuest(const TiXmlElement& e)
{
    SpecialGuestRecord r;
    r.index = ReadInt(e, "index");
    r.nm = ReadText(e, "nm");
    r.stl = ReadInt(e, "stl");
    r.dec = ReadText(e, "dec");
    r.aid = ReadInt(e, "aid");
    r.slv = ReadInt(e, "slv");
    r.weight = ReadInt(e, "weight");
    r.money = ReadInt(e, "money");
    r.exp = ReadInt(e, "exp");
    r.pup = ReadInt(e, "pup");
    return r;
}

template <typename Map>
const typename Map::mapped_type* FindIn(const Map& map, int32_t key)
{
    // Uses find because operator[] would insert a missing key. The pointer refers to the map's own
    // node, which stays in place when other records are added.
    auto it = map.find(key);
    return it != map.end() ? &it->second : nullptr;
}

} // namespace

int CDataConfig::LoadItems(const std::string& path)
{
    return LoadRecords(path, "data", "item", [this](const TiXmlElement& e) {
        GoodsRecord record = ReadGoods(e);
        // A repeated id replaces the whole record, costs included, so loading the items again
        // calls for loading the promotions again. The id is read before the assignment moves the
        // record's contents.
        goods_[record.id] = std::move(record);
    });
}

int CDataConfig::LoadPromotions(const std::string& path)
{
    return LoadRecords(path, "promotions", "promotion", [this](const TiXmlElement& e) {
        auto it = goods_.find(ReadInt(e, "id"));
        // Promotions for unknown ids are skipped rather than creating goods that hold nothing but
        // costs. Run before LoadItems, this would match nothing and still return 0.
        if (it == goods_.end())
            return;
        it->second.cost_money = ReadInt(e, "cost_money");
        it->second.cost_time = ReadInt(e, "cost_time");
    });
}

int CDataConfig::LoadSpecialGuests(const std::string& path)
{
    return LoadRecords(path, "data", "item", [this](const TiXmlElement& e) {
        SpecialGuestRecord record = ReadSpecialGuest(e);
        // As with goods, the last record with a given index wins.
        guests_[record.index] = std::move(record);
    });
}

int CDataConfig::LoadAll(const std::string& folder)
{
    // "xml" and "xml/" both lead to "xml/items.xml". An empty folder stays empty, which makes the
    // paths relative to the working directory.
    std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // Promotions complete goods records, so the order matters.
    if (LoadItems(base + "items.xml") != 0 || LoadPromotions(base + "promotion.xml") != 0)
        return -1;
    // A failure here returns -1 but leaves the goods and promotions already loaded in place.
    return LoadSpecialGuests(base + "SpecialGuest.xml");
}

const GoodsRecord* CDataConfig::FindGoods(int32_t id) const
{
    return FindIn(goods_, id);
}

const GoodsRecord& CDataConfig::Goods(int32_t id) const
{
    // One constant record shared by all misses, so the returned reference stays valid after the
    // call. A caller that must tell a miss from a real record uses FindGoods instead.
    static const GoodsRecord empty;
    const GoodsRecord* record = FindGoods(id);
    return record != nullptr ? *record : empty;
}

const SpecialGuestRecord* CDataConfig::FindSpecialGuest(int32_t index) const
{
    return FindIn(guests_, index);
}

const SpecialGuestRecord& CDataConfig::SpecialGuest(int32_t index) const
{
    // Static for the same reason as in Goods: a local record would be gone once the reference is
    // returned.
    static const SpecialGuestRecord empty;
    const SpecialGuestRecord* record = FindSpecialGuest(index);
    return record != nullptr ? *record : empty;
}
