#include "base/TaskScheduler.h"

#include "base/UsableCpus.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// Tasks and jobs report their own failures as log lines; an exception that
// still escapes one is a fault worth a trace, but it ends only that piece of
// work, never a pool thread.
void RunContained(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "task scheduler: a task ended by an exception: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "task scheduler: a task ended by an exception\n");
    }
}

} // namespace

// The leader's view of a clock wait: cut short by new earlier work or the
// scheduler's end; idle when no task or blocking job is in progress.
class TaskScheduler::LeaderWait final : public ClockWaiter {
public:
    LeaderWait(TaskScheduler& scheduler, uint64_t seen) : scheduler_(scheduler), seen_(seen) {}

    bool Woken() override
    {
        // Takes the mutex itself, as WaitReal and Idle do, so Lead must release it before it waits
        // on the clock.
        std::lock_guard lock(scheduler_.mutex_);
        return WokenLocked();
    }

    void WaitReal(std::chrono::nanoseconds real) override
    {
        // Checking again under the lock keeps a wake-up that came after the last Woken from being
        // slept through.
        std::unique_lock lock(scheduler_.mutex_);
        if (!WokenLocked())
            scheduler_.leader_wake_.wait_for(lock, real);
    }

    bool Idle() override
    {
        std::lock_guard lock(scheduler_.mutex_);
        scheduler_.leader_watches_idle_ = true;
        // Woken counts as busy: the time must not jump past the new work.
        return scheduler_.running_ == 0 && scheduler_.blocking_ == 0 && !WokenLocked();
    }

private:
    bool WokenLocked() const { return scheduler_.stopping_ || scheduler_.wake_count_ != seen_; }

    TaskScheduler& scheduler_;
    const uint64_t seen_;
};

TaskScheduler::Strand::Strand(TaskScheduler& scheduler, std::function<void()> task)
    : scheduler_(scheduler), task_(std::move(task))
{
}

TaskScheduler::Strand::~Strand()
{
    std::unique_lock lock(scheduler_.mutex_);
    // Set before the wait, so that neither RunAt nor Settle queues the strand again. A strand
    // destroyed from its own task or job would wait here forever.
    removed_ = true;
    if (queued_)
        scheduler_.Dequeue(*this);
    scheduler_.settled_.wait(lock, [this] { return !running_ && !blocked_ && side_jobs_ == 0; });
}

void TaskScheduler::Strand::RunAt(int64_t dueMs)
{
    std::lock_guard lock(scheduler_.mutex_);
    // A request only brings the run forward: with 5000 set, 7000 is ignored and 3000 replaces it.
    // The old entry must leave the queue before due_ changes, because Dequeue finds it by that
    // value. While the strand runs or is blocked, due_ alone is kept for Settle to act on.
    if (removed_ || dueMs >= due_)
        return;
    if (queued_)
        scheduler_.Dequeue(*this);
    due_ = dueMs;
    if (!running_ && !blocked_)
        scheduler_.Enqueue(*this);
}

void TaskScheduler::Strand::RunNow()
{
    RunAt(scheduler_.clock_.SteadyMs());
}

void TaskScheduler::Strand::Block(std::function<void()> job)
{
    std::lock_guard lock(scheduler_.mutex_);
    // Set at once, so a task that calls this is not queued again when it returns, but only after
    // the job has ended.
    blocked_ = true;
    ++scheduler_.blocking_;
    scheduler_.StartJob([this, job = std::move(job)] {
        RunContained(job);
        std::lock_guard done(scheduler_.mutex_);
        blocked_ = false;
        --scheduler_.blocking_;
        scheduler_.Settle(*this);
    });
}

void TaskScheduler::Strand::Beside(std::function<void()> job)
{
    std::lock_guard lock(scheduler_.mutex_);
    // Leaves blocked_ and blocking_ alone, so the strand can run meanwhile and a manual clock may
    // move on; the strand's destructor still waits for the job.
    ++side_jobs_;
    scheduler_.StartJob([this, job = std::move(job)] {
        RunContained(job);
        std::lock_guard done(scheduler_.mutex_);
        --side_jobs_;
        scheduler_.settled_.notify_all();
    });
}

