// The login dialog against login servers of the test's own on loopback:
// what it shows at the start, for a chosen or typed number, after
// "清除记录", and that its requests leave the window responsive.

#include "FakeLoginServers.h"
#include "UiFixture.h"

#include "config/CGameConfig.h"
#include "net/CookieStore.h"
#include "notify/NoticeSink.h"
#include "ui/CLoginDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <memory>

namespace {

constexpr uint32_t kSaved1 = 20000001;
constexpr uint32_t kSaved2 = 30000002;
// The two digests differ in their letter, so the text in the password box shows whose entry filled
// it.
const std::string kDigest1(32, 'A');
const std::string kDigest2(32, 'B');

// Sends the focus loss straight to the line edit, so it works even when the dialog is not the
// active window. sendEvent runs the handlers before it returns, which is also why the event may
// live on the stack.
void LeaveNumberBox(CLoginDlg& dialog)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(dialog.UinBox()->lineEdit(), &out);
}

// Types by key presses because setText would pass by the box's validator and the signals of an
// edit made by the user.
void Type(CLoginDlg& dialog, const QString& text)
{
    dialog.UinBox()->lineEdit()->clear();
    QTest::keyClicks(dialog.UinBox()->lineEdit(), text);
}

// isVisibleTo asks whether a control would show if the dialog did, so the answer also holds for a
// dialog already closed. The captcha counts as shown when the link and the picture are there, the
// hint is not, and the code can be typed.
bool CaptchaShown(const CLoginDlg& dialog)
{
    return dialog.RefreshLink()->isVisibleTo(&dialog) && dialog.CaptchaPicture()->isVisibleTo(&dialog) &&
           !dialog.CaptchaHint()->isVisibleTo(&dialog) && dialog.VerifyBox()->isEnabled();
}

} // namespace

class LoginDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<FakeLoginServers> servers;
    std::unique_ptr<CGameConfig> config;

    std::string ConfigPath() const { return dir->File("config.xml"); }

    // config.xml with the two saved logins, the first one the last.
    void SaveTwoLogins()
    {
        config->saved_accounts = {{kSaved1, kDigest1}, {kSaved2, kDigest2}};
        config->last_uin = kSaved1;
        config->last_passwd = kDigest1;
        // A comparison that fails here leaves this helper alone; the calling test is marked as
        // failed but goes on.
        QCOMPARE(config->Save(), 0);
    }

    // Opens with show() and not exec(), so the test keeps control and can act while requests run.
    // A preset of 0 means none, and an empty function means that no number is in use.
    std::unique_ptr<CLoginDlg> Open(uint32_t preset = 0, CLoginDlg::NumberInUse inUse = {})
    {
        auto dialog = std::make_unique<CLoginDlg>(servers->Pointed(), *config, nullptr, preset, std::move(inUse));
        dialog->show();
        return dialog;
    }

    // Open, with the keyboard's focus in it as a person's would be.
    std::unique_ptr<CLoginDlg> OpenActive()
    {
        auto dialog = Open();
        dialog->activateWindow();
        // Null when the window never became active; callers check this before they rely on the
        // focus.
        if (!QTest::qWaitForWindowActive(dialog.get()))
            return nullptr;
        return dialog;
    }

