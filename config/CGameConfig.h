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
#include "config/Endpoints.h"
#include "config/ProtectedValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class TiXmlDocument;

class CGameConfig {
public:
    // config.xml in the working folder, the user's own password key.
    static CGameConfig& Instance();

    CGameConfig(std::string path, std::string keyPath, AtomicFile::Ops& ops = AtomicFile::SystemOps());
    ~CGameConfig();
    CGameConfig(const CGameConfig&) = delete;
    CGameConfig& operator=(const CGameConfig&) = delete;

    // 0, or -1 when the file is missing, not well-formed or its endpoints are
    // refused; then nothing changes and LastError says why.
    int Load();
    // What Load does with the file's bytes.
    int LoadBytes(std::string_view bytes);
    // Writes the store back by commit. Does nothing and returns -1 when no
    // document was loaded, it has no main/users, a password cannot be
    // protected or the file cannot be written; the old file then stays whole.
    int Save();
    // The account's record, made with the defaults when it has none.
    AccountSettings& GetSettings(uint32_t uin);

    const std::string& LastError() const { return last_error_; }

    uint32_t last_uin = 0;
    // Password values hold the digest itself (or nothing); only the file
    // holds them protected.
    std::string last_passwd;
    std::map<uint32_t, std::string> saved_accounts;
    std::map<uint32_t, AccountSettings> account_settings;
    Endpoints endpoints;

private:
    void ReadUsers(const TiXmlElement& users);
    void ReadItems(const TiXmlElement& etc);
    int WriteUsers(TiXmlElement& users);
    void WriteItems(TiXmlElement& main);

    AtomicFile file_;
    ProtectedValue protector_;
    std::unique_ptr<TiXmlDocument> document_;
    bool had_bom_ = false;
    std::string last_error_;
};
