/*
 * Runs one client connection as a chain of asynchronous reads: handshake length, handshake text,
 * then header, body and dispatch in a loop. Replies and pushed messages meet in Enqueue, which
 * applies the faults and fills out_, and WriteNext empties that queue one write at a time. Each
 * pending handler holds a shared pointer to the connection, which keeps it alive. The members have
 * no lock: handlers run on the socket's executor, and other threads get in only through Push and
 * Close, which post there.
 */
#include "world/GameConnection.h"

#include "world/WorldCommands.h"

#include <atomic>

namespace world {
namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kMinHandshake = 4;   // "a,u," at the least
constexpr size_t kMaxHandshake = 512;
// The client's request buffer holds 8096 bytes, header included.
constexpr size_t kMaxRequestBody = 8088;
constexpr int kBadCommand = 1025;
// Bytes that never decode: a field key whose varint does not end.
const std::string kMalformedBody = "\xff\xff\xff";

int Be16(const unsigned char* p)
{
    return (p[0] << 8) | p[1];
}

void PutBe16(std::string& s, int v)
{
    s.push_back(static_cast<char>((v >> 8) & 0xff));
    s.push_back(static_cast<char>(v & 0xff));
}

// A valid message that is as large as asked for; a size above 32761 makes
// a length field that a reader of signed 16-bit lengths takes as negative.
std::string OversizedPacket(int bytes)
{
    // Ids are added until fewer than two bytes of room are left; a size below 2 gives an empty
    // body.
    MseLimit m;
    while (static_cast<int>(m.ByteSizeLong()) + 2 <= bytes)
        m.add_limitedid(1);
    return Frame(CommandOf("MseLimit"), m.SerializeAsString());
}

// Counting up before use makes the first id 1, so 0 stays free to mean "no owner yet" in
// FaultSwitches.
std::atomic<uint64_t> lastId{0};

} // namespace

std::string Frame(int command, const std::string& body)
{
    std::string packet;
    packet.reserve(kHeaderSize + body.size());
    // The length leaves out its own two bytes: a body of 10 gives 16 in a packet of 18. The 16-bit
    // field has room for bodies up to 65529 bytes.
    PutBe16(packet, static_cast<int>(6 + body.size()));
    PutBe16(packet, command);
    packet.append(4, '\0');
    packet += body;
    return packet;
}

GameConnection::GameConnection(asio::ip::tcp::socket socket, ServerParts& parts)
    : socket_(std::move(socket)), parts_(parts), id_(++lastId)
{
}

void GameConnection::Start()
{
    // Answers are many small packets; waiting to merge them only adds delay.
    std::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    ReadHandshakeLength();
}

void GameConnection::ReadHandshakeLength()
{
    asio::async_read(socket_, asio::buffer(head_, 2), [self = shared_from_this()](std::error_code ec, size_t) {
        if (ec)
            return self->Shut();
        const size_t n = static_cast<size_t>(Be16(self->head_));
        // No account is known yet, so the violation goes to uin 0. The lower bound also guarantees
        // that Authenticate can search from index 2.
        if (n < kMinHandshake || n > kMaxHandshake) {
            self->Violation(0, "handshake length " + std::to_string(n));
            return self->Shut();
        }
        self->ReadHandshakeText(n);
    });
}

void GameConnection::ReadHandshakeText(size_t n)
{
    body_.resize(n);
    asio::async_read(socket_, asio::buffer(body_), [self = shared_from_this()](std::error_code ec, size_t) {
        if (ec)
            return self->Shut();
        self->Authenticate(self->body_);
    });
}

void GameConnection::Authenticate(const std::string& line)
{
    // "a," uid "," secret
    const size_t comma = line.find(',', 2);
    // The search starts behind the first comma. In "a,12,xyz" it finds index 4, so the uid is "12"
    // and the secret "xyz"; further commas would belong to the secret.
    if (line.compare(0, 2, "a,") != 0 || comma == std::string::npos) {
        Violation(0, "handshake form");
        return Shut();
    }
    const std::string uid = line.substr(2, comma - 2);
    bool secretOk = false;
    const uint32_t uin = parts_.game.Authenticate(uid, line.substr(comma + 1), &secretOk);
    if (uin == 0 || !secretOk) {
        Violation(uin, uin == 0 ? "handshake names an unknown uid" : "handshake with a wrong secret");
        return Shut();
    }
    // From here on Shut will detach the account; a connection that failed earlier never touches
    // the server's table.
    uin_ = uin;
    // Attach comes before SetOnline: an older connection that closes meanwhile is then no longer
    // the current one, so its Detach cannot mark the account offline again.
    parts_.attach(uin_, shared_from_this());
    parts_.game.SetOnline(uin_, true);
    MseAuthState auth;
    auth.set_pass(true);
    Enqueue(Out(auth));
    ReadHeader();
}

