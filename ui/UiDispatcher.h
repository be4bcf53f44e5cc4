#pragma once
// The one way back to the UI thread. Calls from the engine, receive and
// worker threads go into a locked batch, in the order they were made, and
// the UI thread runs the batch at most once a frame; one run ends with one
// Drained() signal, which the log lists use to insert what arrived as one
// batch. The frame timer runs only while calls wait, so an idle program
// wakes nobody. The callers never wait for a repaint, except CallBlocking's.
//
// The batch is guarded by a std::mutex of our own and Qt's queue carries no
// data (only the wake-up of an idle dispatcher), so that the hand-over
// between the threads is one that the thread sanitizer sees as well.

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class UiDispatcher final : public QObject {
    Q_OBJECT
public:
    // The frame: how long a call may wait for the UI thread at most.
    static constexpr int kFrameMs = 16;

    // A copyable handle for other threads: posting through it after the
    // dispatcher went drops the call.
    class Poster {
    public:
        void Post(std::function<void()> call) const;

    private:
        friend class UiDispatcher;
        struct Inbox;
        explicit Poster(std::shared_ptr<Inbox> inbox) : inbox_(std::move(inbox)) {}
        std::shared_ptr<Inbox> inbox_;
    };

    explicit UiDispatcher(QObject* parent = nullptr);
    ~UiDispatcher() override;

    // The program's dispatcher, made on first use on the UI thread; it goes
    // with the application object.
    static UiDispatcher& Main();

    // Any thread; on the UI thread too, so that its calls keep their place
    // among the ones queued before them.
    void Post(std::function<void()> call) { poster_.Post(std::move(call)); }
    Poster MakePoster() const { return poster_; }
    // Runs call on the UI thread and returns once it has run: directly when
    // already there, else after the queued calls before it.
    void CallBlocking(const std::function<void()>& call);
    // UI thread: runs every queued call now (the waits that pump, the tests).
    void DrainNow();
    // Whether the frame timer runs: only while calls wait.
    bool Awake() const { return wake_pending_; }

    static bool OnUiThread();
    // Runs job on the shared thread pool.
    static void RunOnPool(std::function<void()> job);

signals:
    void Drained();

private:
    void Wake();

    Poster poster_;
    std::deque<std::function<void()>> running_;
    // UI thread only.
    bool wake_pending_ = false;
    int depth_ = 0; // drains running, one inside the other's modal dialog
};

// Calls to the UI thread on behalf of one owner (a dialog, a panel): once
// this object is gone, which happens on the UI thread, calls that arrive
// are dropped unrun. Run does work on the shared pool and hands its result
// to done on the UI thread, in the shape of an asynchronous task with a
// callback; a result whose owner went meanwhile is dropped unseen.
class UiCalls {
public:
    explicit UiCalls(UiDispatcher& dispatcher = UiDispatcher::Main())
        : dispatcher_(dispatcher), poster_(dispatcher.MakePoster())
    {
    }
    ~UiCalls() { *open_ = false; }
    UiCalls(const UiCalls&) = delete;
    UiCalls& operator=(const UiCalls&) = delete;

    // Any thread.
    void Post(std::function<void()> call) const
    {
        poster_.Post([open = open_, call = std::move(call)] {
            if (*open)
                call();
        });
    }

    template <class Result>
    void Run(std::function<Result()> work, std::function<void(Result)> done) const
    {
        UiDispatcher::RunOnPool([poster = poster_, open = open_, work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<Result>(work());
            poster.Post([open, done, result] {
                if (*open)
                    done(std::move(*result));
            });
        });
    }

    UiDispatcher& Dispatcher() const { return dispatcher_; }

private:
    UiDispatcher& dispatcher_;
    const UiDispatcher::Poster poster_;
    // Written and read on the UI thread only.
    const std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};
