/*
 * Takes an account number and password, asks the login servers whether the number needs a captcha,
 * and logs in. Choosing, typing or leaving a number leads to RefreshVerifyCode; both its check and
 * the login go through Request, which marks the dialog busy and lets one of them run at a time.
 * What the user does meanwhile is noted in the pending flags, and RunPending takes it up
 * afterwards. Captcha pictures load outside that gate and are matched by ticket instead. Once
 * ended_ is set, late results are dropped.
 */
#include "ui/CLoginDlg.h"

#include "logic/AccountNotices.h"
#include "ui/DialogFrame.h"
#include "ui/LinkLabel.h"
#include "ui/Prompts.h"

#include "config/CGameConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The bound itself is excluded: 10000 is treated as no account and gets no check, 10001 does.
constexpr uint32_t kLowestAccount = 10000;
constexpr const char* kCaptchaFailed = "获取验证码失败！";

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

uint32_t NumberIn(const QString& text)
{
    return CWebLogin::ParseUin(text.toStdString());
}

} // namespace

CLoginDlg::CLoginDlg(const Endpoints& endpoints, CGameConfig& config, QWidget* parent, uint32_t preset,
                     NumberInUse inUse)
    : QDialog(parent), config_(config), in_use_(std::move(inUse)),
      login_(std::make_shared<CWebLogin>(endpoints, config))
{
    setWindowTitle(Text("Kestrune - 登录"));
    BuildControls();
    setLayout(BuildLayout());
    FrameDialog(*this, DialogSizing::Fixed);
    QWidget::setTabOrder(uin_box_, password_box_);
    QWidget::setTabOrder(password_box_, verify_box_);
    FillSavedNumbers();
    // A preset at or below the bound gives way to the last login: preset 0 with last_uin 123456
    // shows 123456 and last_passwd, while preset 234567 shows that number with its own saved
    // password.
    const uint32_t shown = preset > kLowestAccount ? preset : config_.last_uin;
    if (shown != 0)
        uin_box_->setEditText(QString::number(shown));
    // Also true when both numbers are 0. The lookup uses find, so a preset without a saved
    // password gets an empty box and no new entry.
    if (shown == preset) {
        const auto saved = config_.saved_accounts.find(preset);
        password_text_ = QString::fromStdString(saved != config_.saved_accounts.end() ? saved->second : "");
    } else {
        password_text_ = QString::fromStdString(config_.last_passwd);
    }
    TellUnreadablePassword(shown);
    save_login_->setChecked(true);
    start_scan_->setChecked(true);
    uin_edited_ = false;
    WriteControls();
    // Comes last: it may turn the dialog busy at once, and a captcha fetch reads the number from
    // the box, which must be filled by then.
    RefreshVerifyCode(shown);
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::BuildControls()
{
    uin_box_ = new QComboBox;
    uin_box_->setEditable(true);
    // Return on a typed number must not add it to the list, which offers saved numbers only.
    uin_box_->setInsertPolicy(QComboBox::NoInsert);
    // A QQ number is digits only: letters never get into the box.
    uin_box_->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), uin_box_));
    uin_box_->lineEdit()->installEventFilter(this);
    // textEdited fires for the user's typing but not for setEditText, so numbers filled in by code
    // do not count as edited.
    connect(uin_box_->lineEdit(), &QLineEdit::textEdited, this, [this] {
        uin_edited_ = true;
        chosen_index_ = -1;
    });
    connect(uin_box_, &QComboBox::activated, this, &CLoginDlg::OnNumberChosen);
    // An editable combo box keeps the focus itself and hands its focus
    // events to the line edit directly, past any filter there: both are
    // watched, so that Tab, Shift+Tab and clicks leave the box alike.
    uin_box_->installEventFilter(this);
    password_box_ = new QLineEdit;
    password_box_->setEchoMode(QLineEdit::Password);
    verify_box_ = new QLineEdit;
    verify_box_->setEnabled(false);
    picture_ = new QLabel;
    picture_->setFrameShape(QFrame::Box);
    picture_->setScaledContents(true); // the picture is stretched to the whole frame
    picture_->setFixedSize(132, 55);
    hint_ = new QLabel(Text("请输入验证码"));
    refresh_link_ = MakeLinkLabel(Text("看不清，换一张"), Text("换一个验证码"));
    refresh_link_->hide();
    connect(refresh_link_, &QLabel::linkActivated, this, &CLoginDlg::FetchCaptcha);
    clear_link_ = MakeLinkLabel(Text("清除记录"), Text("清空记录"));
    connect(clear_link_, &QLabel::linkActivated, this, &CLoginDlg::ClearRecord);
    save_login_ = new QCheckBox(Text("保存登录"));
    start_scan_ = new QCheckBox(Text("登录后直接开始扫描"));
    login_button_ = new QPushButton(Text("登录"));
    login_button_->setDefault(true);
    cancel_button_ = new QPushButton(Text("取消"));
    connect(login_button_, &QPushButton::clicked, this, &CLoginDlg::Login);
    connect(cancel_button_, &QPushButton::clicked, this, &CLoginDlg::reject);
}

