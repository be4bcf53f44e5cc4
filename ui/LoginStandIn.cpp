/*
 * Collects the login fields in a modal dialog and puts each attempt through a new CWebLogin. That
 * one object carries the attempt from CheckAccount, by way of the verify code, to Login, so the
 * calls have to keep this order. A step that fails or is cancelled returns with the dialog still
 * open and its fields untouched, ready for another try. Only success fills outcome_ and closes the
 * dialog, which is how Run tells a login from a cancel.
 */
#include "ui/LoginStandIn.h"

#include "ui/Prompts.h"

#include "config/CGameConfig.h"
#include "login/CWebLogin.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

LoginStandIn::LoginStandIn(const Endpoints& endpoints, CGameConfig& config, QWidget* parent)
    : QDialog(parent), endpoints_(endpoints), config_(config)
{
    setWindowTitle(QString::fromUtf8("号码登录"));
    uin_ = new QLineEdit;
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    save_login_ = new QCheckBox(QString::fromUtf8("保存登录"));
    save_login_->setChecked(true);
    start_scan_ = new QCheckBox(QString::fromUtf8("登录后直接开始扫描"));
    // With a last_uin of 10000 or less both fields start empty.
    if (config_.last_uin > 10000) {
        uin_->setText(QString::number(config_.last_uin));
        // The saved digest stands in for the password; typing replaces it.
        password_->setText(QString::fromStdString(config_.last_passwd));
    }
    // The reason serves only as a yes or no; the text shown is the fixed one. A placeholder is
    // visible only while the field is empty.
    if (const std::string reason = config_.UnreadablePassword(config_.last_uin); !reason.empty())
        password_->setPlaceholderText(QString::fromUtf8(CGameConfig::kUnreadablePasswordText));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("登录"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginStandIn::TryLogin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QString::fromUtf8("QQ号码："), uin_);
    form->addRow(QString::fromUtf8("QQ密码："), password_);
    form->addRow(save_login_);
    form->addRow(start_scan_);
    form->addRow(buttons);
}

std::optional<LoginOutcome> LoginStandIn::Run()
{
    // A second Run must not hand back the outcome of the first when it is cancelled.
    outcome_.reset();
    exec();
    return outcome_;
}

std::string LoginStandIn::AskCaptcha(const std::string& image)
{
    QInputDialog ask(this);
    ask.setWindowTitle(QString::fromUtf8("验证码"));
    QPixmap picture;
    picture.loadFromData(reinterpret_cast<const uchar*>(image.data()), static_cast<uint>(image.size()));
    ask.setLabelText(QString::fromUtf8("请输入图中的验证码："));
    // QInputDialog has no call for a picture, so its label is looked up and given one, which
    // replaces the text. The text is set first and stays when the bytes can't be read as an image.
    if (auto* label = ask.findChild<QLabel*>(); label != nullptr && !picture.isNull())
        label->setPixmap(picture);
    // Cancelling and confirming an empty field both give an empty string, on which TryLogin stops
    // without a message.
    return ask.exec() == QDialog::Accepted ? ask.textValue().toStdString() : std::string();
}

void LoginStandIn::TryLogin()
{
    const std::string uinText = uin_->text().trimmed().toStdString();
    CWebLogin login(endpoints_, config_);
    // The number was trimmed, but the password is passed on exactly as typed, since a space may be
    // part of it.
    LoginForm form{uinText, password_->text().toStdString(), {}, save_login_->isChecked(), start_scan_->isChecked()};
    if (login.CheckAccount(CWebLogin::ParseUin(uinText)) == 0) {
        form.verify_code = login.VerifyCode();
    } else {
        std::string image;
        // An empty VcType counts as a failed request and is tested first, so no picture is fetched
        // for it.
        if (login.VcType().empty() || login.FetchCaptcha(uinText, login.VcType(), image) != 0) {
            Prompts::Inform(this, QString::fromUtf8(Prompts::kTitle), QString::fromUtf8("网络请求失败，请重试！"));
            return;
        }
        form.verify_code = AskCaptcha(image);
        if (form.verify_code.empty())
            return;
    }
    const LoginReport report = login.Login(form);
    if (report.result != 0) {
        Prompts::Inform(this, QString::fromStdString(report.caption.empty() ? "登录失败" : report.caption),
                        QString::fromStdString(report.message));
        return;
    }
    // Filled before accept(), which ends the exec() in Run; Run then returns what stands here.
    // Number, skey and the scan choice are read back from login, not from the form.
    outcome_ = LoginOutcome{login.Uin(), login.Skey(), login.StartScan() != 0};
    accept();
}