private slots:
    void init()
    {
        // A successful login leaves a session cookie in this program-wide store, and the next test
        // must not start with it.
        CookieStore::Instance().Clear();
        dir = std::make_unique<TempDir>();
        servers = std::make_unique<FakeLoginServers>();
        std::ofstream(ConfigPath()) << "<main><users id=\"0\" passwd=\"\" /><etc /></main>";
        config = std::make_unique<CGameConfig>(ConfigPath(), dir->File("key"));
        QCOMPARE(config->Load(), 0);
    }

    void cleanup()
    {
        // The dialogs are locals of the tests and so are gone by now, before the configuration
        // they work on.
        servers.reset();
        config.reset();
        dir.reset();
    }

    void firstStartShowsTheCaptchaAndFetchesAPictureAtOnce()
    {
        auto dialog = Open();
        QVERIFY(dialog->UinBox()->currentText().isEmpty());
        QCOMPARE(dialog->UinBox()->count(), 0);
        QVERIFY(CaptchaShown(*dialog));
        QTRY_VERIFY(!dialog->CaptchaImage().isNull());
        // With no number there is nothing to check, so the picture must have come without a check.
        QCOMPARE(servers->checks.load(), 0);
        QCOMPARE(dialog->RefreshLink()->toolTip(), QString::fromUtf8("换一个验证码"));
        QCOMPARE(dialog->ClearLink()->toolTip(), QString::fromUtf8("清空记录"));
        QVERIFY(dialog->SaveLoginBox()->isChecked());
        QVERIFY(dialog->StartScanBox()->isChecked());
    }

    void aSavedLoginWithoutCaptchaLogsInWithoutTyping()
    {
        SaveTwoLogins();
        // Set before the dialog opens, because it checks the last login's number straight away.
        servers->SetCheck(kSaved1, FakeLoginServers::kNoCaptcha);
        auto dialog = Open();
        QCOMPARE(dialog->UinBox()->currentText(), QString::number(kSaved1));
        // The saved digest itself stands in the box, hidden by the echo mode; no plain password is
        // known to fill in.
        QCOMPARE(dialog->PasswordBox()->text(), QString::fromStdString(kDigest1));
        QCOMPARE(dialog->PasswordBox()->echoMode(), QLineEdit::Password);
        QTRY_VERIFY(!dialog->Busy());
        QVERIFY(!dialog->VerifyBox()->isEnabled());
        // When no captcha is needed, the check's answer brings the code itself. It goes into the
        // disabled box, so the login can be sent without typing.
        QCOMPARE(dialog->VerifyBox()->text(), QStringLiteral("!ABC"));
        QVERIFY(!CaptchaShown(*dialog));
        dialog->LoginButton()->click();
        QTRY_VERIFY(dialog->Outcome().has_value());
        QCOMPARE(dialog->Outcome()->uin, kSaved1);
        // Comes from the cookie that the login server sets with its success answer, not from the
        // answer's text.
        QCOMPARE(dialog->Outcome()->skey, std::string("@fake1"));
        QVERIFY(dialog->Outcome()->start_scan);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Read anew from the disk with the same key file, so this shows what was saved and not
        // what is in memory.
        CGameConfig reread(ConfigPath(), dir->File("key"));
        QCOMPARE(reread.Load(), 0);
        QCOMPARE(reread.saved_accounts.at(kSaved1), kDigest1);
    }

    void choosingAnotherSavedNumberFillsItsPasswordAndChecksSaveLogin()
    {
        SaveTwoLogins();
        auto dialog = Open();
        // Lets the opening check finish, so that the second one counted below can only come from
        // the choice.
        QTRY_VERIFY(!dialog->Busy());
        QCOMPARE(dialog->UinBox()->itemText(0), QString::number(kSaved1));
        // Switched off, and the password overwritten, so that both are seen to change when the
        // other number is chosen.
        dialog->SaveLoginBox()->setChecked(false);
        dialog->PasswordBox()->setText(QStringLiteral("typed"));
        const int other = dialog->UinBox()->findText(QString::number(kSaved2));
        dialog->UinBox()->setCurrentIndex(other);
        // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the
        // test sends it itself.
        emit dialog->UinBox()->activated(other);
        QCOMPARE(dialog->PasswordBox()->text(), QString::fromStdString(kDigest2));
        QVERIFY(dialog->SaveLoginBox()->isChecked());
        QTRY_COMPARE(servers->checks.load(), 2);
    }

    void leavingATypedNumberChecksItAboveTenThousandOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("checks");
        // The limit itself: 10000 is not checked, since a number must be above it.
        QTest::newRow("10000 is no account") << QStringLiteral("10000") << 0;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("not a number") << QStringLiteral("abc") << 0;
        QTest::newRow("an account") << QStringLiteral("20000003") << 1;
        // Kept to its low 32 bits, 99999999999 becomes 1215752191, which is above the limit, so
        // one check is due.
        QTest::newRow("past 32 bits, cut as the login cuts it") << QStringLiteral("99999999999") << 1;
    }
    void leavingATypedNumberChecksItAboveTenThousandOnly()
    {
        QFETCH(QString, typed);
        QFETCH(int, checks);
        auto dialog = Open();
        QTRY_VERIFY(!dialog->CaptchaImage().isNull());
        Type(*dialog, typed);
        LeaveNumberBox(*dialog);
        QTRY_VERIFY(!dialog->Busy());
        // A check that must not happen cannot be waited for, so a wrong one gets a little time to
        // arrive before the count is compared.
        QTest::qWait(50);
        QCOMPARE(servers->checks.load(), checks);
    }

    void clearingATypedNumberNotInTheListClearsTheLastLoginAndCancelSavesIt()
    {
        SaveTwoLogins();
        auto dialog = Open();
        QTRY_VERIFY(!dialog->Busy());
        Type(*dialog, QStringLiteral("40000004"));
        // Stands for a click on the link.
        emit dialog->ClearLink()->linkActivated(QStringLiteral("#"));
        // Both saved entries stay, because the typed number is not one of them.
        QCOMPARE(dialog->UinBox()->count(), 2);
        QVERIFY(dialog->UinBox()->currentText().isEmpty());
        QVERIFY(dialog->PasswordBox()->text().isEmpty());
        // The last login is forgotten in memory at once. It reaches config.xml when the dialog is
        // cancelled, which the second reading below shows.
        QCOMPARE(config->last_uin, 0u);
        QCOMPARE(config->saved_accounts.size(), size_t(2));
        dialog->reject();
        CGameConfig reread(ConfigPath(), dir->File("key"));
        QCOMPARE(reread.Load(), 0);
        QCOMPARE(reread.last_uin, 0u);
        QCOMPARE(reread.saved_accounts.size(), size_t(2));
    }

    void clearingAChosenNumberRemovesItsEntryOnly()
    {
        SaveTwoLogins();
        auto dialog = Open();
        QTRY_VERIFY(!dialog->Busy());
        const int chosen = dialog->UinBox()->findText(QString::number(kSaved2));
        dialog->UinBox()->setCurrentIndex(chosen);
        emit dialog->UinBox()->activated(chosen);
        QTRY_VERIFY(!dialog->Busy());
        // A value put in by the test, so that the settings can be recognised after the entry is
        // cleared.
        config->GetSettings(kSaved2).rescan_interval = 33;
        emit dialog->ClearLink()->linkActivated(QStringLiteral("#"));
        QCOMPARE(dialog->UinBox()->count(), 1);
        QCOMPARE(dialog->UinBox()->itemText(0), QString::number(kSaved1));
        QCOMPARE(config->saved_accounts.count(kSaved2), size_t(0));
        // Clearing removes the saved login but keeps the account's settings.
        QCOMPARE(config->account_settings.at(kSaved2).rescan_interval, 33);
    }

    void clearingTheLastLoginFilledInRemovesItsEntryToo()
    {
        // Neither chosen nor typed: the number came from the last login.
        SaveTwoLogins();
        auto dialog = Open();
        QTRY_VERIFY(!dialog->Busy());
        // Makes sure the number was filled in from the last login, since this test neither chooses
        // nor types one.
        QCOMPARE(dialog->UinBox()->currentText(), QString::number(kSaved1));
        emit dialog->ClearLink()->linkActivated(QStringLiteral("#"));
        QCOMPARE(dialog->UinBox()->count(), 1);
        QCOMPARE(dialog->UinBox()->itemText(0), QString::number(kSaved2));
        QCOMPARE(config->saved_accounts.count(kSaved1), size_t(0));
    }

    void theNumberBoxTakesDigitsOnly()
    {
        auto dialog = Open();
        QTRY_VERIFY(!dialog->Busy());
        // Each letter is dropped by itself and the digits after it still count: 4, 0, 0, 0000 and
        // 4 make 40000004.
        Type(*dialog, QStringLiteral("4a0b0c00004"));
        QCOMPARE(dialog->UinBox()->currentText(), QStringLiteral("40000004"));
    }

    void cancelWithoutChangesLeavesConfigByteForByte()
    {
        SaveTwoLogins();
        // The raw bytes are kept, so even a rewrite with equal values but another layout or
        // encryption would show.
        const std::string before = FileBytes(ConfigPath());
        auto dialog = Open();
        QTRY_VERIFY(!dialog->Busy());
        // Not a saved number: typing and checking it must not touch the file when the dialog is
        // then cancelled.
        Type(*dialog, QStringLiteral("50000005"));
        LeaveNumberBox(*dialog);
        QTRY_VERIFY(!dialog->Busy());
        dialog->reject();
        QCOMPARE(FileBytes(ConfigPath()), before);
    }

    void anUnreadableCaptchaIsToldAndTheOldPictureStays()
    {
        PromptRecorder prompts;
        auto dialog = Open();
        QTRY_VERIFY(!dialog->CaptchaImage().isNull());
        // Kept to compare with: the failed refresh must leave this very picture, and the good one
        // after it must replace it.
        const QImage first = dialog->CaptchaImage();
        // Starts like a GIF but cannot be decoded, so the request succeeds and reading the picture
        // fails.
        servers->SetImage("GIF89a-not-really-a-picture");
        emit dialog->RefreshLink()->linkActivated(QStringLiteral("#"));
        QTRY_COMPARE(prompts.texts, QStringList{QString::fromUtf8("获取验证码失败！")});
        QCOMPARE(dialog->CaptchaImage(), first);
        servers->SetImage(FakeLoginServers::Picture(Qt::blue));
        emit dialog->RefreshLink()->linkActivated(QStringLiteral("#"));
        QTRY_VERIFY(dialog->CaptchaImage() != first);
    }

    void aRefusedLoginIsToldAndCheckedAgain()
    {
        PromptRecorder prompts;
        SaveTwoLogins();
        servers->SetCheck(kSaved1, FakeLoginServers::kNoCaptcha);
        servers->SetLoginAnswer(FakeLoginServers::kWrongPassword);
        auto dialog = Open();
        QTRY_VERIFY(!dialog->Busy());
        dialog->LoginButton()->click();
        // The server's text for code 3 has no exclamation mark; the message shown ends with one.
        QTRY_COMPARE(prompts.texts, QStringList{QString::fromUtf8("您输入的帐号或密码不正确!")});
        // One check when the dialog opened and one after the refusal, which gets the dialog ready
        // for another try.
        QTRY_COMPARE(servers->checks.load(), 2);
        QTRY_VERIFY(!dialog->Busy());
        QVERIFY(!dialog->Outcome().has_value());
        QVERIFY(dialog->isVisible());
    }

    void aSlowCheckKeepsTheDialogBusyAndCancelAbandonsIt()
    {
        SaveTwoLogins();
        // Set before opening, so that the first check is already slow and the dialog can be seen
        // waiting for it.
        servers->check_delay_ms = 400;
        auto dialog = Open();
        QVERIFY(dialog->Busy());
        QVERIFY(!dialog->UinBox()->isEnabled());
        QVERIFY(!dialog->PasswordBox()->isEnabled());
        // The window keeps drawing meanwhile: the event loop runs.
        QTest::qWait(50);
        dialog->reject();
        // The server counts a check before it delays the answer, so the request is seen here
        // although its answer is still to come.
        QTRY_COMPARE_WITH_TIMEOUT(servers->checks.load(), 1, 2000);
        // Longer than the 400 ms delay, so the answer has arrived by the end of it. It would ask
        // for a captcha, the default, so a captcha shown below would mean that the cancelled
        // dialog had still used it.
        QTest::qWait(500);
        QVERIFY(!dialog->Outcome().has_value());
        QVERIFY(!CaptchaShown(*dialog));
    }

    void withTheNumberFilledInThePasswordIsWhatIsTypedNext()
    {
        PromptRecorder prompts;
        SaveTwoLogins();
        // Clears the last login's password in memory after the save, so the dialog opens with the
        // number filled in and the password left to type.
        config->last_passwd.clear();
        servers->SetCheck(kSaved1, FakeLoginServers::kNoCaptcha);
        auto dialog = Open();
        dialog->activateWindow();
        QTRY_VERIFY(!dialog->Busy());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->PasswordBox()));
        // The keys go to whatever has the focus and not to a named box, so a wrong focus would
        // send the password elsewhere and the login would not follow.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(dialog->Outcome().has_value());
        QVERIFY(prompts.texts.isEmpty());
    }

    // Tab, Shift+Tab, a click on another control or beside them, and Return
    // (which logs in once the check has come) all leave the number box.
    void everyWayOfLeavingTheNumberBoxChecksTheNewNumber_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"tab", "backtab", "click on the password", "click beside", "return"})
            QTest::newRow(way) << QString::fromUtf8(way);
    }
    void everyWayOfLeavingTheNumberBoxChecksTheNewNumber()
    {
        QFETCH(QString, way);
        PromptRecorder prompts;
        const std::string digest3(32, 'C');
        SaveTwoLogins();
        // Added to the configuration in memory after the save; the dialog works on that object, so
        // the file need not have it.
        config->saved_accounts[30000003] = digest3;
        // The first number needs a captcha and the new one does not, so a captcha left over from
        // the first would be noticed.
        servers->SetCheck(kSaved1, FakeLoginServers::kCaptcha);
        servers->SetCheck(30000003, FakeLoginServers::kNoCaptcha);
        // The ways of leaving below move the real keyboard focus, which needs an active window,
        // unlike the event that LeaveNumberBox sends.
        auto dialog = OpenActive();
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->Busy());
        QVERIFY(CaptchaShown(*dialog));
        dialog->UinBox()->setFocus();
        Type(*dialog, QStringLiteral("30000003"));
        // Each way acts on the window as a user would. The click beside the controls lands on the
        // dialog's own surface near its corner, at 3,3.
        if (way == QLatin1String("tab"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else if (way == QLatin1String("backtab"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else if (way == QLatin1String("click on the password"))
            QTest::mouseClick(dialog->PasswordBox(), Qt::LeftButton);
        else if (way == QLatin1String("click beside"))
            QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // One check at opening and exactly one for the new number, even where a way of leaving
        // sets off more than one signal.
        QTRY_COMPARE(servers->checks.load(), 2);
        QTRY_VERIFY(!dialog->Busy());
        // The last number's password and captcha are gone with it.
        QVERIFY(!CaptchaShown(*dialog));
        // The code from the new number's check, put in by the dialog.
        QCOMPARE(dialog->VerifyBox()->text(), QStringLiteral("!ABC"));
        QCOMPARE(dialog->PasswordBox()->text(), QString::fromStdString(digest3));
        // Return is pressed before the check has answered, so the login has to wait for it and
        // then go out with the new number, its password and its code.
        if (way == QLatin1String("return")) {
            QTRY_VERIFY(dialog->Outcome().has_value());
            QCOMPARE(dialog->Outcome()->uin, 30000003u);
            QVERIFY(prompts.texts.isEmpty());
        } else {
            // The other ways check the number and must not log in.
            QCOMPARE(servers->logins.load(), 0);
        }
    }

    // After a refused login the cursor waits where the user must type again,
    // with what is there selected, so that typing replaces it.
    void aRefusedLoginPutsTheCursorInTheBoxItBlames_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("box");
        const QString captcha = QString::fromUtf8(FakeLoginServers::kCaptcha);
        const QString plain = QString::fromUtf8(FakeLoginServers::kNoCaptcha);
        const QString wrongCode = QStringLiteral("ptuiCB('4','0','','0','验证码错误', '');");
        const QString wrongPassword = QString::fromUtf8(FakeLoginServers::kWrongPassword);
        const QString throttled = QStringLiteral("ptuiCB('7','0','','0','', '');");
        // The box depends on the code and on whether a captcha was asked for. Code 4 blames the
        // captcha and code 3 the password, even beside a captcha. Code 7 blames neither, so the
        // cursor goes to the captcha if there is one and otherwise to the password.
        QTest::newRow("wrong captcha") << captcha << wrongCode << QStringLiteral("verify");
        QTest::newRow("wrong password, with a captcha") << captcha << wrongPassword << QStringLiteral("password");
        QTest::newRow("wrong password") << plain << wrongPassword << QStringLiteral("password");
        QTest::newRow("other failure, with a captcha") << captcha << throttled << QStringLiteral("verify");
        QTest::newRow("other failure") << plain << throttled << QStringLiteral("password");
    }
    void aRefusedLoginPutsTheCursorInTheBoxItBlames()
    {
        QFETCH(QString, check);
        QFETCH(QString, answer);
        QFETCH(QString, box);
        PromptRecorder prompts;
        SaveTwoLogins();
        servers->SetCheck(kSaved1, check.toStdString());
        servers->SetLoginAnswer(answer.toStdString());
        auto dialog = OpenActive();
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->Busy());
        // The box is enabled when a captcha is asked for, and it then needs some text for the
        // login to be sent. Otherwise the check has filled it in.
        if (dialog->VerifyBox()->isEnabled())
            dialog->VerifyBox()->setText(QStringLiteral("abcd"));
        dialog->LoginButton()->click();
        QTRY_COMPARE(prompts.texts.size(), 1);
        // The second check follows the refusal and disables the boxes while it runs, so the focus
        // is looked at after it has ended.
        QTRY_COMPARE(servers->checks.load(), 2);
        QTRY_VERIFY(!dialog->Busy());
        QLineEdit* expected = box == QLatin1String("verify") ? dialog->VerifyBox() : dialog->PasswordBox();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(expected));
        // Everything in the box is selected. An empty box passes as well, since both texts are
        // then empty.
        QCOMPARE(expected->selectedText(), expected->text());
    }

    // Told for a user away from the window: a captcha the check asks for,
    // and no more when the next number needs none.
    void aCaptchaAskedForIsToldToTheNotices()
    {
        // Declared before the dialog, so it outlives the dialog that holds a pointer to it.
        struct Sink final : INoticeSink {
            void Notify(Notice notice) override { notices.push_back(std::move(notice)); }
            std::vector<Notice> notices;
        } sink;
        SaveTwoLogins();
        servers->SetCheck(kSaved1, FakeLoginServers::kCaptcha);
        servers->SetCheck(kSaved2, FakeLoginServers::kNoCaptcha);
        auto dialog = Open();
        // Set before the event loop runs again, so the sink is in place when the opening check's
        // answer is handled.
        dialog->SetNotices(&sink);
        QTRY_VERIFY(!dialog->Busy());
        QCOMPARE(sink.notices.size(), size_t{1});
        QCOMPARE(sink.notices[0].kind, NoticeKind::CaptchaNeeded);
        QCOMPARE(sink.notices[0].uin, kSaved1);
        dialog->UinBox()->setCurrentIndex(dialog->UinBox()->findText(QString::number(kSaved2)));
        QTRY_VERIFY(!dialog->Busy());
        QCOMPARE(sink.notices.size(), size_t{1});
    }

    void aNumberInUseIsRefusedBeforeAnythingIsSent()
    {
        PromptRecorder prompts;
        SaveTwoLogins();
        servers->SetCheck(kSaved1, FakeLoginServers::kNoCaptcha);
        // Reports the last login's number as already in use, as the main window would for an
        // account that is open.
        auto dialog = Open(0, [](uint32_t uin) { return uin == kSaved1; });
        QTRY_VERIFY(!dialog->Busy());
        dialog->LoginButton()->click();
        // Compared without waiting, because the refusal comes within the click, before any request
        // is made.
        QCOMPARE(prompts.texts, QStringList{QString::fromUtf8("该号码已经登录")});
        QCOMPARE(servers->logins.load(), 0);
        QVERIFY(!dialog->Outcome().has_value());
        // What was filled in stays, so the user can change the number and try again.
        QCOMPARE(dialog->UinBox()->currentText(), QString::number(kSaved1));
        QCOMPARE(dialog->PasswordBox()->text(), QString::fromStdString(kDigest1));
    }

    void aPresetNumberIsShownWithItsSavedPassword()
    {
        SaveTwoLogins();
        auto dialog = Open(kSaved2);
        QCOMPARE(dialog->UinBox()->currentText(), QString::number(kSaved2));
        QCOMPARE(dialog->PasswordBox()->text(), QString::fromStdString(kDigest2));
        QTRY_VERIFY(!dialog->Busy());
        // A single check means that the preset replaced the last login from the start and did not
        // follow it.
        QCOMPARE(servers->checks.load(), 1);
    }

    void loginPressedDuringACheckFollowsIt()
    {
        SaveTwoLogins();
        servers->SetCheck(kSaved1, FakeLoginServers::kNoCaptcha);
        // Long enough for the click below to fall while the first check is still running.
        servers->check_delay_ms = 200;
        auto dialog = Open();
        QVERIFY(dialog->Busy());
        dialog->LoginButton()->click();
        QTRY_VERIFY(dialog->Outcome().has_value());
        // The press during the check is kept until the answer is there and leads to one login,
        // without a second click.
        QCOMPARE(servers->logins.load(), 1);
    }
};

int RunLoginDialogTest(int argc, char** argv)
{
    LoginDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LoginDialogTest.moc"
