#pragma once
// The update dialog: the maker's notes on the new version, a status line,
// the download's progress, "立即更新" and "取消". The download, the check of
// its signature and the unpacking run on a thread of the dialog's own; a
// good update tells the user and asks the program to end, a failed one says
// where to download by hand and lets the user try again. Cancel stops a
// running download before the dialog goes, and nothing is written.
// An installed program's files belong to the system's package manager: there
// the dialog only says that a newer version exists, and its button opens the
// download page and closes the dialog.

#include "ui/CancellableThread.h"
#include "ui/UiDispatcher.h"
#include "update/UpdateDownload.h"

#include <QDialog>
#include <QUrl>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class CUpdateDlg final : public QDialog {
    Q_OBJECT
public:
    // makerSite: the maker's web site (the failure text names it, its
    // download page opens); notes: the notes page, none when not valid; key:
    // the verification key; programDir: where the update goes, empty for an
    // installed program, which never writes into its own files.
    CUpdateDlg(const QUrl& makerSite, const QUrl& notes, std::string key, std::string programDir,
               QWidget* parent = nullptr);
    ~CUpdateDlg() override;

    // Set before the dialog runs.
    std::string update_url;
    int32_t expected_size = 0;

    // What the tests look at.
    QPushButton* UpdateButton() const { return update_; }
    bool OffersDownloadPageOnly() const { return program_dir_.empty(); }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* StatusText() const { return status_; }
    QProgressBar* Progress() const { return progress_; }
    bool Downloading() const { return !download_.Finished(); }

signals:
    // A good update is in place: the program is to end.
    void Installed();

public slots:
    void reject() override;

private:
    void StartDownload();
    QUrl DownloadPage() const;
    void OpenDownloadPage();
    void OnFinished(UpdateOutcome outcome, const QString& reason);
    // Waits for the download thread while the window keeps answering.
    void WaitForDownload();

    QUrl maker_site_;
    std::string key_;
    std::string program_dir_;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelling_ = false;
    UiCalls calls_; // what the download says; dropped once the dialog is gone
    CancellableThread download_; // last: stops before the rest goes
};
