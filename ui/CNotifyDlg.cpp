/*
 * Edits the notification settings of a configuration held by reference. The constructor builds the
 * controls and ShowValues fills them from the saved settings; from then on the controls hold the
 * edits, and Shown turns them back into a settings object. The test and the save both go through
 * Shown and then Problem, so a test uses the same values a save would store. A test leaves the
 * configuration alone, while a save replaces its settings and puts the old ones back if writing
 * fails. Grid rows and combo entries are matched to the tables here by position.
 */
#include "ui/CNotifyDlg.h"

#include "config/CGameConfig.h"
#include "ui/DialogFrame.h"
#include "ui/Prompts.h"
#include "ui/UiDispatcher.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Decodes as UTF-8 whatever the system's locale, which the Chinese literals need.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// name is the key kept in a channel's event list, caption the text the user sees. A grid row is an
// index into kEvents, so a new entry gets its row without further code. The array size must match
// the number of entries: a spare one would hold null pointers.
struct EventRow {
    const char* name;
    const char* caption;
};

// The daily summary has no row: nothing produces it yet.
constexpr std::array<EventRow, 10> kEvents{{
    {"login_expired", "登录失效，需要重新登录"},
    {"captcha_needed", "登录需要输入验证码"},
    {"password_unreadable", "保存的密码无法读取"},
    {"scan_failed", "扫描出错结束"},
    {"connection_lost", "断开连接（未开启自动重连）"},
    {"paused_for_welcomes", "非完美迎宾过多，暂停扫描"},
    {"reconnect_failing", "重新连接长时间失败"},
    {"config_unwritable", "配置文件无法写入"},
    {"history_unwritable", "历史记录无法写入"},
    {"update_offered", "有新版本可以更新"},
}};

// Channel settings of the grid's columns, in its order.
std::array<NotifyChannelSettings*, CNotifyDlg::kColumns> Columns(NotifySettings& settings)
{
    // These point into the caller's object, so they last only as long as it does, and writing
    // through them changes it. The order must follow the Column enum.
    return {&settings.desktop, &settings.webhook, &settings.mail};
}

// A spin box clamps to its range, so a saved value outside low to high is shown, and later saved,
// as the nearest bound.
QSpinBox* NumberBox(int low, int high, const char* suffix)
{
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setSuffix(Text(suffix));
    return box;
}

QLineEdit* LineEdit(const char* placeholder)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(Text(placeholder));
    return edit;
}

// The position is the entry in the encryption combo box: 0 is starttls, 1 is tls.
const std::array<const char*, 2> kSecurity{"starttls", "tls"};

} // namespace

