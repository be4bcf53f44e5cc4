#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The game session keys of one account: the application frame keys and the
// game login values read from the game page.
struct GameKeys {
    std::string openid;
    std::string openkey;
    std::string pfkey;
    std::string uid;
    std::string secret;
};

// Where the engine gets its session keys and keeps the Qzone session alive.
// Implementations log their own failures. FetchKeys runs on a blocking
// thread and may block for as long as a web request takes, unless
// FetchKeysThen does the work without a thread held; KeepAlive runs on a
// thread of its own so that it never holds the heartbeat back, possibly
// while the next session's FetchKeys runs, and ends soon once cancel is set,
// unless KeepAliveThen holds no thread for it.
// FetchKeys's result when the services refuse the login key itself: the
// login is no longer valid and no retry can mend it, only a new login.
constexpr int kLoginKeyExpired = -2005;

class ILoginInfoSource {
public:
    virtual ~ILoginInfoSource() = default;
    // 0 with every field of keys filled, kLoginKeyExpired, or another
    // non-zero result for a failure that may pass.
    virtual int FetchKeys(uint32_t uin, const std::string& skey, GameKeys& keys) = 0;
    // The same without holding the calling thread while the services
    // answer: done gets FetchKeys's result and keys, once, on another
    // thread, and must not throw. False, and done is never called, when
    // this source can only fetch by blocking.
    using KeysDone = std::function<void(int result, const GameKeys& keys)>;
    virtual bool FetchKeysThen(uint32_t uin, const std::string& skey, KeysDone done)
    {
        (void)uin;
        (void)skey;
        (void)done;
        return false;
    }
    // The result is informative only; the engine ignores it.
    virtual int KeepAlive(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel) = 0;
    // The same without holding the calling thread: done gets KeepAlive's
    // result once, on another thread, and must not throw.
    // cancel must outlive that call. False, and done is never called, when
    // this source can only keep alive by blocking.
    using KeepAliveDone = std::function<void(int result)>;
    virtual bool KeepAliveThen(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel,
                               KeepAliveDone done)
    {
        (void)uin;
        (void)skey;
        (void)cancel;
        (void)done;
        return false;
    }
};
