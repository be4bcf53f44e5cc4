#pragma once
// Runs a blocking request (a web request of a dialog) on the shared thread
// pool and brings its result back to the owner's thread, so that a window
// never freezes while a server takes its time. Once the owner is gone the
// result is dropped unseen: a request that a closed dialog abandoned runs to
// its end on the pool and touches nothing.
//
// Both hand-overs go through std::mutex-guarded queues of our own (the pool
// runs a task that carries no data; a timer on the owner's thread collects
// the results), never through data carried by Qt's queues, so that the
// thread sanitizer sees them as well.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class OffThreadCalls {
public:
    explicit OffThreadCalls(QObject* owner);
    ~OffThreadCalls();
    OffThreadCalls(const OffThreadCalls&) = delete;
    OffThreadCalls& operator=(const OffThreadCalls&) = delete;

    template <class Result>
    void Run(std::function<Result()> work, std::function<void(Result)> done)
    {
        Expect();
        Start([mailbox = mailbox_, work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<Result>(work());
            std::lock_guard lock(mailbox->lock);
            if (mailbox->open)
                mailbox->ready.push_back([done, result] { done(std::move(*result)); });
        });
    }

private:
    struct Mailbox {
        std::mutex lock;
        bool open = true;
        std::vector<std::function<void()>> ready;
    };

    void Expect();
    static void Start(std::function<void()> job);
    // Owner's thread: hands the results that arrived to their callers.
    void Deliver();

    std::shared_ptr<Mailbox> mailbox_;
    QTimer collect_;
    int outstanding_ = 0;
};
