/*
 * Plays three web services on one loopback server: a frame that trades account cookies for
 * application keys, a game page that trades those keys for a uid and secret, and a keep-alive.
 * AppFrame has to come before GamePage, because the page finds its account by the keys that the
 * frame had WebSessions issue. Each handler first checks the form of the query, then who is
 * asking, and a failure of either is counted as a violation in WebSessions. Faults set for an
 * account can replace or slow its answers.
 */
#include "world/web/QzoneServer.h"

#include "world/web/RequestRules.h"
#include "world/web/SessionIssuer.h"
#include "world/web/WebHash.h"
#include "world/web/WebSessions.h"

#include <json/json.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr const char* kGameAppId = "21641";

// The frame service answers as a script: JSON inside a callback call.
void CallbackAnswer(httplib::Response& res, const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    // An empty indentation puts the JSON on one line; the writer's default spreads it over
    // several.
    writer["indentation"] = "";
    res.set_content("_Callback(" + Json::writeString(writer, value) + ");", "application/x-javascript; charset=utf-8");
}

// Sends the answer already set one byte a second. It ends when the client
// gives up: the write to the closed line fails.
void Trickle(httplib::Response& res)
{
    // The provider runs after this function and the handler have returned, so the body moves into
    // shared ownership. A shared_ptr also keeps the lambda copyable, as std::function requires.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink& sink) {
        // offset counts the bytes already sent. The first byte goes at once and each later one
        // waits a second, so a 200-byte answer takes about 199 seconds and holds its server thread
        // that long.
        if (offset >= body->size()) {
            sink.done();
            return true;
        }
        if (offset > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        return sink.write(body->data() + offset, 1);
    });
}

Json::Value Refusal(int ret, const char* msg)
{
    Json::Value answer;
    answer["ret"] = ret;
    answer["msg"] = msg;
    return answer;
}

std::string NoticePage(const char* notice)
{
    return std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>QQ超市</title></head>"
                       "<body><p>") +
           notice + "</p></body></html>\n";
}

// Names come from the account file and the game data: never markup.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Each character is handled once, so the & of an entity just added is not escaped again:
        // <b> becomes &lt;b&gt;. The bytes of UTF-8 characters reach the default case unchanged.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The stores as a person reads them in the game window.
std::string StoresHtml(const StorePage& page)
{
    std::string html = "<h1>" + Escaped(page.name) + "</h1>\n<p id=\"player\">等级 " + std::to_string(page.level) +
                       " · 金币 " + std::to_string(page.gold) + "</p>\n";
    for (const StorePageStore& store : page.stores) {
        html += "<section class=\"store\"><h2>" + Escaped(store.name) + "</h2>\n<p>等待的顾客 " +
                std::to_string(store.customersWaiting) + (store.tycoonWaiting ? " · 大亨在等待" : "") +
                "</p>\n<table><tr><th>货架</th><th>商品</th><th>库存</th></tr>\n";
        for (const StorePageShelf& shelf : store.shelves)
            html += "<tr><td>" + Escaped(shelf.kind) + "</td><td>" +
                    (shelf.goods.empty() ? std::string("（空）") : Escaped(shelf.goods)) + "</td><td>" +
                    std::to_string(shelf.count) + "</td></tr>\n";
        html += "</table></section>\n";
    }
    return html;
}

// Both arguments go in unescaped. stores must already be HTML, and flashvars must hold no double
// quote, which would end the attribute around it.
std::string GamePageHtml(const std::string& flashvars, const std::string& stores)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>QQ超市</title><style>"
           "body{font-family:sans-serif}table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 8px}"
           "section{display:inline-block;vertical-align:top;margin:0 16px 16px 0}</style></head><body>\n" +
           stores +
           "<embed id=\"game\" src=\"/swf/Main.swf\" width=\"950\" height=\"900\" quality=\"high\" "
           "allowScriptAccess=\"always\" type=\"application/x-shockwave-flash\" flashvars=\"" +
           flashvars + "\">\n</body></html>\n";
}

} // namespace

