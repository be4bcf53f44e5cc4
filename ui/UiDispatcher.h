#pragma once
// Carries calls from the engine and receive threads to the UI thread, in
// the order they were made. The callers never wait for a repaint: a call
// only goes into a locked batch, which a timer on the UI thread drains at
// most once a frame; one drain ends with one Drained() signal, which the
// log lists use to insert what arrived as one batch. The batch is guarded
// by a std::mutex of our own, so that the hand-over between the threads is
// one that the thread sanitizer can see as well.

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class UiDispatcher final : public QObject {
    Q_OBJECT
public:
    // The frame: how long a call may wait for the UI thread at most.
    static constexpr int kFrameMs = 16;

    explicit UiDispatcher(QObject* parent = nullptr);
    ~UiDispatcher() override;

    // Any thread; on the UI thread too, so that its calls keep their place
    // among the ones queued before them.
    void Post(std::function<void()> call);
    // Runs call on the UI thread and returns once it has run: directly when
    // already there, else after the queued calls before it.
    void CallBlocking(const std::function<void()>& call);
    // UI thread: runs every queued call now (the waits that pump, the tests).
    void DrainNow();

    static bool OnUiThread();

signals:
    void Drained();

private:
    std::mutex lock_;
    std::vector<std::function<void()>> queued_;
    std::vector<std::function<void()>> running_;
    QTimer timer_;
};
