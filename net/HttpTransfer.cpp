/*
 * Carries one HTTP request over a caller's libcurl handle and reports how it ended. PreparedHttp
 * copies the request into its State and points the handle's options at that copy; libcurl then
 * calls WriteBody with each piece of the answer and, when a cancel flag was given, CheckCancel
 * between them. Finish must come after the transfer has ended, as it reads the final status and
 * settles the empty answer. PerformHttp runs these steps in order for one blocking request, with
 * the cookie store lent around them.
 */
#include "net/HttpTransfer.h"

#include <mutex>

#include "net/CookieStore.h"

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long kMaxRedirects = 10;

struct Sink {
    CURL* handle;
    HttpBody& body;
    size_t maxBody;
    const std::function<void(size_t)>* progress;
    bool started = false;
    size_t received = 0;
};

// Only the bytes of a 200 answer are kept; the first of them empties the
// body, so that a failed status never touches what was there before. Any
// answer past its bound ends the request.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    sink->received += bytes;
    // A return other than the bytes offered makes libcurl stop with a write error. With maxBody
    // 65536, a total of exactly 65536 passes; one more byte ends the request. The piece that
    // crosses the bound is not appended, but earlier pieces stay in the body.
    if (sink->received > sink->maxBody)
        return 0;
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        return bytes;
    if (!sink->started) {
        sink->body.Clear();
        sink->started = true;
    }
    sink->body.Append(data, bytes);
    if (*sink->progress)
        (*sink->progress)(sink->body.Length());
    return bytes;
}

int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    // Non-zero makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return cancel->load() ? 1 : 0;
}

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

HeaderList MakeHeaders(const std::vector<std::string>& lines)
{
    curl_slist* list = nullptr;
    for (const std::string& line : lines)
        list = curl_slist_append(list, line.c_str());
    return HeaderList(list, curl_slist_free_all);
}

// libcurl copies the strings set here but keeps bare pointers to headers, sink and the cancel
// flag, so these must outlive the transfer.
void SetOptions(CURL* handle, const HttpRequest& request, curl_slist* headers, Sink& sink)
{
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.userAgent.empty() ? kUserAgent : request.userAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this limit of its own, a redirect could lead to a scheme other than the two allowed
    // for the first URL.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    const HttpLimits& limits = request.limits;
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.totalSeconds);
    // An announced length past the bound fails before any byte is read.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBody));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // libcurl calls the progress function only while NOPROGRESS is 0. Both cases are set, so a
    // kept handle does not go on polling an earlier request's flag.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, request.cancel == nullptr ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, request.cancel == nullptr ? nullptr : CheckCancel);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, request.cancel);
    if (request.post) {
        // The size must come before COPYPOSTFIELDS, which copies that many bytes at once;
        // otherwise the data would be cut at its first zero byte.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.postData.size()));
        curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, request.postData.c_str());
    } else {
        // Turns a kept handle back to GET after an earlier POST.
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
}

} // namespace

void EnableCookieEngine(CURL* handle)
{
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
}

void EnsureCurlStarted()
{
    static std::once_flag once;
    // Never cleaned up: a worker may still be finishing a request at exit.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string JoinUrl(const std::string& host, const std::string& object)
{
    std::string url = host.find("://") == std::string::npos ? "http://" + host : host;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (object.empty() || object.front() != '/')
        url += '/';
    return url + object;
}

struct PreparedHttp::State {
    HttpRequest request;
    HeaderList headers;
    Sink sink;
};

PreparedHttp::PreparedHttp(CURL* handle, const HttpRequest& request, HttpBody& body)
    : handle_(handle),
      state_(new State{request, MakeHeaders(request.headers), Sink{handle, body, request.limits.maxBody, {}}})
{
    // The sink names the copy's progress, which lives as long as the state.
    state_->sink.progress = &state_->request.progress;
    SetOptions(handle, state_->request, state_->headers.get(), state_->sink);
}

// Defined here because deleting state_ needs the complete State. The handle still holds pointers
// into it afterwards, so another PreparedHttp must set it up before it performs again.
PreparedHttp::~PreparedHttp() = default;

HttpOutcome PreparedHttp::Finish(CURLcode error)
{
    HttpOutcome outcome;
    outcome.error = error;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &outcome.status);
    // With no bytes to deliver, WriteBody may not have run, and the old content would pass for the
    // new answer. A 200 that failed before its first byte leaves the body alone.
    if (outcome.error == CURLE_OK && outcome.status == 200 && !state_->sink.started)
        state_->sink.body.Clear(); // an empty 200 answer
    return outcome;
}

HttpOutcome PerformHttp(CURL* handle, const HttpRequest& request, HttpBody& body)
{
    PreparedHttp prepared(handle, request, body);
    const bool shared = request.cookies == CookiePolicy::SharedStore;
    if (shared)
        CookieStore::Instance().Lend(handle);
    const CURLcode error = curl_easy_perform(handle);
    const HttpOutcome outcome = prepared.Finish(error);
    if (shared)
        CookieStore::Instance().Return(handle);
    return outcome;
}
