/*
 * Runs one piece of work at a time: the previous thread is joined before the flags are reset.
 */
#include "update/CancellableThread.h"

void CancellableThread::Start(Work work)
{
    Stop();
    cancel_ = false;
    finished_ = false;
    thread_ = std::thread([this, work = std::move(work)] {
        work(cancel_);
        finished_ = true;
    });
}

void CancellableThread::Stop()
{
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
}