TaskScheduler::TaskScheduler(IClock& clock, int workers) : clock_(clock)
{
    if (workers <= 0)
        workers = std::max(2, UsableCpus());
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

TaskScheduler::~TaskScheduler()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        idle_.notify_all();
        leader_wake_.notify_all();
        job_ready_.notify_all();
    }
    // Workers are joined first, since a task still running may add to job_threads_.
    for (std::thread& worker : workers_)
        worker.join();
    for (std::thread& thread : job_threads_)
        thread.join();
}

TaskScheduler::Load TaskScheduler::CurrentLoad() const
{
    std::lock_guard lock(mutex_);
    return {queue_.size(), late_runs_};
}

void TaskScheduler::Work()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const int64_t now = queue_.empty() ? 0 : clock_.SteadyMs();
        if (!queue_.empty() && queue_.begin()->first <= now) {
            if (now - queue_.begin()->first > kLateMs)
                ++late_runs_;
            Strand& strand = *queue_.begin()->second;
            Dequeue(strand);
            // Cleared before the task starts, so that a RunAt during the run counts as a new
            // request.
            strand.due_ = IClock::kNever;
            // Someone must watch the queue while this thread runs the task.
            if (!have_leader_)
                idle_.notify_one();
            RunTask(lock, strand);
        } else if (!have_leader_) {
            Lead(lock);
        } else {
            idle_.wait(lock);
        }
    }
}

void TaskScheduler::RunTask(std::unique_lock<std::mutex>& lock, Strand& strand)
{
    strand.running_ = true;
    ++running_;
    lock.unlock();
    RunContained(strand.task_);
    lock.lock();
    strand.running_ = false;
    --running_;
    Settle(strand);
}

void TaskScheduler::Lead(std::unique_lock<std::mutex>& lock)
{
    have_leader_ = true;
    leader_deadline_ = queue_.empty() ? IClock::kNever : queue_.begin()->first;
    LeaderWait wait(*this, wake_count_);
    const int64_t deadline = leader_deadline_;
    lock.unlock();
    clock_.WaitUntil(deadline, wait);
    lock.lock();
    have_leader_ = false;
    leader_watches_idle_ = false;
    leader_deadline_ = IClock::kNever;
}

void TaskScheduler::Enqueue(Strand& strand)
{
    queue_.emplace(strand.due_, &strand);
    strand.queued_ = true;
    // With a leader waiting for 5000, a strand due at 3000 wakes it; one due at 8000 need not, as
    // Work looks at the queue again after each wait.
    if (!have_leader_)
        idle_.notify_one();
    else if (strand.due_ < leader_deadline_)
        WakeLeader();
}

void TaskScheduler::Dequeue(Strand& strand)
{
    queue_.erase({strand.due_, &strand});
    strand.queued_ = false;
}

void TaskScheduler::WakeLeader()
{
    ++wake_count_;
    leader_wake_.notify_all();
}

void TaskScheduler::Settle(Strand& strand)
{
    if (!strand.running_ && !strand.blocked_ && !strand.removed_ && !strand.queued_ &&
        strand.due_ != IClock::kNever)
        Enqueue(strand);
    settled_.notify_all();
    // A test clock's leader waits for this before it moves time on. A real
    // clock's leader never asks, and waking it would only cost a switch.
    if (leader_watches_idle_ && running_ == 0 && blocking_ == 0)
        leader_wake_.notify_all();
}

void TaskScheduler::StartJob(std::function<void()> job)
{
    // Needs the mutex held. When no job thread is waiting the notification reaches nobody, yet the
    // job is not lost: ServeJobs looks at jobs_ before it waits.
    jobs_.push_back(std::move(job));
    if (idle_job_threads_ == 0 && static_cast<int>(job_threads_.size()) < kBlockingThreads)
        job_threads_.emplace_back([this] { ServeJobs(); });
    else
        job_ready_.notify_one();
}

void TaskScheduler::ServeJobs()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_job_threads_;
        job_ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_job_threads_;
        // Without a job the wait ends only when the scheduler stops; jobs still queued then are
        // run first.
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
