#pragma once
// The process-wide store of saved accounts and per-account settings, read
// from and written back to config.xml. Everything in the file that the store
// does not own (the declaration, comments, other elements under main such as
// the endpoints) is kept as it was read and written back unchanged.
//
// Not locked: loads and saves follow user actions, and each account's record
// is written by one party at a time.

#include "config/AccountSettings.h"
#include "config/AtomicFile.h"
#include "config/ConnectionLimits.h"
#include "config/Endpoints.h"
#include "config/NotifySettings.h"
#include "config/ProtectedValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TiXmlDocument;

class CGameConfig {
public:
    // The user's config.xml and password key, where UserFolders says.
    static CGameConfig& Instance();

    CGameConfig(std::string path, std::string keyPath, FileOps& ops = FileOps::System());
    ~CGameConfig();
    CGameConfig(const CGameConfig&) = delete;
    CGameConfig& operator=(const CGameConfig&) = delete;

    // 0, or -1 when the file is missing, not well-formed or its endpoints are
    // refused; then nothing changes and LastError says why.
    int Load();
    // What Load does with the file's bytes.
    int LoadBytes(std::string_view bytes);
    // Writes the store back by commit, private to the user (0600). Does
    // nothing and returns -1 when no document was loaded, it has no
    // main/users, a password cannot be protected or the file cannot be
    // written; the old file then stays whole and LastError says why.
    int Save();
    // Why the last save failed, when that has not been asked yet: the first
    // failure is told, the ones after it are not until a save succeeds.
    std::string TakeSaveFailure();
    // What the user is told before that reason.
    static constexpr const char* kSaveFailedText = "配置文件保存失败：";
    // The account's record, made with the defaults when it has none.
    AccountSettings& GetSettings(uint32_t uin);

    const std::string& LastError() const { return last_error_; }

    // Why the saved password of uin, present in the file, cannot be read
    // (another user's key, a lost or refused key); empty when it reads or
    // there is none. Such a value is written back as it stands until a new
    // password (or the account's removal) replaces it.
    std::string UnreadablePassword(uint32_t uin) const;
    // What the user is told once for such an account, before typing.
    static constexpr const char* kUnreadablePasswordText = "保存的密码无法读取，请重新输入密码";

    uint32_t last_uin = 0;
    // Password values hold the digest itself (or nothing); only the file
    // holds them protected.
    std::string last_passwd;
    std::map<uint32_t, std::string> saved_accounts;
    std::map<uint32_t, AccountSettings> account_settings;
    Endpoints endpoints;
    // main/notify; the defaults when it is missing or refused. Saved only
    // once changed, so that an element refused at load stays as it stood.
    NotifySettings notify;
    // Why main/notify was refused, or its mail password does not open;
    // empty when it reads.
    std::string notify_error;
    ConnectionLimits connection_limits;
    // main/history keep_rounds_days: rounds older than this many days give
    // way to their daily sums; 0 keeps them for ever.
    int history_keep_days = 0;
    static constexpr int kMostKeptDays = 36500;

private:
    // A stored value as it stood in the file, and why it does not open.
    struct Unreadable {
        std::string stored;
        std::string reason;
    };

    std::string ReadPassword(const char* stored, std::optional<Unreadable>& unreadable);
    // The value to write for digest: sealed, or kept as it stood when the
    // digest is empty because the stored value did not open.
    int StoredValue(const std::string& digest, const Unreadable* kept, std::string& out);
    void ReadUsers(const TiXmlElement& users);
    void ReadItems(const TiXmlElement& etc);
    int WriteUsers(TiXmlElement& users);
    void WriteItems(TiXmlElement& main);
    void ReadNotify(const TiXmlElement* main);
    int WriteNotify(TiXmlElement& main);
    // Notes a failed save (LastError), to be told once; returns -1.
    int Failed();

    AtomicFile file_;
    ProtectedValue protector_;
    std::unique_ptr<TiXmlDocument> document_;
    bool had_bom_ = false;
    std::string last_error_;
    std::string untold_save_failure_;
    bool save_failing_ = false;
    std::optional<Unreadable> unreadable_last_;
    std::map<uint32_t, Unreadable> unreadable_;
    NotifySettings notify_read_;
    std::optional<Unreadable> unreadable_mail_;
};
