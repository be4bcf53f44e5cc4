/*
 * Runs a game session against a real loopback connection, so that a test can hand it encoded
 * server messages and read back what it sent. Dispatch passes a body straight to the session; only
 * the session's own requests cross the socket, where TakeRequests cuts the byte stream into
 * packets. Reading the requests uses them up, and ForgetSetup relies on that to drop what a case's
 * preparation sent.
 */
#include "tests/handlers/HandlerHarness.h"

#include "net/CommandTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

void HandlerPanel::AppendLog(const std::string& text)
{
    RecordingPanel::AppendLog(text);
    requestLengthAtLine.push_back(session != nullptr ? session->RequestLength() : 0);
}

LoopbackPeer::LoopbackPeer()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is left 0, so bind picks a free one; getsockname then writes it into address for
    // Port().
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 1) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "no loopback listener";
        return;
    }
    port_ = ntohs(address.sin_port);
}

LoopbackPeer::~LoopbackPeer()
{
    if (peer_ >= 0)
        close(peer_);
    if (listener_ >= 0)
        close(listener_);
}

void LoopbackPeer::Accept()
{
    peer_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(peer_, 0);
}

std::vector<SentRequest> LoopbackPeer::TakeRequests()
{
    // Sends on loopback arrive at once; a short quiet spell ends the read.
    pollfd wait{peer_, POLLIN, 0};
    char buffer[4096];
    // A connection that stays open costs each call at least these 50 ms, since only a quiet spell,
    // a close or an error ends the loop.
    while (poll(&wait, 1, 50) > 0) {
        const ssize_t got = recv(peer_, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        pending_.append(buffer, static_cast<size_t>(got));
    }
    std::vector<SentRequest> requests;
    // The 8-byte header starts with a big-endian length that leaves out its own two bytes, then a
    // big-endian command. Header bytes 00 0A 00 05 give size 12, command 5 and a 4-byte body.
    while (pending_.size() >= 8) {
        const auto byte = [this](size_t i) { return static_cast<unsigned char>(pending_[i]); };
        const size_t size = ((byte(0) << 8) | byte(1)) + 2u;
        // A packet only partly here stays in pending_ until the next call.
        if (pending_.size() < size)
            break;
        requests.push_back({(byte(2) << 8) | byte(3), pending_.substr(8, size - 8)});
        pending_.erase(0, size);
    }
    return requests;
}

HandlerHarness::HandlerHarness()
{
    const std::string dir = std::string(VENDRA_TEST_DIR) + "/fixtures/";
    EXPECT_EQ(data.LoadItems(dir + "items.xml"), 0);
    EXPECT_EQ(data.LoadPromotions(dir + "promotion.xml"), 0);
    panel.session = &session;
    // The listen backlog lets Connect finish before Accept is called, which is why both can run on
    // one thread.
    EXPECT_TRUE(connection_.Connect("127.0.0.1", peer_.Port()));
    peer_.Accept();
}

HandlerHarness::~HandlerHarness()
{
    connection_.SetClosing();
    connection_.Close();
}

std::string HandlerHarness::Fixture(const std::string& fixture)
{
    std::ifstream file(std::string(HANDLER_FIXTURE_DIR) + "/" + fixture + ".bin", std::ios::binary);
    EXPECT_TRUE(file.good()) << fixture;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

int HandlerHarness::Dispatch(const std::string& message, const std::string& body)
{
    const int command = CommandTable().Find(message);
    EXPECT_GT(command, 0) << message;
    return session.DispatchCommand(command, reinterpret_cast<const uint8_t*>(body.data()),
        static_cast<int>(body.size()));
}

std::vector<SentRequest> HandlerHarness::Sent()
{
    return peer_.TakeRequests();
}

std::vector<std::string> HandlerHarness::SentNames()
{
    std::vector<std::string> names;
    for (const SentRequest& request : peer_.TakeRequests()) {
        const char* name = CommandTable::NameOf(request.command);
        // A command without a name is listed by its number.
        names.push_back(name != nullptr ? name : std::to_string(request.command));
    }
    return names;
}

// Clears the recordings only: the session keeps its state, round step and pending restocks, and
// pages keeps the values last shown.
void HandlerHarness::ForgetSetup()
{
    panel.Clear();
    panel.requestLengthAtLine.clear();
    panel.statsShown = 0;
    panel.toggles = 0;
    pages.calls.clear();
    peer_.TakeRequests();
}

void InStore2(HandlerHarness& h)
{
    ASSERT_EQ(h.Dispatch("MseMapInfo", HandlerHarness::Fixture("MseMapInfo.store2")), 0);
}

void InStore(HandlerHarness& h, int32_t index)
{
    MseMapInfo store;
    store.set_mapindex(index);
    ASSERT_EQ(Deliver(h.session, store), 0);
}

void BagHolds(HandlerHarness& h, int32_t typeId, int32_t count)
{
    MseBagInfo bag;
    BagItem& item = *bag.add_goods();
    item.set_typeid_(typeId);
    item.set_count(count);
    ASSERT_EQ(Deliver(h.session, bag), 0);
}

SetGood Restock(const char* shelf, int32_t type, int32_t num)
{
    SetGood action;
    action.set_shelfid(shelf);
    action.set_typeid_(type);
    action.set_num(num);
    return action;
}

void RestocksSent(HandlerHarness& h, const std::vector<SetGood>& requests)
{
    // Remember only fills the list of awaited answers; nothing goes to the peer.
    for (const SetGood& request : requests)
        h.session.Restocking().Remember(request);
}

void SevenGuestsWelcomed(HandlerHarness& h)
{
    MseAddGuests group;
    for (int32_t id = 1; id <= 7; ++id)
        group.add_guest()->set_id(id);
    ASSERT_EQ(Deliver(h.session, group), 0);
    h.session.Welcoming().Welcome();
}
