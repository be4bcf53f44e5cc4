/*
 * A request crosses two locked queues: Start puts its job at the back of g_jobs for a pool thread,
 * and the job leaves its result in the mailbox, which Deliver empties on the timer's tick. Jobs
 * share ownership of the mailbox, so it outlives this object when they do. outstanding_ counts the
 * requests not yet delivered and decides when the timer stops.
 */
#include "ui/OffThreadCalls.h"

#include <QThreadPool>

#include <deque>

namespace {

constexpr int kCollectMs = 16;

std::mutex g_jobs_lock;
std::deque<std::function<void()>> g_jobs;

void RunNextJob()
{
    std::function<void()> job;
    {
        std::lock_guard lock(g_jobs_lock);
        job = std::move(g_jobs.front());
        g_jobs.pop_front();
    }
    // Run after the lock is released, so a slow request does not hold up the other pool threads.
    job();
}

} // namespace

OffThreadCalls::OffThreadCalls(QObject* owner) : mailbox_(std::make_shared<Mailbox>()), collect_(owner)
{
    collect_.setInterval(kCollectMs);
    QObject::connect(&collect_, &QTimer::timeout, [this] { Deliver(); });
}

OffThreadCalls::~OffThreadCalls()
{
    // After this no result is kept; the ones still running are dropped.
    std::lock_guard lock(mailbox_->lock);
    mailbox_->open = false;
    mailbox_->ready.clear();
}

void OffThreadCalls::Expect()
{
    ++outstanding_;
    collect_.start();
}

void OffThreadCalls::Start(std::function<void()> job)
{
    {
        std::lock_guard lock(g_jobs_lock);
        g_jobs.push_back(std::move(job));
    }
    // The task itself carries nothing: each run takes the oldest job.
    QThreadPool::globalInstance()->start([] { RunNextJob(); });
}

void OffThreadCalls::Deliver()
{
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mailbox_->lock);
        ready.swap(mailbox_->ready);
    }
    // Settled before the callbacks run: with one request out and one arrived the count falls to 0
    // and the timer stops, and a callback that calls Run then raises it to 1 and starts the timer
    // again.
    outstanding_ -= static_cast<int>(ready.size());
    if (outstanding_ <= 0)
        collect_.stop();
    for (auto& call : ready)
        call();
}
