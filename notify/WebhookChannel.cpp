/*
 * Posts a notice to the user's URL with libcurl and judges the answer by its status alone. Send
 * picks the body and the matching content type from plain_text, then reports a failed transfer in
 * libcurl's words and an unwelcome status as a number. Each call makes its own handle, freed on
 * every return path.
 */
#include "notify/WebhookChannel.h"

#include <json/json.h>

#include <memory>

std::string WebhookChannel::JsonBody(const Notice& notice)
{
    Json::Value body;
    body["event"] = std::string(KindName(notice.kind));
    body["uin"] = notice.uin;
    body["player"] = notice.player;
    body["text"] = NoticeLine(notice);
    body["time"] = UtcText(notice.wall_ms, "%Y-%m-%dT%H:%M:%SZ");
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, body);
}

int WebhookChannel::Send(const Notice& notice, std::string& error)
{
    EnsureCurlStarted();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) {
        error = "libcurl could not start a request";
        return -1;
    }
    HttpRequest request;
    request.url = settings_.url;
    request.post = true;
    request.postData = settings_.plain_text ? NoticeLine(notice) : JsonBody(notice);
    request.headers = {settings_.plain_text ? "Content-Type: text/plain; charset=utf-8"
                                            : "Content-Type: application/json; charset=utf-8"};
    request.limits = settings_.limits;
    HttpBody answer;
    answer.Allocate();
    const HttpOutcome outcome = PerformHttp(handle.get(), request, answer);
    if (outcome.error != CURLE_OK) {
        error = curl_easy_strerror(outcome.error);
        return -1;
    }
    // Reached only when the transfer itself succeeded: 204 is taken, 404 fails as "HTTP 404".
    if (outcome.status < 200 || outcome.status > 299) {
        error = "HTTP " + std::to_string(outcome.status);
        return -1;
    }
    return 0;
}
