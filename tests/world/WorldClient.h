#pragma once
// A scripted game client over a plain loopback socket: it writes the
// handshake and packets byte for byte and reads what the world answers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Packet {
    int command = 0;
    int length = 0;
    std::string body;

    template <class Message>
    Message As() const
    {
        Message m;
        m.ParseFromString(body);
        return m;
    }
};

class WorldClient {
public:
    explicit WorldClient(uint16_t port);
    ~WorldClient();
    WorldClient(const WorldClient&) = delete;
    WorldClient& operator=(const WorldClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Handshake(const std::string& uid, const std::string& secret);
    void SendRaw(const std::string& bytes);
    void Send(int command, const std::string& body, uint32_t reserved = 0);
    template <class Message>
    void Send(const Message& m)
    {
        Send(Command(Message::descriptor()->name()), m.SerializeAsString());
    }

    // The next packet, or nothing when none comes within the wait.
    std::optional<Packet> Read(int waitMs = 2000);
    // Packets up to and including the first of this command.
    std::vector<Packet> ReadUntil(int command, int waitMs = 2000);
    template <class Message>
    std::optional<Message> Expect(int waitMs = 2000)
    {
        const auto packets = ReadUntil(Command(Message::descriptor()->name()), waitMs);
        if (packets.empty() || packets.back().command != Command(Message::descriptor()->name()))
            return std::nullopt;
        return packets.back().template As<Message>();
    }
    // Exactly n bytes as they come, or fewer when the stream ends.
    std::string ReadBytes(size_t n, int waitMs = 2000);
    // True once the world has closed the connection.
    bool ClosedByPeer(int waitMs = 2000);

    static int Command(const std::string& name);

private:
    int fd_ = -1;
};