void GameConnection::ReadHeader()
{
    asio::async_read(socket_, asio::buffer(head_, kHeaderSize), [self = shared_from_this()](std::error_code ec, size_t) {
        if (ec)
            return self->Shut();
        const int length = Be16(self->head_);
        const int command = Be16(self->head_ + 2);
        if (length < 6) {
            // Nothing after this can be framed again.
            self->Violation(self->uin_, "packet length " + std::to_string(length));
            return self->Shut();
        }
        // This is counted but not fatal, because the length still tells where the packet ends.
        if (self->head_[4] | self->head_[5] | self->head_[6] | self->head_[7])
            self->Violation(self->uin_, "reserved header bytes not zero");
        // A length of 16 leaves a body of 10, and 6 an empty one. Even a body that Dispatch will
        // refuse is read whole, so that the next header is found in the right place.
        self->ReadBody(command, static_cast<size_t>(length - 6));
    });
}

void GameConnection::ReadBody(int command, size_t n)
{
    body_.resize(n);
    asio::async_read(socket_, asio::buffer(body_), [self = shared_from_this(), command](std::error_code ec, size_t) {
        if (ec)
            return self->Shut();
        // The next header is read only after the dispatch, so requests are handled one at a time
        // and body_ can be reused.
        self->Dispatch(command);
        self->ReadHeader();
    });
}

void GameConnection::Dispatch(int command)
{
    if (!IsClientCommand(command))
        return Violation(uin_, "unknown command " + std::to_string(command));
    if (body_.size() > kMaxRequestBody)
        return Violation(uin_, "request body of " + std::to_string(body_.size()) + " bytes");
    parts_.figures.Request(uin_, command);
    // The request is already counted, but the game never sees it, so it changes nothing there.
    if (parts_.faults.Of(uin_, id_).silentOn == command)
        return;
    Replies replies;
    const int result = parts_.game.Handle(uin_, command, body_, replies);
    if (result == kBadBody)
        Violation(uin_, NameOf(command) + " body does not decode");
    else if (result == kNotServed)
        Violation(uin_, NameOf(command) + " is not a request this server serves");
    for (const Outgoing& o : replies)
        Enqueue(o);
}

void GameConnection::Violation(uint32_t uin, const std::string& what)
{
    parts_.figures.Violation(uin);
    if (parts_.log)
        parts_.log("account " + std::to_string(uin) + ": protocol violation: " + what);
}

void GameConnection::Push(Outgoing message)
{
    asio::post(socket_.get_executor(), [self = shared_from_this(), m = std::move(message)] { self->Enqueue(m); });
}

void GameConnection::Enqueue(const Outgoing& message)
{
    if (closed_ || closeWhenWritten_)
        return;
    const Faults f = parts_.faults.Of(uin_, id_);
    // Counts messages, including those silenced below, but not the extra packets of the one-shot
    // faults. With silentAfterPackets at 3, messages 1 to 3 go out and the fourth is dropped.
    ++sent_;
    if (f.silentAfterPackets > 0 && sent_ > f.silentAfterPackets)
        return;
    std::string packets;
    if (f.badCommandHeader)
        packets += Frame(kBadCommand, "");
    if (f.oversizedBody > 0)
        packets += OversizedPacket(f.oversizedBody);
    if (f.badCommandHeader || f.oversizedBody > 0)
        parts_.faults.UseOneShots(uin_);
    packets += Frame(message.command, message.command == f.malformedBodyOf ? kMalformedBody : message.body);
    if (f.bytewise) {
        // Each byte becomes a queue entry and so a write of its own.
        for (char c : packets)
            out_.emplace_back(1, c);
    } else {
        out_.push_back(std::move(packets));
    }
    // At 2, the second message is still queued; later ones are refused at the top, and WriteNext
    // closes once the queue is empty.
    if (f.dropAfterPackets > 0 && sent_ >= f.dropAfterPackets)
        closeWhenWritten_ = true;
    WriteNext();
}

void GameConnection::WriteNext()
{
    if (writing_)
        return;
    if (out_.empty()) {
        if (closeWhenWritten_)
            Shut();
        return;
    }
    // Only one write may be pending, or the bytes of two packets could mix. The front string must
    // stay in place until the handler runs; appending to a deque does not move it.
    writing_ = true;
    asio::async_write(socket_, asio::buffer(out_.front()), [self = shared_from_this()](std::error_code ec, size_t) {
        self->writing_ = false;
        self->out_.pop_front();
        if (ec)
            return self->Shut();
        self->WriteNext();
    });
}

void GameConnection::Close()
{
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Shut(); });
}

void GameConnection::Shut()
{
    // A failing read and a failing write can both end up here; only the first may close and
    // detach.
    if (closed_)
        return;
    closed_ = true;
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    if (uin_ != 0)
        parts_.detach(uin_, this);
}

} // namespace world
