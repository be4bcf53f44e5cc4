// The one way back to the UI thread: calls from other threads run there in
// their order without anyone draining by hand, the frame timer sleeps while
// nothing waits, a modal dialog inside a call does not hold the calls after
// it, and an owner that went takes no more calls.

#include "ui/UiDispatcher.h"

#include <QEventLoop>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class DispatcherTest : public QObject {
    Q_OBJECT

private slots:
    void callsFromAnotherThreadRunInOrderAndTheTimerSleepsAfter()
    {
        UiDispatcher dispatcher;
        QVERIFY(!dispatcher.Awake());
        std::vector<int> seen;
        std::thread worker([&] {
            for (int i = 0; i < 100; ++i)
                dispatcher.Post([&seen, i] { seen.push_back(i); });
        });
        worker.join();
        QTRY_COMPARE(seen.size(), size_t(100));
        for (int i = 0; i < 100; ++i)
            QCOMPARE(seen[static_cast<size_t>(i)], i);
        QTRY_VERIFY(!dispatcher.Awake());
        QTest::qWait(3 * UiDispatcher::kFrameMs);
        QVERIFY(!dispatcher.Awake());
    }

    void aModalLoopInsideACallDoesNotHoldTheNextCalls_data()
    {
        QTest::addColumn<bool>("queuedBefore");
        QTest::newRow("queued behind it") << true;
        QTest::newRow("posted while it runs") << false;
    }

    void aModalLoopInsideACallDoesNotHoldTheNextCalls()
    {
        QFETCH(bool, queuedBefore);
        UiDispatcher dispatcher;
        bool later = false;
        bool sawLaterInside = false;
        const auto postLater = [&] {
            std::thread([&] { dispatcher.Post([&] { later = true; }); }).join();
        };
        dispatcher.Post([&] {
            // As a message box would: an event loop of its own, while a
            // worker's answer waits.
            QEventLoop modal;
            if (!queuedBefore)
                postLater();
            QTimer::singleShot(2000, &modal, &QEventLoop::quit);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
                if (later) {
                    sawLaterInside = true;
                    modal.quit();
                }
            });
            poll.start(5);
            modal.exec();
        });
        if (queuedBefore)
            postLater();
        QTRY_VERIFY(later);
        QVERIFY(sawLaterInside);
    }

    void workRunsOffTheUiThreadAndItsResultComesBackUnlessTheOwnerWent()
    {
        UiDispatcher dispatcher;
        auto calls = std::make_unique<UiCalls>(dispatcher);
        const std::thread::id ui = std::this_thread::get_id();
        std::thread::id workedOn;
        std::thread::id doneOn;
        int result = 0;
        calls->Run<int>(
            [&workedOn] {
                workedOn = std::this_thread::get_id();
                return 42;
            },
            [&](int value) {
                doneOn = std::this_thread::get_id();
                result = value;
            });
        QTRY_COMPARE(result, 42);
        QVERIFY(workedOn != ui);
        QCOMPARE(doneOn, ui);

        std::atomic<bool> worked{false};
        bool doneAfterGone = false;
        calls->Run<int>(
            [&worked] {
                QThread::msleep(50);
                worked = true;
                return 1;
            },
            [&doneAfterGone](int) { doneAfterGone = true; });
        calls.reset();
        QTRY_VERIFY(worked.load());
        QTest::qWait(5 * UiDispatcher::kFrameMs);
        QVERIFY(!doneAfterGone);
    }
};

int RunDispatcherTest(int argc, char** argv)
{
    DispatcherTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DispatcherTest.moc"
