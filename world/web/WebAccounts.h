#pragma once
// The QQ accounts that the world's login servers know, read from the world's
// account file (JSON: {"accounts": [{"uin", "password", "name", flags...}]}).
// Only the password digest is kept in memory.

#include <cstdint>
#include <string>
#include <vector>

struct WebAccount {
    uint32_t uin = 0;
    std::string digest; // MD5 of the password, 32 upper-case hex digits
    std::string name;
    bool needsCaptcha = false; // the check always asks for a captcha
    bool mibao = false;        // logins end in the "mibao_vry" answer
    bool abnormal = false;     // logins end in the "abnormal_index" answer
    bool throttled = false;    // logins end in the throttling answer
};

class WebAccounts {
public:
    // 0 on success; -1 with `error` set when the file cannot be read or
    // does not describe valid accounts (the accounts then stay as they were).
    int Load(const std::string& path, std::string& error);
    int Parse(const std::string& text, std::string& error);

    void Add(const WebAccount& account);
    const WebAccount* Find(uint32_t uin) const;
    const std::vector<WebAccount>& All() const { return accounts_; }

private:
    std::vector<WebAccount> accounts_;
};
