#pragma once
// The dialog through which an account is added: the saved numbers, the
// stored password value of the chosen one, the check whenever the number
// changes, the captcha picture when the login servers ask for one, and the
// login. The requests run on the thread pool while the dialog shows that it
// is busy; closing the dialog abandons whatever still runs.

#include "login/CWebLogin.h"
#include "ui/UiDispatcher.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CGameConfig;
class INoticeSink;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
struct Endpoints;

struct LoginOutcome {
    uint32_t uin = 0;
    std::string skey;
    bool start_scan = false;
};

class CLoginDlg final : public QDialog {
    Q_OBJECT
public:
    // True for a number that must not log in again here: it is logged in
    // and playing, and a new login would take its login key away.
    using NumberInUse = std::function<bool(uint32_t uin)>;

    // preset: the number to show instead of the last login (an account
    // whose login must be typed again), 0 for none.
    CLoginDlg(const Endpoints& endpoints, CGameConfig& config, QWidget* parent = nullptr, uint32_t preset = 0,
              NumberInUse inUse = {});
    ~CLoginDlg() override;

    // Runs the dialog; the outcome of a successful login, none after a cancel.
    std::optional<LoginOutcome> Run();
    std::optional<LoginOutcome> Outcome() const { return outcome_; }

    // True while a check or a login runs.
    bool Busy() const { return busy_; }
    // Where a captcha asked for and a saved password that cannot be read are
    // told, for a user away from the window; null: nowhere.
    void SetNotices(INoticeSink* notices) { notices_ = notices; }

    // The controls, for the tests.
    QComboBox* UinBox() const { return uin_box_; }
    QLineEdit* PasswordBox() const { return password_box_; }
    QLineEdit* VerifyBox() const { return verify_box_; }
    QLabel* CaptchaPicture() const { return picture_; }
    QLabel* CaptchaHint() const { return hint_; }
    QLabel* RefreshLink() const { return refresh_link_; }
    QLabel* ClearLink() const { return clear_link_; }
    QCheckBox* SaveLoginBox() const { return save_login_; }
    QCheckBox* StartScanBox() const { return start_scan_; }
    QPushButton* LoginButton() const { return login_button_; }
    const QImage& CaptchaImage() const { return captcha_image_; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A click beside the controls leaves the number box as well.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    QLayout* BuildLayout();
    void FillSavedNumbers();
    // The password box takes n's saved value (an entry is made when none).
    void ShowSavedPassword(uint32_t n);
    void TellUnreadablePassword(uint32_t n);
    void ReadControls();
    void WriteControls();
    void SetBusy(bool busy);

    // Shows the captcha or the check's verify code for n; then follows.
    void RefreshVerifyCode(uint32_t n, const std::function<void()>& then = {});
    void ShowCaptcha();
    void HideCaptcha();
    void FetchCaptcha();
    void OnCaptchaFetched(int ticket, const QImage& image);

    void OnNumberChosen(int index);
    void OnNumberLeft();
    // After the request that just finished: the check of a number left
    // meanwhile, then a login pressed meanwhile.
    void RunPending();
    // After a refused login and its new check: the cursor in the box the
    // answer blames, its text selected.
    void FocusAfterFailure(LoginFault fault);
    void ClearRecord();
    void Login();
    void OnLoginAnswered(const LoginForm& form, const CWebLogin::SentLogin& sent);
    // Runs work on the pool with the dialog busy; done follows on this
    // thread unless the dialog ended meanwhile.
    template <class Result>
    void Request(bool isLogin, std::function<Result(CWebLogin&)> work, std::function<void(Result)> done);

    CGameConfig& config_;
    INoticeSink* notices_ = nullptr;
    NumberInUse in_use_;
    // Shared with the requests on the pool, which may outlive the dialog.
    std::shared_ptr<CWebLogin> login_;

    QString password_text_;
    QString verify_code_;
    bool uin_edited_ = false;
    bool records_changed_ = false;
    bool busy_ = false;
    bool login_running_ = false;
    bool captcha_shown_ = false;
    bool ended_ = false;
    // The saved entry chosen from the list; typing forgets it.
    int chosen_index_ = -1;
    // Pressed while a check ran: the login follows the check, as it would
    // have if the check had held the window.
    bool login_pending_ = false;
    // The number box was left while a request ran.
    bool left_pending_ = false;
    // The number of the latest check (0: none yet, or none needed).
    uint32_t checked_number_ = 0;
    int captcha_ticket_ = 0;
    QImage captcha_image_;
    std::optional<LoginOutcome> outcome_;

    QComboBox* uin_box_ = nullptr;
    QLineEdit* password_box_ = nullptr;
    QLineEdit* verify_box_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* refresh_link_ = nullptr;
    QLabel* clear_link_ = nullptr;
    QCheckBox* save_login_ = nullptr;
    QCheckBox* start_scan_ = nullptr;
    QPushButton* login_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    UiCalls calls_; // last: gone first, so no result arrives in a half-gone dialog
};
