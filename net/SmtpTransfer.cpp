/*
 * Sends one mail in a single blocking libcurl transfer on a handle made for that call. SendMail
 * sets the envelope and the login, ReadMessage feeds the message text from memory, and a failure
 * is put into words from libcurl's code and its error buffer.
 */
#include "net/SmtpTransfer.h"

#include "net/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Refers to the caller's message without a copy, so the request must outlive the transfer.
struct Reading {
    const std::string& text;
    size_t at = 0;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* reading = static_cast<Reading*>(user);
    // Once at reaches the end this gives 0, which tells libcurl that the message is complete.
    const size_t n = std::min(size * count, reading->text.size() - reading->at);
    std::memcpy(buffer, reading->text.data() + reading->at, n);
    reading->at += n;
    return n;
}

} // namespace

int SendMail(const MailRequest& request, std::string& error)
{
    EnsureCurlStarted();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(nullptr, curl_slist_free_all);
    if (!handle) {
        error = "libcurl could not start a request";
        return -1;
    }
    for (const std::string& to : request.to)
        recipients.reset(curl_slist_append(recipients.release(), ("<" + to + ">").c_str()));
    CURL* curl = handle.get();
    Reading reading{request.message};
    char answer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail when TLS cannot be had, rather than go on in plain
    // text.
    if (request.starttls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!request.ca_file.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.ca_file.c_str());
    if (!request.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + request.from + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &reading);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Connecting gets at most 15 seconds of the whole: a timeout of 30 gives 15, one of 10 gives
    // 10.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(request.timeout_seconds, 15L));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeout_seconds);
    // libcurl writes here during the transfer, so the buffer must live until perform returns. It
    // stays empty when there is no detail to add.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, answer);
    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK)
        return 0;
    error = curl_easy_strerror(result);
    if (answer[0] != '\0' && error != answer)
        error += std::string(": ") + answer;
    return -1;
}
