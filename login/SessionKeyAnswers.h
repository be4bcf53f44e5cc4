#pragma once
// The values and answers of the game session key requests, kept apart
// from the requests so that they can be tested and fuzzed alone.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ILoginInfoSource.h"

// Results of reading the answers.
constexpr int kNoKeyData = -2000;     // no JSON object, or no flashvars on the page
constexpr int kKeyRefused = -2001;    // the frame answer's ret is not 0
constexpr int kKeyJsonBroken = -2003; // the JSON does not parse
constexpr int kKeyDataNotObject = -2004;
// The frame's ret for a login key it does not know ("请先登录"): the login
// was replaced or has expired. Read as kLoginKeyExpired.
constexpr int kFrameRetNotLoggedIn = -3;

// g_tk: 5381, then h * 33 + c for every byte taken as signed, top bit cleared.
uint32_t ComputeGtk(std::string_view skey);

// "o" and the number as ten digits: the value of the uin and pt2gguin cookies.
std::string AccountCookieValue(uint32_t uin);

// Reads the JSON object between the first "{" and the last "}" of the
// application frame answer. 0 with openid, openkey and pfkey set, or one
// of the results above (kLoginKeyExpired for a ret that says the login is
// not valid); keys are left alone on failure.
int ParseAppFrameAnswer(std::string_view body, GameKeys& keys);

// The value of the first flashvars="…" attribute of the page that closes
// on the same line. Runs in time linear in the page's size, whatever the
// page holds. False when there is none.
bool FindFlashvars(std::string_view page, std::string_view& value);

// uid and secret from the page's flashvars: 0, or kNoKeyData when it has
// none (keys left alone). A pair that does not split into exactly a name
// and a value is ignored; a missing name gives an empty value.
int ParseGamePage(std::string_view page, GameKeys& keys);
