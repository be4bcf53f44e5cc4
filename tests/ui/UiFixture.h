#pragma once
// What the window tests share: the game data, an account context whose
// key source holds every scan in its key fetch until released (so that a
// scan stays Running for as long as a test needs), and message boxes that
// are answered and recorded instead of shown.

#include "base/Clock.h"
#include "base/ILoginInfoSource.h"
#include "logic/CAccountRunner.h"
#include "model/CDataConfig.h"
#include "ui/CSettingDlg.h"
#include "ui/Prompts.h"
#include "ui/UiDispatcher.h"

#include "../support/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QStringList>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <mutex>

// Keys that never come: FetchKeys waits until Release, then fails.
class HeldKeys final : public ILoginInfoSource {
public:
    int FetchKeys(uint32_t, const std::string&, GameKeys&) override
    {
        std::unique_lock lock(lock_);
        released_.wait(lock, [this] { return release_; });
        return -1;
    }
    int KeepAlive(uint32_t, const std::string&, const std::atomic<bool>&) override { return 0; }
    void Release()
    {
        std::lock_guard lock(lock_);
        release_ = true;
        released_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable released_;
    bool release_ = false;
};

// Every box answered with `answer`, its text kept.
struct PromptRecorder {
    explicit PromptRecorder(bool answer = true)
    {
        Prompts::SetAnswerer([this, answer](const QString&, const QString& text) {
            texts << text;
            return answer;
        });
    }
    ~PromptRecorder() { Prompts::SetAnswerer({}); }
    QStringList texts;
};

// Catches the pages the program would open in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

inline const CDataConfig& GameData()
{
    static CDataConfig data;
    static const int loaded = data.LoadAll(VENDRA_SOURCE_DIR "/data/xml");
    (void)loaded;
    return data;
}

inline AccountContext HeldContext(HeldKeys& keys, const TempDir& dir)
{
    // Outlives every window of the test program.
    static TaskScheduler scheduler(SystemClock::Instance());
    AccountContext context;
    context.clock = &SystemClock::Instance();
    context.scheduler = &scheduler;
    context.game_data = &GameData();
    context.work_dir = dir.File("");
    context.keys = &keys;
    context.resolve = [](const std::string&, std::string& ip) {
        ip = "127.0.0.1";
        return 0;
    };
    return context;
}

// A file's bytes, to see that nothing wrote it.
inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs what the engine threads queued, as the next frame would.
inline void Drain(UiDispatcher& dispatcher)
{
    QCoreApplication::processEvents();
    dispatcher.DrainNow();
}

// Answers every settings dialog that opens (the first scan of an account
// asks for one) as a person would: with "保存设置" after the edit, if any,
// or else with "取消".
class SettingsDialogAnswerer {
public:
    explicit SettingsDialogAnswerer(bool save, std::function<void(CSettingDlg&)> edit = {})
        : save_(save), edit_(std::move(edit))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<CSettingDlg*>(widget);
                if (dialog == nullptr || !dialog->isVisible())
                    continue;
                ++answered;
                if (edit_)
                    edit_(*dialog);
                if (save_)
                    dialog->SaveButton()->click();
                else
                    dialog->reject();
            }
        });
        timer_.start(20);
    }
    int answered = 0;

private:
    bool save_;
    std::function<void(CSettingDlg&)> edit_;
    QTimer timer_;
};
