/*
 * Loads the XML configuration into settings, accounts and passwords, and saves them back into the
 * document it was parsed from, so that elements it does not manage survive a save. A load checks
 * everything that can make it fail before it replaces any member. Save therefore needs an earlier
 * load that found main and users. A stored password that cannot be opened is kept in its sealed
 * form and written back unchanged until a new one takes its place or its account is removed.
 */
#include "config/CGameConfig.h"

#include "base/FileBytes.h"
#include "base/XmlBytes.h"
#include "config/SettingKeys.h"
#include "config/UserFolders.h"
#include "config/XmlNumber.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The UTF-8 byte order mark: a load notes whether the file had one, and Save puts it back.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Decimal text as the file's numbers are read: leading blanks and a sign
// allowed, reading stops at the first non-digit, no number at all reads 0.
int64_t ReadDecimal(const char* text)
{
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

// A QQ number: the decimal value cut to 32 bits.
uint32_t ReadUin(const char* text)
{
    // The cut wraps: 4294967297 reads as 1 and -1 as 4294967295.
    return static_cast<uint32_t>(ReadDecimal(text));
}

// Unlike ReadUin this stops at the limits: 3000000000 reads as 2147483647.
int32_t ReadInt(const char* text)
{
    return static_cast<int32_t>(std::clamp<int64_t>(ReadDecimal(text), INT32_MIN, INT32_MAX));
}

// Taken only when the text gives exactly N numbers; otherwise the list stays.
template <size_t N>
void ReadList(const char* text, std::array<int32_t, N>& list)
{
    if (!text)
        return;
    std::array<int32_t, N> read{};
    size_t pieces = 0;
    std::string_view rest = text;
    // Pieces are counted past N, though no longer stored, so that a list that is too long is told
    // from a fitting one. For N = 6, "1,0,1" has three pieces and is refused, and so is
    // "1,1,1,1,1,1," with its empty seventh. An empty piece inside a fitting list reads as 0.
    while (true) {
        const size_t comma = rest.find(',');
        if (pieces < N)
            read[pieces] = ReadInt(std::string(rest.substr(0, comma)).c_str());
        ++pieces;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (pieces == N)
        list = read;
}

// Writes N numbers with N - 1 commas, the form ReadList accepts. A number's text is never empty,
// so empty text means the first entry.
template <size_t N>
std::string JoinList(const std::array<int32_t, N>& list)
{
    std::string text;
    for (int32_t value : list) {
        if (!text.empty())
            text += ',';
        text += std::to_string(value);
    }
    return text;
}

AccountSettings ReadItem(const TiXmlElement& item, uint32_t uin)
{
    // Starts from the defaults of a new account: a missing attribute keeps its default, while one
    // that is present without a number gives 0.
    AccountSettings settings;
    settings.uin = uin;
    auto readKey = [&](const SettingKey& key) {
        if (const char* value = item.Attribute(key.name))
            settings.*key.field = ReadInt(value);
    };
    std::for_each(std::begin(kSettingKeys), std::end(kSettingKeys), readKey);
    // Read apart from the table because WriteItem walks only kSettingKeys, which keeps this key
    // out of the saved file.
    readKey(kReadOnlyKey);
    ReadList(item.Attribute("shelf_type"), settings.shelf_type);
    ReadList(item.Attribute("vendra_shelf"), settings.vendra_shelf);
    return settings;
}

TiXmlElement WriteItem(const AccountSettings& settings)
{
    TiXmlElement item("item");
    // Passed as text, since an id above 2147483647 would turn negative as an int.
    item.SetAttribute("uin", std::to_string(settings.uin));
    for (const SettingKey& key : kSettingKeys)
        item.SetAttribute(key.name, settings.*key.field);
    item.SetAttribute("shelf_type", JoinList(settings.shelf_type));
    item.SetAttribute("vendra_shelf", JoinList(settings.vendra_shelf));
    return item;
}

} // namespace

CGameConfig& CGameConfig::Instance()
{
    // Built on the first call and not yet loaded; until Load succeeds, Save fails.
    static CGameConfig config(UserFolders::Current().ConfigFile(), UserFolders::Current().KeyFile());
    return config;
}

CGameConfig::CGameConfig(std::string path, std::string keyPath, FileOps& ops)
    : file_(std::move(path), ops), protector_(std::move(keyPath))
{
}

CGameConfig::~CGameConfig() = default;

int CGameConfig::Load()
{
    std::string bytes;
    std::string reason;
    if (ReadFileBytes(file_.Path(), bytes, reason) != 0) {
        last_error_ = file_.Path() + ": " + reason;
        return -1;
    }
    return LoadBytes(bytes);
}

int CGameConfig::LoadBytes(std::string_view bytes)
{
    // Everything is read into locals first, so a file that fails a check leaves the settings and
    // the document of the previous load in use.
    auto document = std::make_unique<TiXmlDocument>();
    std::string reason;
    if (ParseXmlBytes(bytes, *document, TIXML_DEFAULT_ENCODING, reason) != 0) {
        last_error_ = file_.Path() + ": " + reason;
        return -1;
    }
    const TiXmlElement* main = document->FirstChildElement("main");
    Endpoints read;
    std::string error;
    if (ReadEndpoints(main ? main->FirstChildElement("endpoints") : nullptr, read, error) != 0) {
        last_error_ = file_.Path() + ": " + error;
        return -1;
    }
    ConnectionLimits limits;
    if (ReadConnectionLimits(main ? main->FirstChildElement("governor") : nullptr, limits, error) != 0) {
        last_error_ = file_.Path() + ": " + error;
        return -1;
    }
    int keepDays = 0;
    const TiXmlElement* history = main ? main->FirstChildElement("history") : nullptr;
    if (history != nullptr && ReadNumberAttribute(*history, "keep_rounds_days", 0, kMostKeptDays, keepDays, error) != 0) {
        last_error_ = file_.Path() + ": " + error;
        return -1;
    }

    // Nothing below makes the load fail. Accounts and items are merged by uin into those already
    // held, so one that is missing from the new bytes stays.
    endpoints = std::move(read);
    connection_limits = limits;
    history_keep_days = keepDays;
    // Only the ownership moves; the document stays where it is, so main remains valid below.
    document_ = std::move(document);
    had_bom_ = bytes.starts_with(kBom);
    last_error_.clear();
    // A fault in the notify settings lands in notify_error and does not fail the load.
    ReadNotify(main);
    if (!main)
        return 0;
    if (const TiXmlElement* users = main->FirstChildElement("users"))
        ReadUsers(*users);
    if (const TiXmlElement* etc = main->FirstChildElement("etc"))
        ReadItems(*etc);
    return 0;
}

std::string CGameConfig::ReadPassword(const char* stored, std::optional<Unreadable>& unreadable)
{
    const std::string value = stored ? stored : "";
    std::string digest = protector_.Unprotect(value);
    // An empty stored value simply means no password; only a value that is there but opens to
    // nothing counts as unreadable.
    if (digest.empty() && !value.empty())
        unreadable = Unreadable{value, protector_.LastError()};
    else
        unreadable.reset();
    return digest;
}

void CGameConfig::ReadUsers(const TiXmlElement& users)
{
    last_uin = ReadUin(users.Attribute("id"));
    last_passwd = ReadPassword(users.Attribute("passwd"), unreadable_last_);
    // Every element from the first user on counts, whatever its name.
    for (const TiXmlElement* user = users.FirstChildElement("user"); user; user = user->NextSiblingElement()) {
        const uint32_t uin = ReadUin(user->Attribute("id"));
        std::optional<Unreadable> unreadable;
        saved_accounts[uin] = ReadPassword(user->Attribute("passwd"), unreadable);
        // When an id occurs twice the last element wins, so the failure noted for an earlier one
        // has to go too.
        if (unreadable)
            unreadable_[uin] = std::move(*unreadable);
        else
            unreadable_.erase(uin);
    }
}

std::string CGameConfig::UnreadablePassword(uint32_t uin) const
{
    const auto entry = unreadable_.find(uin);
    const auto saved = saved_accounts.find(uin);
    // The reason is given only while the account exists and its password is still empty; entering
    // a new password silences it at once, before Save drops the entry.
    if (entry == unreadable_.end() || saved == saved_accounts.end() || !saved->second.empty())
        return {};
    return entry->second.reason;
}

void CGameConfig::ReadItems(const TiXmlElement& etc)
{
    for (const TiXmlElement* item = etc.FirstChildElement("item"); item; item = item->NextSiblingElement()) {
        // Ids up to 10000 are passed over, among them the 0 of a missing uin. A repeated uin
        // replaces the earlier item whole, so keys absent from the last one fall back to their
        // defaults.
        const uint32_t uin = ReadUin(item->Attribute("uin"));
        if (uin > 10000)
            account_settings.insert_or_assign(uin, ReadItem(*item, uin));
    }
}

int CGameConfig::Save()
{
    TiXmlElement* main = document_ ? document_->FirstChildElement("main") : nullptr;
    TiXmlElement* users = main ? main->FirstChildElement("users") : nullptr;
    if (!users) {
        last_error_ = file_.Path() + ": nothing loaded to save into";
        return Failed();
    }
    // Users and notify need the password key and can fail; both come before the commit, so a
    // failure leaves the file on disk as it was.
    if (WriteUsers(*users) != 0) {
        last_error_ = "the password key can neither be read nor made: " + protector_.LastError();
        return Failed();
    }
    if (WriteNotify(*main) != 0) {
        last_error_ = "the password key can neither be read nor made: " + protector_.LastError();
        return Failed();
    }
    WriteItems(*main);

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\r\n");
    document_->Accept(&printer);
    std::string bytes = had_bom_ ? std::string(kBom) : std::string();
    bytes += printer.Str();
    // Private: the file holds the protected password values.
    if (file_.Commit(bytes, 0600) != 0) {
        last_error_ = file_.Path() + ": cannot be written: " + std::strerror(errno);
        return Failed();
    }
    // Ends the run of failures, so that the next one is reported again.
    save_failing_ = false;
    return 0;
}

void CGameConfig::ReadNotify(const TiXmlElement* main)
{
    NotifySettings read;
    notify_error.clear();
    if (ReadNotifySettings(main ? main->FirstChildElement("notify") : nullptr, read, notify_error) != 0)
        notify_error = file_.Path() + ": " + notify_error;
    // The mail password arrives sealed and is opened here; the sealed text is held on to in case
    // that fails.
    const std::string sealed = read.mail.password;
    read.mail.password = protector_.UnprotectText(sealed);
    if (read.mail.password.empty() && !sealed.empty())
        unreadable_mail_ = Unreadable{sealed, protector_.LastError()};
    else
        unreadable_mail_.reset();
    if (unreadable_mail_ && notify_error.empty())
        notify_error = "邮件密码无法读取，请重新输入：" + unreadable_mail_->reason;
    // Two equal copies: WriteNotify compares them to see whether anything was changed since.
    notify = notify_read_ = std::move(read);
}

int CGameConfig::WriteNotify(TiXmlElement& main)
{
    // Unchanged settings leave the element as loaded, including a mail password that could not be
    // opened.
    if (notify == notify_read_)
        return 0;
    std::string sealed;
    if (StoredValue(notify.mail.password, unreadable_mail_ ? &*unreadable_mail_ : nullptr, sealed) != 0)
        return -1;
    TiXmlElement* element = main.FirstChildElement("notify");
    if (!element)
        element = main.InsertEndChild(TiXmlElement("notify"))->ToElement();
    WriteNotifySettings(notify, sealed, *element);
    // The document already holds the new values, so if the commit fails, the next Save still
    // writes them.
    notify_read_ = notify;
    if (!notify.mail.password.empty())
        unreadable_mail_.reset();
    return 0;
}

int CGameConfig::Failed()
{
    // Only the first of a run of failures is kept for TakeSaveFailure: three failing saves in a
    // row yield one message.
    if (!save_failing_)
        untold_save_failure_ = last_error_;
    save_failing_ = true;
    return -1;
}

std::string CGameConfig::TakeSaveFailure()
{
    return std::exchange(untold_save_failure_, std::string());
}

int CGameConfig::StoredValue(const std::string& digest, const Unreadable* kept, std::string& out)
{
    // A password in hand is sealed anew. With none, the sealed text that did not open is passed
    // on, or an empty value if there is no such text.
    if (!digest.empty())
        return protector_.Protect(digest, out);
    out = kept ? kept->stored : std::string();
    return 0;
}

int CGameConfig::WriteUsers(TiXmlElement& users)
{
    // Seal every value before touching the document, so that a missing key
    // changes nothing.
    std::string lastStored;
    std::vector<std::pair<uint32_t, std::string>> stored;
    if (StoredValue(last_passwd, unreadable_last_ ? &*unreadable_last_ : nullptr, lastStored) != 0)
        return -1;
    for (const auto& [uin, digest] : saved_accounts) {
        const auto kept = unreadable_.find(uin);
        stored.emplace_back(uin, std::string());
        if (StoredValue(digest, kept == unreadable_.end() ? nullptr : &kept->second, stored.back().second) != 0)
            return -1;
    }
    // A new password, or the account's removal, replaces a value that did not open.
    if (!last_passwd.empty())
        unreadable_last_.reset();
    std::erase_if(unreadable_, [this](const auto& entry) {
        const auto saved = saved_accounts.find(entry.first);
        return saved == saved_accounts.end() || !saved->second.empty();
    });

    users.SetAttribute("id", std::to_string(last_uin));
    users.SetAttribute("passwd", lastStored);
    // Clear removes the child elements but not the attributes, so id and passwd set above stay.
    users.Clear();
    for (const auto& [uin, value] : stored) {
        TiXmlElement user("user");
        user.SetAttribute("id", std::to_string(uin));
        user.SetAttribute("passwd", value);
        users.InsertEndChild(user);
    }
    return 0;
}

void CGameConfig::WriteItems(TiXmlElement& main)
{
    TiXmlElement* etc = main.FirstChildElement("etc");
    if (!etc)
        etc = main.InsertEndChild(TiXmlElement("etc"))->ToElement();
    // The items are rebuilt from account_settings alone, so an element that ReadItems passed over
    // is not kept.
    etc->Clear();
    for (const auto& [uin, settings] : account_settings) {
        if (uin != 10000)
            etc->InsertEndChild(WriteItem(settings));
    }
}

AccountSettings& CGameConfig::GetSettings(uint32_t uin)
{
    // Asking for an unknown uin creates its settings with the defaults, and the next Save writes
    // them. The uin must be filled in, because WriteItem takes it from the settings and not from
    // the map's key.
    auto [entry, made] = account_settings.try_emplace(uin);
    if (made)
        entry->second.uin = uin;
    return entry->second;
}
