#pragma once
// Many accounts on few threads: each account's work is a strand, a task
// that runs when it is due, on one of a small pool of threads, never on two
// at once. Due times live in one queue that a single thread waits on (the
// clock's wait), so an account whose work is not due costs no wake-up.
// Work that blocks (a web request, a connect, a dialog) goes to a second
// small pool, so that it never holds the ticks of other accounts back.

#include "base/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

class TaskScheduler {
public:
    static constexpr int kBlockingThreads = 8;

    class Strand {
    public:
        // task runs on a pool thread whenever the strand is due.
        Strand(TaskScheduler& scheduler, std::function<void()> task);
        // After it returns the task and the strand's jobs never run again:
        // it waits for a run or job in progress. Never from inside them.
        ~Strand();
        Strand(const Strand&) = delete;
        Strand& operator=(const Strand&) = delete;

        // Any thread: the task runs once the clock's monotonic reading is
        // dueMs, or soon after; of several requests before it runs, the
        // earliest holds.
        void RunAt(int64_t dueMs);
        void RunNow();
        // From inside the task: job runs on the blocking pool, and the task
        // does not run again before job has returned (a RunAt meanwhile waits
        // for that). Its memory effects are seen by the next run.
        void Block(std::function<void()> job);
        // Any thread: job runs on the blocking pool beside the strand, not in
        // turn with it.
        void Beside(std::function<void()> job);

    private:
        friend class TaskScheduler;

        TaskScheduler& scheduler_;
        std::function<void()> task_;
        // All below under the scheduler's lock.
        int64_t due_ = IClock::kNever;
        bool queued_ = false;
        bool running_ = false;
        bool blocked_ = false;
        int side_jobs_ = 0;
        bool removed_ = false;
    };

    // workers 0: one per CPU the process may use (UsableCpus), at least two.
    explicit TaskScheduler(IClock& clock, int workers = 0);
    // Every strand must be gone first.
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    IClock& Clock() const { return clock_; }

    // A run that starts more than this after its due time is a late tick.
    static constexpr int64_t kLateMs = 250;
    struct Load {
        size_t queued = 0;       // strands waiting for their due time now
        uint64_t late_runs = 0;  // late ticks since the start
    };
    // Any thread.
    Load CurrentLoad() const;

private:
    class LeaderWait;
    using DueQueue = std::set<std::pair<int64_t, Strand*>>;

    void Work();
    void RunTask(std::unique_lock<std::mutex>& lock, Strand& strand);
    void Lead(std::unique_lock<std::mutex>& lock);
    // Puts a strand that is not running or blocked into the due queue.
    void Enqueue(Strand& strand);
    void Dequeue(Strand& strand);
    void WakeLeader();
    // The end of a run or a job: the strand may go back into the queue.
    void Settle(Strand& strand);

    void StartJob(std::function<void()> job);
    void ServeJobs();

    IClock& clock_;
    mutable std::mutex mutex_;
    // Followers wait here for the lead; the leader waits on leader_wake_.
    std::condition_variable idle_;
    std::condition_variable leader_wake_;
    // Strands wait here for a run or job to end.
    std::condition_variable settled_;
    DueQueue queue_;
    bool stopping_ = false;
    bool have_leader_ = false;
    // The leader's clock moves on when the pool is idle: it asked whether it is.
    bool leader_watches_idle_ = false;
    int64_t leader_deadline_ = IClock::kNever;
    uint64_t wake_count_ = 0;
    uint64_t late_runs_ = 0;
    int running_ = 0;
    // Jobs that hold a strand, queued or running: a test clock waits for them.
    int blocking_ = 0;

    std::condition_variable job_ready_;
    std::deque<std::function<void()>> jobs_;
    int idle_job_threads_ = 0;
    std::vector<std::thread> job_threads_;
    std::vector<std::thread> workers_;
};
