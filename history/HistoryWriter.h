#pragma once
// The one writer of history.db for every account. A finished round is handed
// over with Add, which only queues it (cheap enough for a scan strand); a
// thread of its own writes what has queued up in one transaction, at most one
// a second, so that a thousand accounts cost a commit a second, not a
// thousand.
//
// When the database cannot be written (a full disk, a read-only folder) the
// failure is reported once, until a write succeeds again, and the rounds go
// on: their records wait in memory, at most `maxQueued` of them, the oldest
// dropped beyond that, and are written when the database takes them again.

#include "history/HistoryStore.h"
#include "history/RoundRecord.h"
#include "history/RoundSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct HistoryWriterOptions {
    std::string folder;
    // Rounds older than this many days are dropped (their daily sums stay);
    // 0 keeps them for ever.
    int keepRoundsDays = 0;
    size_t maxQueued = 100000;
    std::chrono::milliseconds interval {1000};
};

class HistoryWriter final : public IRoundSink {
public:
    // Called on the writer's thread: a failure (once), or news such as an
    // unreadable file moved aside. The same texts wait for TakeNews.
    using Report = std::function<void(const std::string&)>;
    // Opens the store; the default opens history.db in the options' folder.
    using Opener = std::function<bool(HistoryStore&, std::string& message)>;

    HistoryWriter(HistoryWriterOptions options, Report report = {}, Opener opener = {});
    // Writes what is queued (one last try) and stops the thread.
    ~HistoryWriter() override;
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void Add(const RoundRecord& record) override;
    // Waits until every record added before the call is written, or a write
    // tried after the call failed.
    void Flush();
    // Records given up because the queue was full.
    uint64_t Dropped() const;
    std::string TakeNews() override;

private:
    void Run();
    bool WriteBatch(const std::vector<RoundRecord>& batch);
    void Fail(const std::string& error);
    void Say(const std::string& text);
    void Requeue(std::vector<RoundRecord>& batch);

    const HistoryWriterOptions options_;
    const Report report_;
    const Opener opener_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable handled_;
    std::deque<RoundRecord> queue_;
    uint64_t added_ = 0;
    uint64_t done_ = 0; // written or dropped
    uint64_t failures_ = 0;
    uint64_t dropped_ = 0;
    bool stop_ = false;
    std::string news_;

    // The writer thread's own.
    HistoryStore store_;
    bool failing_ = false;

    std::thread thread_;
};
