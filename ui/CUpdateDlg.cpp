/*
 * Takes one update from the button to its outcome. The constructor decides by program_dir_ whether
 * the button downloads or opens a web page. StartDownload runs the work on download_'s thread,
 * which touches no widget itself but posts progress and outcome through calls_; OnFinished then
 * acts on the outcome. reject asks the thread to stop, waits for it and delivers what is still
 * queued before closing. update_url and expected_size must be set before the download starts.
 */
#include "ui/CUpdateDlg.h"

#include "ui/DialogFrame.h"
#include "ui/NoticePage.h"
#include "ui/Prompts.h"
#include "update/VersionInfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr const char* kInstalledText = "有新版本可用！请到官网下载新版本的安装包更新。";

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

CUpdateDlg::CUpdateDlg(const QUrl& makerSite, const QUrl& notes, std::string key, std::string programDir,
                       QWidget* parent)
    : QDialog(parent), maker_site_(makerSite), key_(std::move(key)), program_dir_(std::move(programDir))
{
    setWindowTitle(Text("自动更新"));
    auto* layout = new QVBoxLayout(this);
    if (notes.isValid())
        layout->addWidget(MakeNoticePage(notes, this), 1);
    // One flag picks the text, the progress bar and the button's slot, so with an empty
    // program_dir_ the button cannot reach StartDownload.
    const bool installed = OffersDownloadPageOnly();
    status_ = new QLabel(Text(installed ? kInstalledText : "请立即更新到最新版本！"));
    progress_ = new QProgressBar;
    progress_->setTextVisible(false);
    progress_->setVisible(!installed);
    update_ = new QPushButton(Text(installed ? "打开下载页面" : "立即更新"));
    update_->setDefault(true);
    cancel_ = new QPushButton(Text("取消"));
    connect(update_, &QPushButton::clicked, this, installed ? &CUpdateDlg::OpenDownloadPage : &CUpdateDlg::StartDownload);
    connect(cancel_, &QPushButton::clicked, this, &CUpdateDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(update_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    resize(446, 298);
    FrameDialog(*this, DialogSizing::Resizable);
}

CUpdateDlg::~CUpdateDlg()
{
    // Covers a dialog destroyed without reject: the thread ends while the members its callbacks
    // use still exist.
    download_.Stop();
}

void CUpdateDlg::StartDownload()
{
    update_->setEnabled(false);
    status_->setText(Text("正在更新……长时间无反应请登陆官网手动下载！"));
    // Without a known size the range is 0 to 0, which Qt draws as a busy bar.
    progress_->setRange(0, expected_size > 0 ? expected_size : 0);
    progress_->setValue(0);
    // Copied into the thread, so the download does not read the dialog's fields while it runs.
    const UpdateRequest request{update_url, expected_size, key_, program_dir_};
    download_.Start([this, request](const std::atomic<bool>& cancel) {
        std::string reason;
        const auto progress = [this](size_t got) {
            calls_.Post([this, got] { progress_->setValue(static_cast<int>(got)); });
        };
        const UpdateOutcome outcome = UpdateDownload::Run(request, cancel, progress, reason);
        const QString why = QString::fromStdString(reason);
        calls_.Post([this, outcome, why] { OnFinished(outcome, why); });
    });
}

QUrl CUpdateDlg::DownloadPage() const
{
    return maker_site_.resolved(QUrl(QString::fromUtf8(VersionInfo::kDownloadPath)));
}

void CUpdateDlg::OpenDownloadPage()
{
    QDesktopServices::openUrl(DownloadPage());
    // Ends as "取消" does: a mandatory update still ends the program.
    reject();
}

void CUpdateDlg::OnFinished(UpdateOutcome outcome, const QString& reason)
{
    if (!reason.isEmpty())
        std::fprintf(stderr, "vendra: update: %s\n", reason.toUtf8().constData());
    switch (outcome) {
    case UpdateOutcome::Installed:
        Prompts::Inform(this, Text("更新成功！"), Text("更新成功！请重新打开新版本的\"Kestrune\"！"));
        emit Installed();
        return;
    case UpdateOutcome::Failed:
        // During a cancel a failure needs no message and no browser page: the dialog is already
        // closing.
        if (cancelling_)
            return;
        update_->setEnabled(true);
        Prompts::Error(this, Text("更新失败！"), Text("更新失败！请登陆") + maker_site_.toString() + Text("下载"));
        QDesktopServices::openUrl(DownloadPage());
        return;
    case UpdateOutcome::Unreachable:
    case UpdateOutcome::Cancelled:
        // The status line already says to download by hand.
        return;
    }
}

void CUpdateDlg::WaitForDownload()
{
    while (!download_.Finished()) {
        // Repaints go on, but clicks and keys are held back, so "取消" cannot enter reject a second
        // time from here. The short sleep keeps the loop from taking a whole core.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
    download_.Stop();
}

void CUpdateDlg::reject()
{
    // Set before the wait and kept through the drain, because a failure may be delivered in
    // either.
    cancelling_ = true;
    download_.RequestStop();
    WaitForDownload();
    // What the thread said last: a good update that finished first still ends the program.
    calls_.Dispatcher().DrainNow();
    cancelling_ = false;
    QDialog::reject();
}
