#pragma once
// "通知": which channels reach the user (the desktop, a webhook, e-mail),
// the events each one gets in a grid of check boxes, how often they may
// speak, and where the webhook and the mail go. "发送测试通知" sends one
// test through each channel that is on, off the UI thread, and says what
// each did; "保存" checks the values, writes main/notify to config.xml and
// hands the new settings on; "取消" changes nothing.

#include "config/NotifySettings.h"
#include "notify/NotifierSetup.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CGameConfig;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class UiCalls;

class CNotifyDlg final : public QDialog {
    Q_OBJECT
public:
    // Runs on a pool thread: the test's tries with the shown settings.
    using TestSender = std::function<std::vector<ChannelTry>(const NotifySettings&)>;
    // The grid's columns.
    enum Column { kDesktop, kWebhook, kMail, kColumns };

    CNotifyDlg(CGameConfig& config, TestSender sendTest, QWidget* parent = nullptr);
    ~CNotifyDlg() override;

    // The settings as the dialog shows them now.
    NotifySettings Shown() const;
    // What is wrong with the shown settings; empty when they can be saved.
    static QString Problem(const NotifySettings& settings);
    // The test's report: one line per channel, its exact failure if any.
    static QString Report(const std::vector<ChannelTry>& tries);

    // The controls, for the tests.
    QTableWidget* Grid() const { return grid_; }
    QGroupBox* Desktop() const { return desktop_; }
    QGroupBox* Webhook() const { return webhook_; }
    QGroupBox* Mail() const { return mail_; }
    QLineEdit* WebhookUrl() const { return webhook_url_; }
    QLineEdit* MailServer() const { return mail_server_; }
    QLineEdit* MailPassword() const { return mail_password_; }
    QLineEdit* MailTo() const { return mail_to_; }
    QPushButton* TestButton() const { return test_; }
    QPushButton* SaveButton() const { return save_; }
    QLabel* TestResult() const { return result_; }

signals:
    // After a save: the settings now in force.
    void Saved(const NotifySettings& settings);

private:
    QWidget* BuildLimits();
    QWidget* BuildChannels();
    void BuildGrid();
    void ShowValues(const NotifySettings& settings);
    void SendTest();
    void Save();

    CGameConfig& config_;
    TestSender send_test_;
    std::unique_ptr<UiCalls> calls_;
    QSpinBox* quiet_ = nullptr;
    QSpinBox* per_hour_ = nullptr;
    QSpinBox* reconnect_alarm_ = nullptr;
    QGroupBox* desktop_ = nullptr;
    QGroupBox* webhook_ = nullptr;
    QLineEdit* webhook_url_ = nullptr;
    QComboBox* webhook_form_ = nullptr;
    QGroupBox* mail_ = nullptr;
    QLineEdit* mail_server_ = nullptr;
    QComboBox* mail_security_ = nullptr;
    QLineEdit* mail_user_ = nullptr;
    QLineEdit* mail_password_ = nullptr;
    QLineEdit* mail_from_ = nullptr;
    QLineEdit* mail_to_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* test_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* result_ = nullptr;
};
