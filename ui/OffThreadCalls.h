#pragma once
// Runs a blocking request (a web request of a dialog) on the shared thread
// pool and brings its result back to the owner's thread, so that a window
// never freezes while a server takes its time. Once the owner is gone the
// result is dropped unseen: a request that a closed dialog abandoned runs to
// its end on the pool and touches nothing.

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>

class OffThreadCalls {
public:
    explicit OffThreadCalls(QObject* owner) : mailbox_(std::make_shared<Mailbox>()) { mailbox_->owner = owner; }
    ~OffThreadCalls()
    {
        // After this no result is posted; ones already posted die with the owner.
        std::lock_guard lock(mailbox_->lock);
        mailbox_->owner = nullptr;
    }
    OffThreadCalls(const OffThreadCalls&) = delete;
    OffThreadCalls& operator=(const OffThreadCalls&) = delete;

    template <class Result>
    void Run(std::function<Result()> work, std::function<void(Result)> done)
    {
        QThreadPool::globalInstance()->start([mailbox = mailbox_, work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<Result>(work());
            // Held while posting, so that the owner cannot go in between.
            std::lock_guard lock(mailbox->lock);
            if (mailbox->owner != nullptr)
                QMetaObject::invokeMethod(mailbox->owner, [done, result] { done(std::move(*result)); },
                                          Qt::QueuedConnection);
        });
    }

private:
    struct Mailbox {
        std::mutex lock;
        QObject* owner = nullptr;
    };
    std::shared_ptr<Mailbox> mailbox_;
};