QLayout* CLoginDlg::BuildLayout()
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Text("QQ号码:")), 0, 0);
    grid->addWidget(uin_box_, 0, 1);
    grid->addWidget(clear_link_, 0, 2);
    grid->addWidget(new QLabel(Text("QQ密码:")), 1, 0);
    grid->addWidget(password_box_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(Text("验证码:")), 2, 0);
    grid->addWidget(verify_box_, 2, 1);
    grid->addWidget(hint_, 2, 2);
    grid->addWidget(picture_, 3, 1);
    grid->addWidget(refresh_link_, 3, 2, Qt::AlignBottom);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(save_login_);
    boxes->addWidget(start_scan_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(login_button_);
    buttons->addWidget(cancel_button_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout;
    layout->addLayout(grid);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    return layout;
}

void CLoginDlg::FillSavedNumbers()
{
    // The list sorts its entries as text.
    QStringList numbers;
    for (const auto& saved : config_.saved_accounts)
        numbers << QString::number(saved.first);
    // As text, 100000 comes before 20000.
    std::sort(numbers.begin(), numbers.end());
    uin_box_->addItems(numbers);
    // Adding items to an empty combo box selects the first one; this undoes it, so the box starts
    // blank.
    uin_box_->setCurrentIndex(-1);
    uin_box_->setEditText(QString());
}

std::optional<LoginOutcome> CLoginDlg::Run()
{
    // Blocks in its own event loop until the dialog is accepted or rejected. outcome_ is set only
    // by a successful login, so a cancel returns none.
    exec();
    return outcome_;
}

void CLoginDlg::ShowSavedPassword(uint32_t n)
{
    // Changes only password_text_; the box shows it once the caller runs WriteControls.
    password_text_ = QString::fromStdString(config_.saved_accounts[n]);
    TellUnreadablePassword(n);
}

void CLoginDlg::TellUnreadablePassword(uint32_t n)
{
    // A saved password that does not open shows as an empty box that says why.
    const bool unreadable = !config_.UnreadablePassword(n).empty();
    password_box_->setPlaceholderText(unreadable ? Text(CGameConfig::kUnreadablePasswordText) : QString());
    if (unreadable)
        TellNotice(notices_, NoticeKind::PasswordUnreadable, n);
}

void CLoginDlg::ReadControls()
{
    // password_text_ and verify_code_ mirror the two boxes. Read them before a later
    // WriteControls, or what the user typed is overwritten with older text.
    password_text_ = password_box_->text();
    verify_code_ = verify_box_->text();
}

void CLoginDlg::WriteControls()
{
    password_box_->setText(password_text_);
    verify_box_->setText(verify_code_);
}

void CLoginDlg::SetBusy(bool busy)
{
    busy_ = busy;
    // "登录" stays pressable: pressed during a check, the login follows it.
    for (QWidget* control : std::initializer_list<QWidget*>{uin_box_, password_box_, refresh_link_, clear_link_,
                                                            save_login_, start_scan_})
        control->setEnabled(!busy);
    // The verify box opens only while a captcha is shown; otherwise the code comes from the check
    // and is not typed.
    verify_box_->setEnabled(!busy && captcha_shown_);
    if (busy) {
        setCursor(Qt::BusyCursor);
        return;
    }
    unsetCursor();
    // The inputs were off while busy, so the focus may have gone to a button
    // (always so when the dialog opened busy): give it to what is to type.
    QWidget* focused = focusWidget();
    // An empty number box gets the focus first, otherwise the password box.
    if (focused == nullptr || focused == login_button_ || focused == cancel_button_)
        (uin_box_->currentText().isEmpty() ? static_cast<QWidget*>(uin_box_) : password_box_)->setFocus();
}

// work runs on a pool thread and may touch only the CWebLogin it is given; done runs on the
// dialog's thread and may use the controls. Call it only when not busy, since busy_ and
// login_running_ describe a single request.
template <class Result>
void CLoginDlg::Request(bool isLogin, std::function<Result(CWebLogin&)> work, std::function<void(Result)> done)
{
    login_running_ = isLogin;
    SetBusy(true);
    // The job holds its own shared_ptr and not the dialog, so login_ stays alive if the dialog is
    // destroyed first.
    calls_.Run<Result>([login = login_, work = std::move(work)] { return work(*login); },
                       [this, done = std::move(done)](Result result) {
                           if (ended_)
                               return;
                           // Both flags are reset before done runs, because done may itself start
                           // the next request and set them again.
                           login_running_ = false;
                           SetBusy(false);
                           done(std::move(result));
                           // If done started another request, the pending actions wait for that
                           // one to finish.
                           if (!busy_ && !ended_)
                               RunPending();
                       });
}

void CLoginDlg::RefreshVerifyCode(uint32_t n, const std::function<void()>& then)
{
    // Recorded as the check starts, not when it succeeds, so leaving the box again with the same
    // number need not repeat it.
    checked_number_ = n;
    // No request is made for such a number: the captcha is shown at once and then runs before this
    // call returns.
    if (n <= kLowestAccount) {
        ShowCaptcha();
        if (then)
            then();
        return;
    }
    // Result 0 means no captcha is needed and the check itself supplied the verify code, which
    // goes into the disabled box. Any other result asks the user to read a picture.
    Request<int>(false, [n](CWebLogin& login) { return login.CheckAccount(n); }, [this, n, then](int result) {
        if (result != 0) {
            TellNotice(notices_, NoticeKind::CaptchaNeeded, n);
            ShowCaptcha();
        } else {
            HideCaptcha();
            verify_code_ = QString::fromStdString(login_->VerifyCode());
            WriteControls();
        }
        if (then)
            then();
    });
}

void CLoginDlg::RunPending()
{
    // The number comes before the login, because its check decides which verify code the login
    // must send. If that check makes the dialog busy, login_pending_ stays set and is served when
    // it finishes.
    if (left_pending_) {
        left_pending_ = false;
        // Disabling the box while busy moved the focus too: only a number
        // that changed since its check needs another.
        if (NumberIn(uin_box_->currentText()) != checked_number_)
            OnNumberLeft();
        if (busy_)
            return;
    }
    if (login_pending_) {
        login_pending_ = false;
        Login();
    }
}

void CLoginDlg::ShowCaptcha()
{
    captcha_shown_ = true;
    verify_box_->setEnabled(true);
    hint_->hide();
    refresh_link_->show();
    picture_->show();
    // An older code belongs to another picture or check, so both the field and the box are
    // emptied.
    verify_code_.clear();
    verify_box_->clear();
    FetchCaptcha();
}

void CLoginDlg::HideCaptcha()
{
    captcha_shown_ = false;
    verify_box_->setEnabled(false);
    hint_->show();
    refresh_link_->hide();
    picture_->hide();
}

void CLoginDlg::FetchCaptcha()
{
    // Two quick clicks may take tickets 4 and 5; the answer to 4 is then ignored even if it
    // arrives last.
    const int ticket = ++captcha_ticket_;
    // Copied here on the dialog's thread, since the pool job must not read widgets. The fetch does
    // not go through Request, so the user can go on typing while the picture loads.
    const std::string uinText = uin_box_->currentText().toStdString();
    const std::string vcType = login_->VcType();
    calls_.Run<QImage>(
        [login = login_, uinText, vcType] {
            // A null image stands for both a failed fetch and bytes that are no picture, so both
            // end in the same message.
            std::string bytes;
            if (login->FetchCaptcha(uinText, vcType, bytes) != 0)
                return QImage();
            return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        },
        [this, ticket](QImage image) { OnCaptchaFetched(ticket, image); });
}

void CLoginDlg::OnCaptchaFetched(int ticket, const QImage& image)
{
    // Only the latest fetch counts: its picture is the one the server will check.
    if (ended_ || ticket != captcha_ticket_)
        return;
    if (image.isNull()) {
        Prompts::Inform(this, Text(Prompts::kTitle), Text(kCaptchaFailed));
        return;
    }
    captcha_image_ = image;
    picture_->setPixmap(QPixmap::fromImage(captcha_image_));
}

void CLoginDlg::OnNumberChosen(int index)
{
    // Keeps a verify code already typed, which WriteControls below would otherwise replace with
    // the older field value.
    ReadControls();
    uin_edited_ = false;
    chosen_index_ = index;
    const uint32_t n = NumberIn(uin_box_->itemText(index));
    if (n <= kLowestAccount)
        return;
    ShowSavedPassword(n);
    save_login_->setChecked(true);
    WriteControls();
    // A typed number that matches an entry is chosen by the box itself as
    // it is left: the check that leaving it ran serves.
    if (n != checked_number_)
        RefreshVerifyCode(n);
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The box's own list popping up does not leave it.
    if ((watched == uin_box_ || watched == uin_box_->lineEdit()) && event->type() == QEvent::FocusOut && !ended_ &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        OnNumberLeft();
    // The event is only watched, so the box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void CLoginDlg::mousePressEvent(QMouseEvent* event)
{
    if (!ended_ && (uin_box_->hasFocus() || uin_box_->lineEdit()->hasFocus()))
        OnNumberLeft();
    QDialog::mousePressEvent(event);
}

void CLoginDlg::OnNumberLeft()
{
    // Only one request may run, so the leaving is noted and RunPending looks at the number again
    // later.
    if (busy_) {
        left_pending_ = true;
        return;
    }
    ReadControls();
    // Only a typed number loads its saved password and starts a check. The saved value replaces
    // whatever stood in the password box, and is empty for a number not saved before.
    if (uin_edited_) {
        const uint32_t n = NumberIn(uin_box_->currentText());
        if (n <= kLowestAccount)
            return;
        ShowSavedPassword(n);
        WriteControls();
        RefreshVerifyCode(n);
        return;
    }
    WriteControls();
}

void CLoginDlg::ClearRecord()
{
    const QString typed = uin_box_->currentText();
    if (typed.isEmpty())
        return;
    config_.saved_accounts.erase(NumberIn(typed));
    password_text_.clear();
    // The last login is forgotten whichever number was cleared; otherwise the next dialog could
    // fill it in again.
    config_.last_uin = 0;
    config_.last_passwd.clear();
    // The entry goes whether it was chosen from the list or typed (or
    // filled in from the last login): the list offers saved numbers only.
    const int listed = chosen_index_ >= 0 ? chosen_index_ : uin_box_->findText(typed.trimmed());
    if (listed >= 0)
        uin_box_->removeItem(listed);
    chosen_index_ = -1;
    uin_box_->setCurrentIndex(-1);
    uin_box_->setEditText(QString());
    // So far only the config in memory has changed; this flag makes reject() save it.
    records_changed_ = true;
    WriteControls();
}

void CLoginDlg::Login()
{
    if (busy_) {
        // A press during a check is kept for afterwards. A press during a login is dropped, so a
        // double click does not log in twice.
        login_pending_ = !login_running_;
        return;
    }
    const uint32_t n = NumberIn(uin_box_->currentText());
    // An empty function means the caller set no such limit, so the test is skipped.
    if (in_use_ && in_use_(n)) {
        Prompts::Warn(this, Text(Prompts::kTitle), Text("该号码已经登录"));
        return;
    }
    // Return in the number box, or a login pressed before the box was left:
    // the new number's check comes first, as leaving the box would run it.
    if (uin_edited_ && n > kLowestAccount && n != checked_number_) {
        OnNumberLeft();
        // If the check is now running, RunPending calls Login again when it ends, this time with
        // checked_number_ equal to the number.
        login_pending_ = busy_;
        if (busy_)
            return;
    }
    ReadControls();
    // A snapshot taken on the dialog's thread: the pool job sends it and FinishLogin gets the same
    // values, whatever the controls hold by then.
    const LoginForm form{uin_box_->currentText().toStdString(), password_text_.toStdString(),
                         verify_code_.toStdString(), save_login_->isChecked(), start_scan_->isChecked()};
    Request<CWebLogin::SentLogin>(
        true, [form](CWebLogin& login) { return login.SendLogin(form); },
        [this, form](CWebLogin::SentLogin sent) { OnLoginAnswered(form, sent); });
}

void CLoginDlg::OnLoginAnswered(const LoginForm& form, const CWebLogin::SentLogin& sent)
{
    const LoginReport report = login_->FinishLogin(form, sent);
    if (report.result == 0) {
        outcome_ = LoginOutcome{login_->Uin(), login_->Skey(), login_->StartScan() != 0};
        // Set before accept(), so that focus leaving the number box as the window closes starts no
        // new check.
        ended_ = true;
        accept();
        return;
    }
    Prompts::Inform(this, QString::fromStdString(report.caption), QString::fromStdString(report.message));
    // Input was lacking, so no new check is needed: the cursor goes to the number box if that was
    // empty, otherwise to the password box.
    if (report.result == kLoginMissingInput)
        FocusAfterFailure(form.uin_text.empty() ? LoginFault::Number : LoginFault::Password);
    if (report.result != kLoginRefused)
        return;
    // A refused login needs a fresh verify code. Focus is set only after the check, because the
    // boxes are disabled while it runs and its answer decides whether the verify box is open.
    RefreshVerifyCode(config_.last_uin, [this, fault = report.fault] { FocusAfterFailure(fault); });
}

void CLoginDlg::FocusAfterFailure(LoginFault fault)
{
    // The password box is the fallback. A fault that names neither number nor password goes to the
    // verify box while a captcha is shown; if the new check has hidden it, that box is disabled
    // and the cursor returns to the password.
    QLineEdit* box = password_box_;
    if (fault == LoginFault::Number)
        box = uin_box_->lineEdit();
    else if (fault == LoginFault::VerifyCode || (fault != LoginFault::Password && captcha_shown_))
        box = verify_box_;
    if (!box->isEnabled())
        box = password_box_;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void CLoginDlg::reject()
{
    // Saves only if ClearRecord removed something. A failed save is reported but does not keep the
    // dialog open.
    if (records_changed_ && config_.Save() != 0) {
        config_.TakeSaveFailure(); // told here, not again on a panel
        Prompts::Inform(this, Text(Prompts::kTitle),
                        Text(CGameConfig::kSaveFailedText) + QString::fromStdString(config_.LastError()));
    }
    // Whatever still runs on the pool finds the dialog ended and is dropped.
    ended_ = true;
    // Runs after ended_ is set, so the focus change on closing does not count as leaving the
    // number box.
    QDialog::reject();
}