QzoneServer::QzoneServer(WebSessions& sessions, ISessionIssuer& issuer) : sessions_(sessions), issuer_(issuer)
{
    http_.Routes().Get("/cgi-bin/qzapps/appframe.cgi",
                       [this](const httplib::Request& req, httplib::Response& res) { AppFrame(req, res); });
    http_.Routes().Get("/", [this](const httplib::Request& req, httplib::Response& res) { GamePage(req, res); });
    http_.Routes().Get("/fcg-bin/cgi_emotion_list.fcg",
                       [this](const httplib::Request& req, httplib::Response& res) { KeepAlive(req, res); });
}

int QzoneServer::Start(int port)
{
    return http_.Start(port);
}

void QzoneServer::SetAnswerDelay(int ms)
{
    if (ms <= 0)
        return;
    // A delayed answer holds its thread: a thread per millisecond keeps a
    // thousand requests a second in flight, beyond what the accounts'
    // governor lets out.
    http_.AddThreads(ms);
    // Runs ahead of routing for every request, and Unhandled then lets the request go on to its
    // own route.
    http_.Routes().set_pre_routing_handler([ms](const httplib::Request&, httplib::Response&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

uint32_t QzoneServer::Authenticate(const httplib::Request& req, const char* service)
{
    const auto cookies = RequestCookies(req);
    // Stays 0 until ParseUin accepts the cookie, so earlier faults are counted against 0 and later
    // ones, such as a wrong skey, against the account that the cookie names.
    uint32_t uin = 0;
    std::string fault;
    // The Cookie header must list exactly these three in this order. The size test has to stand
    // first, since the tests after it index the entries. The uin cookie is an 'o' and ten digits
    // padded with zeros: account 12345678 travels as o0012345678, and pt2gguin must repeat it.
    if (cookies.size() != 3 || cookies[0].first != "uin" || cookies[1].first != "pt2gguin" ||
        cookies[2].first != "skey")
        fault = "cookies are not uin, pt2gguin, skey";
    else if (cookies[0].second.size() != 11 || cookies[0].second[0] != 'o' ||
             !ParseUin(cookies[0].second.substr(1), uin) || cookies[1].second != cookies[0].second)
        fault = "uin cookies do not name an account";
    else if (!sessions_.HasLoginKey(uin, cookies[2].second))
        fault = "skey is not the account's login key";
    else if (req.get_param_value("g_tk") != std::to_string(world::GtkOf(cookies[2].second)))
        fault = "g_tk does not match skey";
    if (fault.empty())
        return uin;
    sessions_.CountViolation(uin, std::string(service) + ": " + fault);
    return 0;
}

void QzoneServer::AppFrame(const httplib::Request& req, httplib::Response& res)
{
    // A nullptr value only asks that the name be there: r gets its form check next, and g_tk is
    // compared with the skey in Authenticate.
    const std::string fault = QueryFault(
        req, {{"appid", kGameAppId}, {"qz_ver", "6"}, {"pf", "qzone"}, {"g_tk", nullptr}, {"r", nullptr}});
    if (!fault.empty() || !IsRandomFraction(req.get_param_value("r"))) {
        // Counted against 0, because the cookies have not been looked at yet and no account is
        // known.
        sessions_.CountViolation(0, "appframe: " + (fault.empty() ? "r is not a random fraction" : fault));
        return CallbackAnswer(res, Refusal(-1, "参数错误"));
    }
    // Authenticate counts its own faults, so a 0 needs only the refusal here.
    const uint32_t uin = Authenticate(req, "appframe");
    if (uin == 0)
        return CallbackAnswer(res, Refusal(-3, "请先登录"));
    // Placed after the login check and before IssueAppKeys, so the switch acts on a logged-in
    // account and no keys are issued for it.
    if (const int ret = faults_.Of(uin).frameRet; ret != 0)
        return CallbackAnswer(res, Refusal(ret, "服务器繁忙，请稍后再试"));
    const AppKeys keys = sessions_.IssueAppKeys(uin);
    Json::Value answer;
    answer["ret"] = 0;
    answer["msg"] = "";
    answer["data"]["appid"] = 21641;
    answer["data"]["openid"] = keys.openid;
    answer["data"]["openkey"] = keys.openkey;
    answer["data"]["pfkey"] = keys.pfkey;
    CallbackAnswer(res, answer);
    // Must follow the complete answer, because Trickle takes the body and the content type from
    // res. The refusals above return earlier and are sent at full speed.
    if (faults_.Of(uin).trickle)
        Trickle(res);
}

void QzoneServer::GamePage(const httplib::Request& req, httplib::Response& res)
{
    // The engine asks with the frame's size; the program's game window asks
    // without it, for Qzone or Pengyou.
    std::string fault = QueryFault(req, {{"qz_height", "900"}, {"qz_width", "950"}, {"openid", nullptr},
                                         {"openkey", nullptr}, {"pf", "qzone"}, {"pfkey", nullptr}});
    const std::string pf = req.get_param_value("pf");
    // The second set of rules replaces the first verdict. A query with a wrong size, such as
    // qz_height=800, still fails, because this set admits no size names; pf=pengyou passes only
    // without them.
    if (!fault.empty() && (pf == "qzone" || pf == "pengyou"))
        fault = QueryFault(req, {{"openid", nullptr}, {"openkey", nullptr}, {"pf", nullptr}, {"pfkey", nullptr}});
    const AppKeys keys{req.get_param_value("openid"), req.get_param_value("openkey"), req.get_param_value("pfkey")};
    const uint32_t uin = fault.empty() ? sessions_.FindAppKeys(keys) : 0;
    std::string uid, secret;
    // Bad queries and unknown keys are counted and fall through to the expired-login page at the
    // end. An account that the issuer turns away gets the same page, but no violation is counted
    // for it.
    if (!fault.empty() || uin == 0) {
        sessions_.CountViolation(0, "game page: " + (fault.empty() ? "keys were not issued" : fault));
    } else if (faults_.Of(uin).pageWithoutFlashvars) {
        return res.set_content(NoticePage("游戏正在维护，请稍后再来。"), "text/html; charset=utf-8");
    } else if (issuer_.IssueGameSession(uin, uid, secret) == 0) {
        StorePage page;
        // An issuer without a game to show is no error: the page then opens with the embedded game
        // and no store tables.
        const std::string stores = issuer_.DescribeStores(uin, page) == 0 ? StoresHtml(page) : std::string();
        return res.set_content(GamePageHtml("uid=" + uid + "&secret=" + secret + "&openid=" + keys.openid +
                                                "&pf=" + pf + "&appid=" + kGameAppId,
                                            stores),
                               "text/html; charset=utf-8");
    }
    res.set_content(NoticePage("登录已失效，请重新登录。"), "text/html; charset=utf-8");
}

void QzoneServer::KeepAlive(const httplib::Request& req, httplib::Response& res)
{
    std::string fault = QueryFault(req, {{"uin", nullptr}, {"loginUin", nullptr}, {"he", nullptr}, {"g_tk", nullptr}});
    if (fault.empty() && !IsRandomFraction(req.get_param_value("he")))
        fault = "he is not a random fraction";
    // When Authenticate fails it has already counted the violation and fault stays empty, so the
    // count below is skipped and one request adds at most one violation.
    const uint32_t uin = fault.empty() ? Authenticate(req, "keep-alive") : 0;
    // Compared as text, so a padded number is refused: 012345678 does not match account 12345678.
    if (uin != 0 && (req.get_param_value("uin") != std::to_string(uin) ||
                     req.get_param_value("loginUin") != std::to_string(uin)))
        fault = "uin and loginUin are not the cookie's number";
    if (!fault.empty())
        sessions_.CountViolation(uin, "keep-alive: " + fault);
    if (!fault.empty() || uin == 0)
        return CallbackAnswer(res, Refusal(-3, "请先登录"));
    sessions_.CountKeepAlive(uin);
    Json::Value answer;
    answer["code"] = 0;
    // An explicit array type, so that the empty list is written as [] and not as the null of a
    // default value.
    answer["msglist"] = Json::Value(Json::arrayValue);
    CallbackAnswer(res, answer);
}
