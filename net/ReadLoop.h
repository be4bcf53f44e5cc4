#pragma once
// One thread reads every game connection of the process: it waits on all
// of them at once (epoll) and lets the connection whose bytes arrived take
// them, into one buffer that all connections share. A connection costs no
// thread and no buffer of its own while it waits, nor while it connects.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class ReadLoop {
public:
    // What a registered connection does when its socket is readable.
    class Reader {
    public:
        virtual ~Reader() = default;
        // Loop thread: reads what there is into scratch (valid during the
        // call only). False when the connection is over: it is then removed.
        virtual bool OnReadable(uint8_t* scratch, size_t capacity) = 0;
        // Loop thread, for a descriptor added to wait for writability: it
        // is writable or has failed. It is removed after the call.
        virtual void OnWritable() {}
    };

    enum class Wait { Readable, Writable };

    static constexpr size_t kScratchSize = 65536;

    // The process's loop, started on first use and stopped at exit.
    static ReadLoop& Shared();

    ReadLoop();
    ~ReadLoop();
    ReadLoop(const ReadLoop&) = delete;
    ReadLoop& operator=(const ReadLoop&) = delete;

    // Watches fd for reader. An id for Remove, or 0 when it cannot be watched.
    uint64_t Add(int fd, Reader& reader, Wait wait = Wait::Readable);
    // After it returns the reader is never called again; a call in progress
    // on another thread is waited for. Also safe from inside the reader.
    void Remove(uint64_t id);

private:
    struct Entry {
        int fd;
        Reader* reader;
        Wait wait;
    };

    void Run();
    void Serve(uint64_t id);
    // Under mutex_.
    void Erase(std::unordered_map<uint64_t, Entry>::iterator entry);

    int epoll_ = -1;
    int wake_ = -1;
    std::atomic<bool> stop_{false};
    // Held while a reader runs and while the table changes.
    std::mutex mutex_;
    std::unordered_map<uint64_t, Entry> entries_;
    uint64_t nextId_ = 1;
    std::unique_ptr<uint8_t[]> scratch_;
    std::thread thread_;
};