// config must outlive the dialog. The build steps have to come before ShowValues, which writes to
// controls that are null until then.
CNotifyDlg::CNotifyDlg(CGameConfig& config, TestSender sendTest, QWidget* parent)
    : QDialog(parent), config_(config), send_test_(std::move(sendTest)), calls_(std::make_unique<UiCalls>())
{
    setWindowTitle(Text("通知"));
    auto* layout = new QVBoxLayout(this);
    // Shown before the user edits anything, because a save replaces the faulty entry.
    if (!config_.notify_error.empty()) {
        auto* warning = new QLabel(Text("配置文件中的通知设置有误，保存后将被替换：") +
                                   QString::fromStdString(config_.notify_error));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: #b00020"));
        layout->addWidget(warning);
    }
    layout->addWidget(BuildChannels());
    BuildGrid();
    layout->addWidget(grid_);

    auto* testRow = new QHBoxLayout;
    test_ = new QPushButton(Text("发送测试通知"));
    result_ = new QLabel;
    result_->setWordWrap(true);
    // Lets the user copy a channel's error text.
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->setMinimumWidth(360);
    testRow->addWidget(test_);
    testRow->addWidget(result_, 1);
    layout->addLayout(testRow);

    auto* buttons = new QDialogButtonBox;
    save_ = buttons->addButton(Text("保存"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(test_, &QPushButton::clicked, this, &CNotifyDlg::SendTest);
    // The button runs Save, and the box's accepted signal stays unconnected, so the dialog remains
    // open when a check or the write fails.
    connect(save_, &QPushButton::clicked, this, &CNotifyDlg::Save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ShowValues(config_.notify);
    FrameDialog(*this, DialogSizing::Fixed);
}

// Defined here because the header only declares UiCalls, and the unique_ptr needs the complete
// type to delete it.
CNotifyDlg::~CNotifyDlg() = default;

QWidget* CNotifyDlg::BuildLimits()
{
    auto* box = new QGroupBox(Text("频率"));
    auto* form = new QFormLayout(box);
    // 7 * 24 * 60 is 10080 minutes, one week. The interval may be 0; the two numbers below start
    // at 1.
    quiet_ = NumberBox(0, 7 * 24 * 60, " 分钟");
    per_hour_ = NumberBox(1, 3600, " 条");
    reconnect_alarm_ = NumberBox(1, 7 * 24 * 60, " 分钟");
    form->addRow(Text("同一号码同一事件的间隔"), quiet_);
    form->addRow(Text("每个渠道每小时最多"), per_hour_);
    form->addRow(Text("重新连接失败多久后通知"), reconnect_alarm_);
    return box;
}

// Places limits and desktop above, webhook and mail below. A checkable group box carries its
// channel's on flag: unchecking it greys out the fields but keeps their text, so an address
// survives the channel being switched off.
QWidget* CNotifyDlg::BuildChannels()
{
    auto* area = new QWidget;
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    desktop_ = new QGroupBox(Text("桌面通知"));
    desktop_->setCheckable(true);
    auto* desktopText = new QLabel(Text("有托盘时显示托盘气泡，否则使用桌面的通知服务。点击通知即显示该号码。"));
    desktopText->setWordWrap(true);
    (new QVBoxLayout(desktop_))->addWidget(desktopText);

    webhook_ = new QGroupBox(Text("Webhook"));
    webhook_->setCheckable(true);
    auto* webhookForm = new QFormLayout(webhook_);
    webhook_url_ = LineEdit("https://example.com/hook");
    webhook_form_ = new QComboBox;
    // Entry 1 is plain text; ShowValues and Shown both rely on that position.
    webhook_form_->addItems({Text("JSON"), Text("纯文本")});
    webhookForm->addRow(Text("地址"), webhook_url_);
    webhookForm->addRow(Text("格式"), webhook_form_);

    mail_ = new QGroupBox(Text("邮件"));
    mail_->setCheckable(true);
    auto* mailForm = new QFormLayout(mail_);
    mail_server_ = LineEdit("smtp://smtp.example.com:587");
    mail_security_ = new QComboBox;
    // Same order as kSecurity, which is indexed by the chosen entry.
    mail_security_->addItems({Text("STARTTLS"), Text("TLS")});
    mail_user_ = new QLineEdit;
    mail_password_ = new QLineEdit;
    mail_password_->setEchoMode(QLineEdit::Password);
    mail_from_ = new QLineEdit;
    mail_to_ = LineEdit("a@example.com, b@example.com");
    mailForm->addRow(Text("服务器"), mail_server_);
    mailForm->addRow(Text("加密"), mail_security_);
    mailForm->addRow(Text("用户名"), mail_user_);
    mailForm->addRow(Text("密码"), mail_password_);
    mailForm->addRow(Text("发件人"), mail_from_);
    mailForm->addRow(Text("收件人"), mail_to_);

    layout->addWidget(BuildLimits(), 0, 0);
    layout->addWidget(desktop_, 0, 1);
    layout->addWidget(webhook_, 1, 0, Qt::AlignTop);
    layout->addWidget(mail_, 1, 1);
    return area;
}

// Fills each cell with an item, so ShowValues and Shown can use item() without a null check.
void CNotifyDlg::BuildGrid()
{
    grid_ = new QTableWidget(static_cast<int>(kEvents.size()), kColumns);
    grid_->setHorizontalHeaderLabels({Text("桌面"), Text("Webhook"), Text("邮件")});
    QStringList rows;
    for (const EventRow& event : kEvents)
        rows << Text(event.caption);
    grid_->setVerticalHeaderLabels(rows);
    for (int row = 0; row < grid_->rowCount(); ++row)
        for (int column = 0; column < kColumns; ++column) {
            auto* cell = new QTableWidgetItem;
            // Neither editable nor selectable, so a click on the box just toggles it.
            cell->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            grid_->setItem(row, column, cell);
        }
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Set before length() is read below, since that adds up the row heights. With the scroll bar
    // off, a grid lower than its header and rows together would cut off the last events.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setMinimumHeight(grid_->verticalHeader()->length() + grid_->horizontalHeader()->height() + 4);
}

void CNotifyDlg::ShowValues(const NotifySettings& settings)
{
    quiet_->setValue(settings.quiet_minutes);
    per_hour_->setValue(settings.per_hour);
    reconnect_alarm_->setValue(settings.reconnect_alarm_minutes);
    desktop_->setChecked(settings.desktop.on);
    webhook_->setChecked(settings.webhook.on);
    webhook_url_->setText(QString::fromStdString(settings.webhook.url));
    webhook_form_->setCurrentIndex(settings.webhook.plain_text ? 1 : 0);
    mail_->setChecked(settings.mail.on);
    mail_server_->setText(QString::fromStdString(settings.mail.server));
    // "tls" is found at position 1; a word that is not in the table falls back to entry 0,
    // starttls.
    const auto security = std::find(kSecurity.begin(), kSecurity.end(), settings.mail.security);
    mail_security_->setCurrentIndex(security == kSecurity.end() ? 0 : static_cast<int>(security - kSecurity.begin()));
    mail_user_->setText(QString::fromStdString(settings.mail.user));
    mail_password_->setText(QString::fromStdString(settings.mail.password));
    mail_from_->setText(QString::fromStdString(settings.mail.from));
    mail_to_->setText(QString::fromStdString(JoinList(settings.mail.to, ", ")));
    // Columns needs a non-const object, so it gets a local copy, which outlives the loop that
    // reads through the pointers.
    NotifySettings shown = settings;
    const auto columns = Columns(shown);
    for (int column = 0; column < kColumns; ++column) {
        const std::vector<std::string>& events = columns[column]->events;
        for (int row = 0; row < grid_->rowCount(); ++row) {
            // Matched by name, not position, so the order of the saved list does not matter.
            const bool on = std::find(events.begin(), events.end(), kEvents[row].name) != events.end();
            grid_->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
}

NotifySettings CNotifyDlg::Shown() const
{
    // What the dialog does not show (the certificate file) stays as saved.
    NotifySettings settings = config_.notify;
    settings.quiet_minutes = quiet_->value();
    settings.per_hour = per_hour_->value();
    settings.reconnect_alarm_minutes = reconnect_alarm_->value();
    settings.desktop.on = desktop_->isChecked();
    settings.webhook.on = webhook_->isChecked();
    // Blanks around the text are dropped here and for the server, user and sender, but not for the
    // password, where a space can be part of it.
    settings.webhook.url = webhook_url_->text().trimmed().toStdString();
    settings.webhook.plain_text = webhook_form_->currentIndex() == 1;
    settings.mail.on = mail_->isChecked();
    settings.mail.server = mail_server_->text().trimmed().toStdString();
    // currentIndex is -1 when no entry is chosen; max turns that into 0 instead of reading before
    // the array.
    settings.mail.security = kSecurity[std::max(0, mail_security_->currentIndex())];
    settings.mail.user = mail_user_->text().trimmed().toStdString();
    settings.mail.password = mail_password_->text().toStdString();
    settings.mail.from = mail_from_->text().trimmed().toStdString();
    settings.mail.to = SplitList(mail_to_->text().toStdString());
    const auto columns = Columns(settings);
    for (int column = 0; column < kColumns; ++column) {
        // Rebuilt from the boxes, so the names come out in kEvents order without duplicates. A
        // name that has no row is not carried over.
        columns[column]->events.clear();
        for (int row = 0; row < grid_->rowCount(); ++row)
            if (grid_->item(row, column)->checkState() == Qt::Checked)
                columns[column]->events.emplace_back(kEvents[row].name);
    }
    return settings;
}

// Returns the first problem found. The addresses and the need for a recipient count only while
// their channel is on, but recipients that are entered are checked even with mail off.
QString CNotifyDlg::Problem(const NotifySettings& settings)
{
    const auto web = [](const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); };
    const auto smtp = [](const std::string& url) { return url.starts_with("smtp://") || url.starts_with("smtps://"); };
    if (settings.webhook.on && !web(settings.webhook.url))
        return Text("Webhook 地址须以 http:// 或 https:// 开头");
    if (settings.mail.on && !smtp(settings.mail.server))
        return Text("邮件服务器须以 smtp:// 或 smtps:// 开头");
    if (settings.mail.on && settings.mail.to.empty())
        return Text("请填写至少一个收件人");
    for (const std::string& to : settings.mail.to)
        if (to.find('@') == std::string::npos || to.find_first_of("<>\r\n ") != std::string::npos)
            return Text("收件人地址有误：") + QString::fromStdString(to);
    return {};
}

// No tries at all means no channel was on, which gets a sentence of its own. Otherwise an empty
// error counts as success.
QString CNotifyDlg::Report(const std::vector<ChannelTry>& tries)
{
    if (tries.empty())
        return Text("没有开启任何通知渠道");
    QStringList lines;
    for (const ChannelTry& tried : tries)
        lines << (tried.error.empty()
                      ? QString::fromStdString(tried.channel) + Text("：发送成功")
                      : QString::fromStdString(tried.channel) + Text("：发送失败：") +
                            QString::fromStdString(tried.error));
    return lines.join(QLatin1Char('\n'));
}

void CNotifyDlg::SendTest()
{
    const NotifySettings settings = Shown();
    if (const QString problem = Problem(settings); !problem.isEmpty()) {
        result_->setText(problem);
        return;
    }
    // Off until the reply comes, so a second click cannot start another test meanwhile.
    test_->setEnabled(false);
    result_->setText(Text("正在发送测试通知……"));
    // The sender and the settings are copied into the job, so it reads no member of the dialog
    // while it runs off the UI thread. The reply changes widgets and therefore belongs on the UI
    // thread.
    calls_->Run<std::vector<ChannelTry>>([send = send_test_, settings] { return send(settings); },
                                         [this](std::vector<ChannelTry> tries) {
                                             test_->setEnabled(true);
                                             result_->setText(Report(tries));
                                         });
}

void CNotifyDlg::Save()
{
    const NotifySettings settings = Shown();
    if (const QString problem = Problem(settings); !problem.isEmpty()) {
        Prompts::Inform(this, Text(Prompts::kTitle), problem);
        return;
    }
    // config_ must hold the new values for its Save to write them. This copy is the way back, so
    // the program does not go on with settings the user was told are not saved.
    const NotifySettings before = config_.notify;
    config_.notify = settings;
    if (config_.Save() != 0) {
        config_.notify = before;
        config_.TakeSaveFailure(); // told here
        Prompts::Inform(this, Text(Prompts::kTitle),
                        Text(CGameConfig::kSaveFailedText) + QString::fromStdString(config_.LastError()));
        return;
    }
    // Cleared only after the write, since until then the faulty entry is still in the file.
    config_.notify_error.clear();
    emit Saved(settings);
    accept();
}
