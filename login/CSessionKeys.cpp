#include "login/CSessionKeys.h"

#include "base/LogChannel.h"
#include "login/SessionKeyAnswers.h"
#include "net/CCookieHttpClient.h"

namespace {

// In order, the lines say: network time-out with no data from the server, wrong data from the
// server, data that could not be parsed, and no key obtained. The first is written for every
// nonzero request result, whatever its cause.
constexpr char kRequestFailed[] = "网络超时，服务器未返回数据！";
constexpr char kBadAnswer[] = "服务器返回数据有误。";
constexpr char kJsonFailed[] = "解析数据失败";
constexpr char kNoKey[] = "获取key失败。";

} // namespace

// The endpoints are copied, but the log and the driver are kept by reference and pointer, so both
// must outlive this object.
CSessionKeys::CSessionKeys(const Endpoints& endpoints, LogChannel& log, HttpMulti* driver)
    : driver_(driver),
      qzone_frame_(endpoints.qzone_frame),
      game_app_(endpoints.game_app),
      qzone_g_(endpoints.qzone_g),
      log_(log),
      random_(std::random_device{}())
{
}

int CSessionKeys::Random()
{
    // The generator changes its state with each draw and has no locking of its own.
    std::lock_guard lock(random_lock_);
    return std::uniform_int_distribution<int>(0, 32767)(random_);
}

void CSessionKeys::SetLimits(const HttpLimits& answers, const HttpLimits& page)
{
    // Written without a lock, while requests read the same members from whatever thread they run
    // on.
    answer_limits_ = answers;
    page_limits_ = page;
}

void CSessionKeys::PrepareClient(CCookieHttpClient& client, const Endpoint& endpoint, const HttpLimits& limits)
{
    client.SetHost(endpoint.BaseUrl());
    client.SetLimits(limits);
}

void CSessionKeys::AddAccountCookies(CCookieHttpClient& client, uint32_t uin,
                                     const std::string& skey)
{
    const std::string account = AccountCookieValue(uin);
    // The same account value goes into two cookies.
    client.AddCookie("uin", account);
    client.AddCookie("pt2gguin", account);
    client.AddCookie("skey", skey);
}

int CSessionKeys::Fetched(int result)
{
    if (result != 0)
        log_.Write(kRequestFailed);
    return result;
}

void CSessionKeys::PrepareAppFrame(CCookieHttpClient& client, uint32_t uin, const std::string& skey)
{
    PrepareClient(client, qzone_frame_, answer_limits_);
    AddAccountCookies(client, uin, skey);
}

std::string CSessionKeys::AppFrameObject(const std::string& skey)
{
    // g_tk is computed from skey, so it must be the same key that PrepareAppFrame puts in the
    // cookie. The random number becomes the digits after the point: 123 gives r=0.123.
    return "/cgi-bin/qzapps/appframe.cgi?appid=21641&qz_ver=6&pf=qzone&g_tk=" + std::to_string(ComputeGtk(skey)) +
           "&r=0." + std::to_string(Random());
}

int CSessionKeys::ReadAppFrame(int result, const CCookieHttpClient& client, GameKeys& keys)
{
    // After a failed request the body is not parsed and keys is left as it was.
    if (Fetched(result) != 0)
        return result;
    const int parsed = ParseAppFrameAnswer(client.Body().View(), keys);
    if (parsed == kNoKeyData)
        log_.Write(kBadAnswer);
    else if (parsed == kKeyJsonBroken)
        log_.Write(kJsonFailed);
    return parsed;
}

std::string CSessionKeys::GamePageObject(const GameKeys& keys)
{
    // The keys go in as they are: the page is addressed by its query alone.
    return "?qz_height=900&qz_width=950&openid=" + keys.openid + "&openkey=" + keys.openkey + "&pf=qzone&pfkey=" +
           keys.pfkey;
}

int CSessionKeys::ReadGamePage(int result, const CCookieHttpClient& client, GameKeys& keys)
{
    if (Fetched(result) != 0)
        return result;
    const int parsed = ParseGamePage(client.Body().View(), keys);
    // Whatever the parser's code, one line covers it; the code itself goes back to the caller.
    if (parsed != 0)
        log_.Write(kNoKey);
    return parsed;
}

