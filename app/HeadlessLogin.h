#pragma once
// The QQ web login without a window: the check, a captcha when the login
// servers ask for one (its picture written to captcha.bmp, its text read
// from standard input), then the login itself. config.xml changes only when
// the user asks for the login to be saved.

#include <cstdint>
#include <optional>
#include <string>

class CGameConfig;
struct AccountContext;
class INoticeSink;
struct Endpoints;

struct HeadlessLoginResult {
    int result = -1;   // 0 when logged in; kLoginRequestFailed when no answer came
    std::string skey;  // the login key on success
    std::string error; // the login's own caption and message otherwise
};

// passwordText is a typed password or a saved password digest. With save,
// a success is kept as the login dialog's "保存登录" keeps it (the last
// login and the saved password, in config.xml); without, the
// configuration store is left as it is.
// A captcha asked for is told to notices, when given.
HeadlessLoginResult LogInHeadless(const Endpoints& endpoints, CGameConfig& config, uint32_t uin,
                                  const std::string& passwordText, bool save, INoticeSink* notices = nullptr);

// The account's login key: its password asked for on the terminal unless
// config.xml holds a saved one (one that cannot be read is said first),
// then the login, after its turn at the context's governor, saved when
// savePassword. Nothing when the login fails (said on standard error) or
// when standard input has ended (inputEnded is then set). A saved password
// that cannot be read and a captcha are told to the context's notices.
std::optional<std::string> LogInFromTerminal(const AccountContext& context, CGameConfig& config, uint32_t uin,
                                             bool savePassword, bool& inputEnded);
