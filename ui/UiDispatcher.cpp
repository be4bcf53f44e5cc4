#include "ui/UiDispatcher.h"

#include <QCoreApplication>
#include <QThread>

UiDispatcher::UiDispatcher(QObject* parent) : QObject(parent)
{
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, &UiDispatcher::DrainNow);
    timer_.start();
}

UiDispatcher::~UiDispatcher()
{
    // Calls still queued belong to panels that are already gone.
    std::lock_guard guard(lock_);
    queued_.clear();
}

bool UiDispatcher::OnUiThread()
{
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void UiDispatcher::Post(std::function<void()> call)
{
    std::lock_guard guard(lock_);
    queued_.push_back(std::move(call));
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
    // A call may post again or pump (a modal dialog); those calls wait for
    // the next drain instead of growing the batch being run.
    if (!running_.empty())
        return;
    {
        std::lock_guard guard(lock_);
        running_.swap(queued_);
    }
    if (running_.empty())
        return;
    for (auto& call : running_)
        call();
    running_.clear();
    emit Drained();
}
