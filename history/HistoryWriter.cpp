/*
 * Moves finished rounds from the threads that add them to the database, through a bounded queue
 * and one background thread. Run takes the whole queue as a batch, WriteBatch opens the store if
 * needed and writes it, and Requeue puts a failed batch back. mutex_ guards the queue, the
 * counters, stop_ and news_; store_ and failing_ belong to the background thread.
 */
#include "history/HistoryWriter.h"

#include <ctime>
#include <utility>

// thread_ is the last member declared, so the queue, the mutex and the store are built before Run
// starts using them.
HistoryWriter::HistoryWriter(HistoryWriterOptions options, Report report, Opener opener)
    : options_(std::move(options)), report_(std::move(report)), opener_(std::move(opener)),
      thread_([this] { Run(); })
{
}

HistoryWriter::~HistoryWriter()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HistoryWriter::Add(const RoundRecord& record)
{
    {
        std::lock_guard lock(mutex_);
        ++added_;
        queue_.push_back(record);
        if (queue_.size() > options_.maxQueued) {
            queue_.pop_front();
            ++dropped_;
            // A dropped record counts as done, or a Flush waiting for it might never reach its
            // target.
            ++done_;
        }
    }
    wake_.notify_one();
}

void HistoryWriter::Flush()
{
    std::unique_lock lock(mutex_);
    const uint64_t target = added_;
    const uint64_t failures = failures_;
    handled_.wait(lock, [&] { return done_ >= target || failures_ != failures; });
}

uint64_t HistoryWriter::Dropped() const
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::string HistoryWriter::TakeNews()
{
    std::lock_guard lock(mutex_);
    return std::exchange(news_, {});
}

void HistoryWriter::Say(const std::string& text)
{
    // mutex_ is not held here, so the report may itself call Add or TakeNews.
    if (report_) {
        report_(text);
    }
    std::lock_guard lock(mutex_);
    news_ = text;
}

void HistoryWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        // An empty queue here means stop_ is set; records still queued at the stop are written
        // first.
        if (queue_.empty()) {
            return;
        }
        std::vector<RoundRecord> batch(queue_.begin(), queue_.end());
        queue_.clear();
        lock.unlock();
        const bool written = WriteBatch(batch);
        lock.lock();
        if (written) {
            done_ += batch.size();
        } else {
            ++failures_;
            Requeue(batch);
        }
        handled_.notify_all();
        if (stop_ && !written) {
            return; // the last try at the end failed: nothing more to wait for
        }
        // Add's wake-ups do not end this wait, only stop_ does, so records gather for the next
        // batch.
        wake_.wait_for(lock, options_.interval, [&] { return stop_; });
    }
}

// Puts a batch that could not be written back before the records that came
// meanwhile, keeping the newest when they are more than the queue holds.
void HistoryWriter::Requeue(std::vector<RoundRecord>& batch)
{
    // With maxQueued 3, a batch of 1, 2 and newcomers 3, 4 give 1, 2, 3, 4, and record 1 is
    // dropped.
    queue_.insert(queue_.begin(), batch.begin(), batch.end());
    while (queue_.size() > options_.maxQueued) {
        queue_.pop_front();
        ++dropped_;
        ++done_;
    }
}

bool HistoryWriter::WriteBatch(const std::vector<RoundRecord>& batch)
{
    std::string message;
    if (!store_.IsOpen()) {
        const bool opened = opener_ ? opener_(store_, message) : store_.Open(options_.folder, message);
        if (!opened) {
            Fail(message);
            return false;
        }
        if (!message.empty()) {
            Say(message);
        }
    }
    if (!store_.Write(batch, message)) {
        Fail(message);
        return false;
    }
    failing_ = false;
    // Every batch, not now and then: with the index on end times a delete
    // that finds nothing costs a lookup.
    if (options_.keepRoundsDays > 0) {
        const int64_t before = std::time(nullptr) - int64_t {options_.keepRoundsDays} * 86400;
        // A failed clean-up does not fail the batch: its records are already stored, and queuing
        // them again would hand them to Write twice.
        if (!store_.DropRoundsBefore(before, message)) {
            Say("history.db: old rounds could not be dropped: " + message);
        }
    }
    return true;
}

void HistoryWriter::Fail(const std::string& error)
{
    if (failing_) {
        return;
    }
    failing_ = true;
    Say("history.db cannot be written (" + error + "); the rounds go on and wait in memory, at most " +
            std::to_string(options_.maxQueued) + " of them, the oldest dropped beyond that");
}
