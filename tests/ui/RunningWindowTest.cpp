// A second start knocks at the running program's socket: the window comes
// forward; with nobody listening the knock says so at once.

#include "ui/RunningWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <thread>

class RunningWindowTest : public QObject {
    Q_OBJECT

private slots:
    void aKnockShowsTheHiddenWindow()
    {
        QTemporaryDir folder;
        QWidget window;
        RunningWindow running;
        QVERIFY(running.Listen(folder.path(), window));
        QVERIFY(!window.isVisible());
        // The knock waits for the running program's answer, so this one's
        // event loop serves it from another thread.
        bool taken = false;
        std::thread second([&] { taken = RunningWindow::Knock(folder.path()); });
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 5000);
        second.join();
        QVERIFY(taken);
    }

    void aMinimisedWindowComesBackAndWhatAnEndedProgramLeftIsReplaced()
    {
        QTemporaryDir folder;
        QFile left(folder.filePath(QString::fromLatin1(RunningWindow::kSocketName)));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QWidget window;
        window.showMinimized();
        RunningWindow running;
        QVERIFY(running.Listen(folder.path(), window));
        bool taken = false;
        std::thread second([&] { taken = RunningWindow::Knock(folder.path()); });
        QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized() && window.isVisible(), 5000);
        second.join();
        QVERIFY(taken);
    }

    void nobodyListeningIsNoKnockTaken()
    {
        QTemporaryDir folder;
        QVERIFY(!RunningWindow::Knock(folder.path()));
        // A plain file in the socket's place is no program either.
        QFile planted(folder.filePath(QString::fromLatin1(RunningWindow::kSocketName)));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        QVERIFY(!RunningWindow::Knock(folder.path()));
    }
};

int RunRunningWindowTest(int argc, char** argv)
{
    RunningWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RunningWindowTest.moc"
