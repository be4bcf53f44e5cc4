#pragma once
// Turns an account's QQ number and login key into the game's session keys
// (the application frame keys, then uid and secret from the game page)
// and keeps the Qzone login alive. Each request has a CCookieHttpClient of
// its own, the account's cookies sent explicitly; the key fetch and the
// keep-alive run on the calling thread or, through FetchKeysThen and
// KeepAliveThen, on the process's HTTP driver. Logs its failures to the
// account's log.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "config/Endpoints.h"
#include "base/ILoginInfoSource.h"
#include "net/HttpTransfer.h"

class CCookieHttpClient;
class HttpMulti;
class LogChannel;

class CSessionKeys final : public ILoginInfoSource {
public:
    // driver: where FetchKeysThen's requests run; null: FetchKeysThen
    // declines and every fetch blocks its caller.
    CSessionKeys(const Endpoints& endpoints, LogChannel& log, HttpMulti* driver = nullptr);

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
    // The same two requests one after the other on the driver.
    bool FetchKeysThen(uint32_t uin, const std::string& skey, KeysDone done) override;
    int KeepAlive(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel) override;
    // The keep-alive's request on the driver.
    bool KeepAliveThen(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel,
                       KeepAliveDone done) override;

    // The bounds of the small answers (frame keys, keep-alive) and of the
    // game page; the defaults suit the real services. Before any request.
    void SetLimits(const HttpLimits& answers, const HttpLimits& page);

private:
    static void PrepareClient(CCookieHttpClient& client, const Endpoint& endpoint, const HttpLimits& limits);
    static void AddAccountCookies(CCookieHttpClient& client, uint32_t uin, const std::string& skey);
    // The result as it was, with the failure line when it is one.
    int Fetched(int result);
    void PrepareAppFrame(CCookieHttpClient& client, uint32_t uin, const std::string& skey);
    std::string AppFrameObject(const std::string& skey);
    // The request's result, then the answer's: RequestAppFrameKeys's.
    int ReadAppFrame(int result, const CCookieHttpClient& client, GameKeys& keys);
    static std::string GamePageObject(const GameKeys& keys);
    // The same for the game page: RequestGameKeys's.
    int ReadGamePage(int result, const CCookieHttpClient& client, GameKeys& keys);
    // The keep-alive's request, ready to go; its object.
    std::string PrepareKeepAlive(CCookieHttpClient& client, const std::string& skey, uint32_t uin,
                                 const std::atomic<bool>* cancel);
    struct PendingFetch;
    void RequestGamePageThen(const std::shared_ptr<PendingFetch>& fetch);
    int Random();

    HttpMulti* driver_;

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
