#pragma once
// The QQ web login without a window: the check, a captcha when the login
// servers ask for one (its picture written to captcha.bmp, its text read
// from standard input), then the login itself.

#include <cstdint>
#include <string>

class CGameConfig;
struct Endpoints;

struct HeadlessLoginResult {
    int result = -1;   // 0 when logged in
    std::string skey;  // the login key on success
    std::string error; // the login's own caption and message otherwise
};

// passwordText is a typed password or a saved password digest.
HeadlessLoginResult LogInHeadless(const Endpoints& endpoints, CGameConfig& config, uint32_t uin,
                                  const std::string& passwordText);
