#include "ui/UiDispatcher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <deque>

struct UiDispatcher::Poster::Inbox {
    std::mutex lock;
    std::vector<std::function<void()>> queued;
    // Set from the first call of a batch until the batch is taken, so that
    // a busy stream of calls wakes the UI thread once a frame, not per call.
    bool armed = false;
    // Null once the dispatcher is going; guarded by lock, which its
    // destructor takes, so no wake-up is sent to a dispatcher that is gone.
    UiDispatcher* owner = nullptr;
};

namespace {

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
    job();
}

} // namespace

void UiDispatcher::Poster::Post(std::function<void()> call) const
{
    std::lock_guard guard(inbox_->lock);
    if (inbox_->owner == nullptr)
        return;
    inbox_->queued.push_back(std::move(call));
    if (inbox_->armed)
        return;
    inbox_->armed = true;
    UiDispatcher* owner = inbox_->owner;
    if (OnUiThread())
        owner->Wake();
    else
        QMetaObject::invokeMethod(owner, &UiDispatcher::Wake, Qt::QueuedConnection);
}

UiDispatcher::UiDispatcher(QObject* parent)
    : QObject(parent), poster_(std::make_shared<Poster::Inbox>())
{
    poster_.inbox_->owner = this;
}

UiDispatcher::~UiDispatcher()
{
    // Calls still queued belong to panels that are already gone.
    std::lock_guard guard(poster_.inbox_->lock);
    poster_.inbox_->owner = nullptr;
    poster_.inbox_->queued.clear();
}

UiDispatcher& UiDispatcher::Main()
{
    static QPointer<UiDispatcher> main;
    if (main.isNull())
        main = new UiDispatcher(QCoreApplication::instance());
    return *main;
}

bool UiDispatcher::OnUiThread()
{
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void UiDispatcher::RunOnPool(std::function<void()> job)
{
    {
        std::lock_guard lock(g_jobs_lock);
        g_jobs.push_back(std::move(job));
    }
    // The task itself carries nothing: each run takes the oldest job.
    QThreadPool::globalInstance()->start([] { RunNextJob(); });
}

void UiDispatcher::Wake()
{
    if (wake_pending_)
        return;
    wake_pending_ = true;
    const auto drain = [this] {
        wake_pending_ = false;
        DrainNow();
    };
    // Inside a drain a modal dialog's event loop runs, within the frame
    // timer's handler, where the window system's loop fires no timer: the
    // next calls then come as a posted event, which that loop delivers.
    if (depth_ == 0)
        QTimer::singleShot(kFrameMs, this, drain);
    else
        QMetaObject::invokeMethod(this, drain, Qt::QueuedConnection);
}

void UiDispatcher::CallBlocking(const std::function<void()>& call)
{
    if (OnUiThread()) {
        DrainNow();
        call();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
        call();
        std::lock_guard guard(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock wait(doneLock);
    doneSignal.wait(wait, [&] { return done; });
}

void UiDispatcher::DrainNow()
{
    // A call may run a modal dialog (a message box of a login answer, the
    // update dialog), whose event loop drains again: that inner drain goes
    // on with the calls after it, in their order, so that nothing waits for
    // the box to close. Calls posted meanwhile wait for the next frame
    // instead of growing the batch being run.
    {
        std::lock_guard guard(poster_.inbox_->lock);
        for (auto& call : poster_.inbox_->queued)
            running_.push_back(std::move(call));
        poster_.inbox_->queued.clear();
        poster_.inbox_->armed = false;
    }
    if (running_.empty())
        return;
    ++depth_;
    while (!running_.empty()) {
        const std::function<void()> call = std::move(running_.front());
        running_.pop_front();
        // Should this call run a modal dialog, the calls behind it go on
        // inside its loop: one wake-up per batch stands by for them.
        if (!running_.empty())
            Wake();
        call();
    }
    --depth_;
    emit Drained();
}
