/*
 * Serves one client at a time on a background thread. The constructor opens the listener and
 * starts the thread; Serve accepts a connection, reads from it once and hands it to Answer, which
 * writes what the mode asks for until a send fails or the atomic stop_ is set. The destructor sets
 * that flag and joins the thread, so the peer lives exactly as long as the object.
 */
#include "HostilePeer.h"

#include "../support/LoopbackListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <string_view>
#include <vector>

namespace {

bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop drops what went out and goes on with
        // the rest. Without MSG_NOSIGNAL a write to a client that hung up could end the test
        // process with SIGPIPE.
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// One chunk of a chunked body.
bool SendChunk(int fd, std::string_view data)
{
    char size[32];
    // The size is written in hexadecimal: 16384 bytes are announced as 4000. A size of 0 would end
    // the body, so callers pass at least one byte.
    const int length = std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return SendAll(fd, std::string_view(size, static_cast<size_t>(length))) && SendAll(fd, data) &&
           SendAll(fd, "\r\n");
}

// Stops short of the blank line, so that a mode can add a header before closing the block.
constexpr char kChunkedHeaders[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n";

} // namespace

HostilePeer::HostilePeer(Mode mode) : mode_(mode)
{
    listener_ = ListenOnLoopback(8, port_);
    thread_ = std::thread([this] { Serve(); });
}

HostilePeer::~HostilePeer()
{
    stop_ = true;
    // Wakes a poll that is still waiting. The close comes after the join, so Serve never uses a
    // descriptor number that was already given back.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
}

void HostilePeer::Serve()
{
    while (!stop_) {
        pollfd ready{listener_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        char request[4096];
        (void)recv(client, request, sizeof request, 0);
        Answer(client);
        close(client);
    }
}

// Sends until the client hangs up or the test ends.
void HostilePeer::Answer(int client)
{
    const std::string plain(16384, 'a');
    switch (mode_) {
    case Mode::Endless:
        if (!SendAll(client, std::string(kChunkedHeaders) + "\r\n"))
            return;
        while (!stop_ && SendChunk(client, plain)) {
        }
        return;
    case Mode::EndlessGzip: {
        if (!SendAll(client, std::string(kChunkedHeaders) + "Content-Encoding: gzip\r\n\r\n"))
            return;
        z_stream zip{};
        deflateInit2(&zip, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        std::vector<unsigned char> zeros(1 << 20), out(1 << 16);
        bool open = true;
        while (!stop_ && open) {
            zip.next_in = zeros.data();
            zip.avail_in = static_cast<uInt>(zeros.size());
            do {
                zip.next_out = out.data();
                zip.avail_out = static_cast<uInt>(out.size());
                // The sync flush pushes out all input so far without finishing the stream, so each
                // round reaches the client.
                deflate(&zip, Z_SYNC_FLUSH);
                const size_t made = out.size() - zip.avail_out;
                // made may be 0 when the call before exactly filled the buffer; sending that as a
                // chunk would end the body.
                open = made == 0 || SendChunk(client, {reinterpret_cast<char*>(out.data()), made});
            } while (open && zip.avail_out == 0);
        }
        deflateEnd(&zip);
        return;
    }
    case Mode::Trickle:
        if (!SendAll(client, std::string(kChunkedHeaders) + "\r\n"))
            return;
        while (!stop_ && SendChunk(client, "a"))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return;
    case Mode::HugeLength:
        if (!SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\n"))
            return;
        while (!stop_ && SendAll(client, plain)) {
        }
        return;
    }
}