int CSessionKeys::RequestAppFrameKeys(uint32_t uin, const std::string& skey, GameKeys& keys)
{
    CCookieHttpClient client;
    PrepareAppFrame(client, uin, skey);
    return ReadAppFrame(client.Get(AppFrameObject(skey)), client, keys);
}

int CSessionKeys::RequestGameKeys(GameKeys& keys)
{
    CCookieHttpClient client;
    // No account cookies are added here: openid, openkey and pfkey in the query must already be
    // filled in by the frame request.
    PrepareClient(client, game_app_, page_limits_);
    return ReadGamePage(client.Get(GamePageObject(keys)), client, keys);
}

std::string CSessionKeys::PrepareKeepAlive(CCookieHttpClient& client, const std::string& skey, uint32_t uin,
                                           const std::atomic<bool>* cancel)
{
    PrepareClient(client, qzone_g_, answer_limits_);
    client.SetCancel(cancel);
    AddAccountCookies(client, uin, skey);
    const std::string number = std::to_string(uin);
    return "/fcg-bin/cgi_emotion_list.fcg?uin=" + number + "&loginUin=" + number + "&he=0." +
           std::to_string(Random()) + "&g_tk=" + std::to_string(ComputeGtk(skey));
}

int CSessionKeys::QzoneKeepAlive(const std::string& skey, uint32_t uin, const std::atomic<bool>* cancel)
{
    CCookieHttpClient client;
    return client.Get(PrepareKeepAlive(client, skey, uin, cancel));
}

int CSessionKeys::FetchKeys(uint32_t uin, const std::string& skey, GameKeys& keys)
{
    const int result = RequestAppFrameKeys(uin, skey, keys);
    // The page request is made only after a 0, since its query is built from the keys the first
    // one set.
    return result != 0 ? result : RequestGameKeys(keys);
}

// What one fetch on the driver keeps between its two requests.
struct CSessionKeys::PendingFetch {
    // A client for each request, both held here so that they last until their callbacks have run.
    CCookieHttpClient frame;
    CCookieHttpClient page;
    GameKeys keys;
    KeysDone done;
};

bool CSessionKeys::FetchKeysThen(uint32_t uin, const std::string& skey, KeysDone done)
{
    // Declines without calling done, so the caller still has to fetch by the blocking way. After
    // true, the outcome comes through done.
    if (driver_ == nullptr)
        return false;
    auto fetch = std::make_shared<PendingFetch>();
    fetch->done = std::move(done);
    PrepareAppFrame(fetch->frame, uin, skey);
    // The captured pointer keeps the fetch alive after this method returns. The raw this is
    // captured too, so the object must stay until done is called.
    fetch->frame.GetThen(AppFrameObject(skey), *driver_, [this, fetch](int result) {
        // A failed first step ends the fetch here, with its code passed to done and no page
        // request made.
        if (const int read = ReadAppFrame(result, fetch->frame, fetch->keys); read != 0)
            return fetch->done(read, fetch->keys);
        RequestGamePageThen(fetch);
    });
    return true;
}

void CSessionKeys::RequestGamePageThen(const std::shared_ptr<PendingFetch>& fetch)
{
    // Runs inside the frame client's callback, hence the second client for this request.
    PrepareClient(fetch->page, game_app_, page_limits_);
    fetch->page.GetThen(GamePageObject(fetch->keys), *driver_, [this, fetch](int result) {
        const int read = ReadGamePage(result, fetch->page, fetch->keys);
        // Nothing of this object is touched after done: the account may go
        // as soon as it has its keys.
        fetch->done(read, fetch->keys);
    });
}

int CSessionKeys::KeepAlive(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel)
{
    // Note the swapped order: QzoneKeepAlive takes the key first, then the number.
    return QzoneKeepAlive(skey, uin, &cancel);
}

bool CSessionKeys::KeepAliveThen(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel,
                                 KeepAliveDone done)
{
    if (driver_ == nullptr)
        return false;
    auto client = std::make_shared<CCookieHttpClient>();
    const std::string object = PrepareKeepAlive(*client, skey, uin, &cancel);
    client->GetThen(object, *driver_, [client, done = std::move(done)](int result) { done(result); });
    return true;
}
