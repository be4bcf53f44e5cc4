#pragma once
// Logs an account in until the full login dialog exists: number, password
// (or the saved one), a captcha when the login servers ask for one,
// "保存登录" and "登录后直接开始扫描". The login and its saving are CWebLogin's.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>

class CGameConfig;
class QCheckBox;
class QLineEdit;
struct Endpoints;

struct LoginOutcome {
    uint32_t uin = 0;
    std::string skey;
    bool start_scan = false;
};

class LoginStandIn final : public QDialog {
    Q_OBJECT
public:
    LoginStandIn(const Endpoints& endpoints, CGameConfig& config, QWidget* parent = nullptr);
    // Runs the dialog until a login succeeds or it is cancelled.
    std::optional<LoginOutcome> Run();

private:
    void TryLogin();
    // The captcha's text as typed for its picture; empty when cancelled.
    std::string AskCaptcha(const std::string& image);

    const Endpoints& endpoints_;
    CGameConfig& config_;
    QLineEdit* uin_;
    QLineEdit* password_;
    QCheckBox* save_login_;
    QCheckBox* start_scan_;
    std::optional<LoginOutcome> outcome_;
};
