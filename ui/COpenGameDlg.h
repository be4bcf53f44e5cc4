#pragma once
// The game page of an account inside a window of the program: the page
// address carries the keys of the account's last scan, so no new login is
// needed. "刷新" reloads it; "关闭", the close box and Esc end the window.

#include <QDialog>
#include <QUrl>

class QWebEngineView;

class COpenGameDlg final : public QDialog {
    Q_OBJECT
public:
    explicit COpenGameDlg(const QUrl& gameUrl, QWidget* parent = nullptr);

    QWebEngineView* View() const { return view_; }

private:
    QWebEngineView* view_;
};
