// How every dialog is framed: no maximise or minimise button asked of the
// window manager, a size that a drag cannot change, and centred on the
// main window wherever that stands.

#include "FakeLoginServers.h"
#include "UiFixture.h"

#include "config/CGameConfig.h"
#include "net/CookieStore.h"
#include "ui/CAboutDlg.h"
#include "ui/CLoginDlg.h"
#include "ui/CNotifyDlg.h"
#include "ui/CSettingDlg.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>

namespace {

constexpr uint32_t kUin = 12345678;

// What is wrong with the dialog's frame, or empty.
QString FrameFaults(QDialog& dialog, const QMainWindow& owner)
{
    // Faults are collected instead of returned at the first one, so a single failing run names
    // everything wrong with the frame.
    QString faults;
    const Qt::WindowFlags flags = dialog.windowFlags();
    if (flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint))
        faults += QStringLiteral("asks for a maximise or minimise button; ");
    // Qt has no separate flag for a fixed size: a widget is fixed when its minimum and maximum are
    // the same.
    if (dialog.minimumSize() != dialog.maximumSize())
        faults += QStringLiteral("can be resized; ");
    const QSize before = dialog.size();
    // Far larger than the dialogs tested, so a dialog without a maximum would grow. A fixed one
    // clamps the request to its only size. The events are processed before the size is read again,
    // so that a late change is seen too.
    dialog.resize(4000, 3000);
    QCoreApplication::processEvents();
    if (dialog.size() != before)
        faults += QStringLiteral("stretched to %1x%2; ").arg(dialog.width()).arg(dialog.height());
    const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
    // Centres are whole pixels, so rounding may put them slightly apart. An offset of 1,1 has
    // length 2 and passes; 2,1 has length 3 and is reported.
    if (offset.manhattanLength() > 2)
        faults += QStringLiteral("%1,%2 off the main window's centre; ").arg(offset.x()).arg(offset.y());
    return faults;
}

} // namespace

class DialogFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<FakeLoginServers> servers;
    std::unique_ptr<CGameConfig> config;
    std::unique_ptr<QMainWindow> owner;

private slots:
    void init()
    {
        // The cookie store is one instance for the whole program, so cookies of an earlier test
        // would otherwise still be there.
        CookieStore::Instance().Clear();
        dir = std::make_unique<TempDir>();
        servers = std::make_unique<FakeLoginServers>();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // Load reads it.
        std::ofstream(dir->File("config.xml")) << "<main><users id=\"0\" passwd=\"\" /><etc /></main>";
        config = std::make_unique<CGameConfig>(dir->File("config.xml"), dir->File("key"));
        QCOMPARE(config->Load(), 0);
        config->GetSettings(kUin);
        // Off the screen's centre, so that a dialog centred on the screen
        // instead would show.
        owner = std::make_unique<QMainWindow>();
        owner->setGeometry(40, 30, 900, 700);
        owner->show();
        // The frame's geometry is dependable only once the window is on the screen, and every
        // centre is measured against it.
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    }

    void cleanup()
    {
        // The window goes before the configuration and servers, and the folder goes last, after
        // the configuration whose files lie in it.
        owner.reset();
        servers.reset();
        config.reset();
        dir.reset();
    }

    void everyDialogIsFixedWithoutMaximiseAndCentredOnTheMainWindow_data()
    {
        // Qt Test calls this function before init(), when the servers, configuration and owner of
        // the row do not exist yet. Each row therefore carries a factory that takes the test
        // object and reads its members when it is called.
        QTest::addColumn<std::function<QDialog*(DialogFrameTest&)>>("make");
        QTest::newRow("login") << std::function<QDialog*(DialogFrameTest&)>([](DialogFrameTest& test) {
            return new CLoginDlg(test.servers->Pointed(), *test.config, test.owner.get());
        });
        QTest::newRow("settings") << std::function<QDialog*(DialogFrameTest&)>(
            [](DialogFrameTest& test) { return new CSettingDlg(*test.config, kUin, test.owner.get()); });
        QTest::newRow("about") << std::function<QDialog*(DialogFrameTest&)>(
            [](DialogFrameTest& test) { return new CAboutDlg(AboutFolders{}, test.owner.get()); });
        QTest::newRow("notifications") << std::function<QDialog*(DialogFrameTest&)>(
            [](DialogFrameTest& test) { return new CNotifyDlg(*test.config, {}, test.owner.get()); });
    }

    void everyDialogIsFixedWithoutMaximiseAndCentredOnTheMainWindow()
    {
        QFETCH(std::function<QDialog*(DialogFrameTest&)>, make);
        // The dialog also has the main window as its parent. Held here, it is deleted at the end
        // of the test and leaves its parent then, so cleanup() does not delete it a second time.
        std::unique_ptr<QDialog> dialog(make(*this));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QString faults = FrameFaults(*dialog, *owner);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    void aDialogOpenedBeforeItsWindowWasPlacedFollowsIt()
    {
        // As when the window manager's placement of the main window reaches
        // the program after the first dialog opened.
        CAboutDlg dialog(AboutFolders{}, owner.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The move reaches the dialog through events, so the comparison is repeated until the
        // centres agree exactly or the time runs out.
        owner->move(260, 140);
        QTRY_COMPARE(dialog.frameGeometry().center(), owner->frameGeometry().center());
    }

    void aMessageBoxIsFramedAsTheDialogsAre()
    {
        // This text stands unless the timer finds a message box, so a box that never appeared
        // fails the test instead of passing with no faults.
        QString faults = QStringLiteral("no box came");
        // Warn returns only when its box is closed. The timer is set first and fires inside the
        // box's own event loop, where the box can be measured and then accepted, which lets Warn
        // return.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            faults = FrameFaults(*box, *owner);
            box->accept();
        });
        Prompts::Warn(owner.get(), QString::fromUtf8(Prompts::kTitle), QString::fromUtf8("请先选择要注销的号码。"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }
};

int RunDialogFrameTest(int argc, char** argv)
{
    // qExec returns the number of failures, so zero means the suite passed.
    DialogFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogFrameTest.moc"
