#pragma once
// Turns an account's QQ number and login key into the game's session keys
// (the application frame keys, then uid and secret from the game page)
// and keeps the Qzone login alive. Runs on the calling engine thread with
// its own CCookieHttpClient per request, the account's cookies sent
// explicitly, and logs its failures to the account's log.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

#include "config/Endpoints.h"
#include "base/ILoginInfoSource.h"
#include "net/HttpTransfer.h"

class CCookieHttpClient;
class LogChannel;

class CSessionKeys final : public ILoginInfoSource {
public:
    CSessionKeys(const Endpoints& endpoints, LogChannel& log);

    // 0 with openid, openkey and pfkey set; the client's result when the
    // request failed; kNoKeyData, kKeyRefused, kKeyJsonBroken or
    // kKeyDataNotObject for the answer.
    int RequestAppFrameKeys(uint32_t uin, const std::string& skey, GameKeys& keys);
    // 0 with uid and secret set from the game page requested with the
    // three keys; the client's result, or kNoKeyData.
    int RequestGameKeys(GameKeys& keys);
    // The client's result; the answer is not read. A set cancel ends the
    // request early.
    int QzoneKeepAlive(const std::string& skey, uint32_t uin, const std::atomic<bool>* cancel = nullptr);

    // RequestAppFrameKeys, then RequestGameKeys when it succeeded.
    int FetchKeys(uint32_t uin, const std::string& skey, GameKeys& keys) override;
    int KeepAlive(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel) override;

    // The bounds of the small answers (frame keys, keep-alive) and of the
    // game page; the defaults suit the real services. Before any request.
    void SetLimits(const HttpLimits& answers, const HttpLimits& page);

private:
    static void PrepareClient(CCookieHttpClient& client, const Endpoint& endpoint, const HttpLimits& limits);
    static void AddAccountCookies(CCookieHttpClient& client, uint32_t uin, const std::string& skey);
    int Fetch(CCookieHttpClient& client, const std::string& object);
    int Random();

    Endpoint qzone_frame_;
    Endpoint game_app_;
    Endpoint qzone_g_;
    HttpLimits answer_limits_ = http_limits::kSmallAnswer;
    HttpLimits page_limits_ = http_limits::kGamePage;
    LogChannel& log_;
    // The keep-alive draws from it on its own thread beside FetchKeys.
    std::mutex random_lock_;
    std::minstd_rand random_;
};
