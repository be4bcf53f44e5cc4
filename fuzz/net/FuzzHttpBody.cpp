// An answer's body as a server could send it, decoded by libcurl and kept
// in the clients' body buffer. The first byte picks the status, the
// content encoding, whether a length is announced and the body's bound; the
// rest is the body. Whatever the body, the buffer never holds more than the
// bound, and an answer that is not a 200 leaves it as it was.
//
// A peer on loopback serves the answer: a thread of the fuzzer's own that
// answers each connection with the answer of the run that made it.

#include "net/HttpBody.h"
#include "net/HttpTransfer.h"
#include "tests/support/LoopbackListener.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

const char* const kEncodings[] = {nullptr, "gzip", "deflate", "identity"};
const int kStatuses[] = {200, 200, 200, 404};
const size_t kBounds[] = {64 * 1024, 100, 1, 4096};

class AnswerPeer {
public:
    AnswerPeer() : listener_(ListenOnLoopback(8, port_))
    {
        if (listener_ < 0)
            std::abort();
        std::thread([this] { Serve(); }).detach();
    }
    uint16_t Port() const { return port_; }
    void SetAnswer(std::string answer)
    {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    void Serve()
    {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[1024];
            ssize_t got = 0;
            while (request.find("\r\n\r\n") == std::string::npos && (got = recv(client, buffer, sizeof buffer, 0)) > 0)
                request.append(buffer, static_cast<size_t>(got));
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            // The client may hang up early (a body past its bound): no signal.
            for (size_t sent = 0; sent < answer.size() && got > 0;) {
                got = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                sent += got > 0 ? static_cast<size_t>(got) : 0;
            }
            close(client);
        }
    }

    uint16_t port_ = 0;
    int listener_;
    std::mutex mutex_;
    std::string answer_;
};

std::string Answer(uint8_t choice, std::string_view body)
{
    std::string answer = "HTTP/1.1 " + std::to_string(kStatuses[choice % 4]) + " X\r\nConnection: close\r\n";
    if (const char* encoding = kEncodings[(choice / 4) % 4])
        answer += std::string("Content-Encoding: ") + encoding + "\r\n";
    if ((choice & 0x40) == 0)
        answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    answer += "\r\n";
    answer.append(body);
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024)
        return 0;
    static AnswerPeer peer;
    static CURL* handle = [] {
        EnsureCurlStarted();
        return curl_easy_init();
    }();
    peer.SetAnswer(Answer(data[0], {reinterpret_cast<const char*>(data) + 1, size - 1}));

    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/";
    request.limits = HttpLimits{2, 2, 5, kBounds[(data[0] >> 4) % 4]};
    const std::string before = "k";
    HttpBody body;
    body.Append(before.data(), before.size());
    const HttpOutcome outcome = PerformHttp(handle, request, body);
    if (outcome.status == 200 ? body.Length() > request.limits.maxBody : body.View() != before)
        std::abort();
    return 0;
}
