// Receive path throughput over loopback: the game connection's receive
// thread, batches and the walk over their packets, against a plain loop that only reads the same byte
// stream from a socket (the limit). Compare items_per_second (packets per
// second) of the two at equal packet size, from one run:
//   bench_net --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "net/CVendraSock.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <semaphore>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The stream is cut to whole packets: size 14 gives 74898 packets, or 1048572 bytes.
constexpr int kStreamBytes = 1 << 20;

std::vector<uint8_t> MakeStream(int packetSize, int packets)
{
    std::vector<uint8_t> stream(static_cast<size_t>(packetSize) * static_cast<size_t>(packets));
    for (int i = 0; i < packets; ++i) {
        uint8_t* packet = stream.data() + static_cast<size_t>(i) * static_cast<size_t>(packetSize);
        // The first two bytes hold the length after themselves, high byte first: a packet of 2000
        // bytes stores 1998 as 07 CE. The bytes not set here stay zero.
        packet[0] = static_cast<uint8_t>((packetSize - 2) >> 8);
        packet[1] = static_cast<uint8_t>(packetSize - 2);
        packet[2] = 0x02;
        packet[3] = 0x44;
    }
    return stream;
}

// A listening socket on 127.0.0.1; Accept() gives the server end.
struct Listener {
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so bind lets the kernel pick a free one, and getsockname reads it
        // back for the client.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(fd, 1);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
    int Accept() const { return ::accept(fd, nullptr, nullptr); }

    int fd;
    uint16_t port;
};

// Writes the whole stream once per release of go, until stopped.
class Sender {
public:
    // The thread keeps a reference to stream and uses fd without owning it, so both must outlive
    // the Sender.
    Sender(int fd, const std::vector<uint8_t>& stream)
        : thread_([this, fd, &stream] {
              for (;;) {
                  go_.acquire();
                  if (stop_)
                      return;
                  size_t sent = 0;
                  while (sent < stream.size()) {
                      // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns
                      // a closed peer into an error return that ends the thread, where SIGPIPE
                      // would end the process.
                      const ssize_t n = ::send(fd, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
                      if (n <= 0)
                          return;
                      sent += static_cast<size_t>(n);
                  }
              }
          })
    {
    }
    ~Sender()
    {
        // Set before the release: the thread reads this plain bool only after an acquire, and the
        // semaphore makes the write visible to it.
        stop_ = true;
        go_.release();
        thread_.join();
    }
    void Go() { go_.release(); }

private:
    std::counting_semaphore<> go_{0};
    bool stop_ = false;
    // Declared last because members are initialised in this order: the thread uses go_ and stop_
    // as soon as it starts.
    std::thread thread_;
};

void SetCounters(benchmark::State& state, int packets)
{
    state.SetItemsProcessed(state.iterations() * packets);
    // Dividing and multiplying by the packet size counts only the bytes really sent, without the
    // remainder of kStreamBytes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kStreamBytes / state.range(0)) * state.range(0));
}

void BM_ReceiveBatches(benchmark::State& state)
{
    const int packetSize = static_cast<int>(state.range(0));
    const int packets = kStreamBytes / packetSize;
    const std::vector<uint8_t> stream = MakeStream(packetSize, packets);
    Listener listener;
    CVendraSock sock;
    sock.Connect("127.0.0.1", listener.port);
    // The client connects first on this same thread; the listen backlog completes the connection
    // before it is accepted.
    const int server = listener.Accept();
    sock.StartReceiver();
    {
        Sender sender(server, stream);
        PacketBatch batch;
        for (auto _ : state) {
            sender.Go();
            // An iteration ends only when every packet of its stream has been counted, so nothing
            // is left over for the next one to count.
            for (int got = 0; got < packets;) {
                if (sock.TakePackets(batch) == 0)
                    std::this_thread::yield();
                ForEachPacket(batch, [&](const uint8_t* packet, int) {
                    benchmark::DoNotOptimize(packet);
                    ++got;
                });
            }
        }
        // Comes before the end of the block, where the Sender's destructor joins its thread; a
        // send still waiting on a peer that no longer reads would hold up that join.
        sock.Close();
    }
    ::close(server);
    SetCounters(state, packets);
}

void BM_ReadLimit(benchmark::State& state)
{
    const int packetSize = static_cast<int>(state.range(0));
    const int packets = kStreamBytes / packetSize;
    const std::vector<uint8_t> stream = MakeStream(packetSize, packets);
    Listener listener;
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.port);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int server = listener.Accept();
    {
        Sender sender(server, stream);
        std::vector<uint8_t> buffer(65536);
        for (auto _ : state) {
            sender.Go();
            // Counts bytes, since a recv may return any part of the stream and may split packets.
            // The next stream is released only after this one is complete, so a read never mixes
            // two.
            for (size_t got = 0; got < stream.size();) {
                const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            benchmark::DoNotOptimize(buffer.data());
        }
        ::shutdown(client, SHUT_RDWR);
    }
    ::close(server);
    ::close(client);
    SetCounters(state, packets);
}

} // namespace

// Wall time is measured because sending and receiving also run on other threads, whose work the
// CPU time of the benchmark's own thread would leave out. The sizes give 74898 and 524 packets per
// iteration, so the small one shows the cost per packet and the large one the cost per byte.
BENCHMARK(BM_ReceiveBatches)->Arg(14)->Arg(2000)->UseRealTime();
BENCHMARK(BM_ReadLimit)->Arg(14)->Arg(2000)->UseRealTime();

BENCHMARK_MAIN();
