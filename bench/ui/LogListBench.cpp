// The activity log list under load, on the offscreen platform:
//  1. memory: one million lines into one panel's list, the bytes the list
//     holds (and the process's resident growth) against the lines' UTF-8;
//  2. insertion cost per line, from the engine thread's call to the row
//     being in the list;
//  3. the UI thread's longest stall while 10,000 lines a second arrive from
//     an engine thread into a shown panel that already holds the million.
// Usage: bench_ui_log [lines] [seconds of the flood]
// Run from the build folder: bin/bench_ui_log

#include "base/Clock.h"
#include "base/ILoginInfoSource.h"
#include "logic/CAccountRunner.h"
#include "model/CDataConfig.h"
#include "ui/CVendraWrapDlg.h"
#include "ui/LogFindBar.h"
#include "ui/LogListModel.h"
#include "ui/UiDispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class NoKeys final : public ILoginInfoSource {
public:
    int FetchKeys(uint32_t, const std::string&, GameKeys&) override { return -1; }
    int KeepAlive(uint32_t, const std::string&, const std::atomic<bool>&) override { return 0; }
};

long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Lines as the rounds write them: a stamp and Chinese text of varied length.
std::string LineText(long n)
{
    static const char* texts[] = {"【迎宾】完成！完美迎宾！", "给好友帮忙,【金币 +20】【顾客 +1】", "访问好友【街角小卖部】...",
                                  "【进货】成功！购买了 香蕉 x 40", "一轮扫描结束。 20 分钟后重新扫描！",
                                  "【补货】水果货架 补充 苹果 20 个"};
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%02ld:%02ld:%02ld] ", (n / 3600) % 24, (n / 60) % 60, n % 60);
    return stamp + std::string(texts[n % 6]);
}

void Pump(UiDispatcher& dispatcher)
{
    QCoreApplication::processEvents();
    dispatcher.DrainNow();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int floodSeconds = argc > 2 ? std::atoi(argv[2]) : 5;

    CDataConfig data;
    NoKeys keys;
    TaskScheduler scheduler(SystemClock::Instance());
    AccountContext context;
    context.clock = &SystemClock::Instance();
    context.scheduler = &scheduler;
    context.game_data = &data;
    context.work_dir.clear(); // no log file: the list alone is measured
    context.keys = &keys;
    UiDispatcher dispatcher;
    AccountSettings settings;
    CVendraWrapDlg panel(context, 20260001, "skey", settings, dispatcher);
    panel.resize(580, 610);
    panel.show();
    Pump(dispatcher);

    // 1 and 2: the million, from an engine thread, as fast as it goes.
    const long residentBefore = ResidentBytes();
    long textBytes = 0;
    for (long n = 0; n < lines; ++n)
        textBytes += static_cast<long>(LineText(n).size());
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> produced{false};
    std::thread engine([&] {
        for (long n = 0; n < lines; ++n)
            panel.AppendLog(LineText(n));
        produced = true;
    });
    while (!produced || panel.LogModel().rowCount() < lines + 1)
        Pump(dispatcher);
    engine.join();
    const double insertNs = static_cast<double>(clock.nsecsElapsed()) / static_cast<double>(lines);
    const size_t held = panel.LogModel().Lines().MemoryBytes();
    const long residentGrowth = ResidentBytes() - residentBefore;
    std::printf("lines: %ld, UTF-8 text: %.1f MB (%.1f bytes a line)\n", lines, textBytes / 1e6,
                static_cast<double>(textBytes) / static_cast<double>(lines));
    std::printf("list memory: %.1f MB = %.2f x the text (%.1f bytes a line)\n", static_cast<double>(held) / 1e6,
                static_cast<double>(held) / static_cast<double>(textBytes), static_cast<double>(held) / static_cast<double>(lines));
    std::printf("process resident growth: %.1f MB = %.2f x the text\n", static_cast<double>(residentGrowth) / 1e6,
                static_cast<double>(residentGrowth) / static_cast<double>(textBytes));
    std::printf("insertion, engine call to row in the list: %.0f ns a line\n", insertNs);

    // The find bar's worst case: a text no line holds walks every line.
    panel.FindBar()->Open();
    clock.restart();
    panel.FindBar()->Field()->setText(QString::fromUtf8("没有这一行"));
    std::printf("find bar, a text in no line of the %ld: %.1f ms\n", lines,
                static_cast<double>(clock.nsecsElapsed()) / 1e6);
    panel.FindBar()->Close();

    // 3: a steady 10,000 lines a second while a 1 ms timer measures how
    // long the UI thread goes without serving it.
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        long sent = 0;
        while (flooding) {
            const long due = duration_cast<microseconds>(steady_clock::now() - start).count() / 100;
            for (; sent < due; ++sent)
                panel.AppendLog(LineText(sent));
            std::this_thread::sleep_for(milliseconds(1));
        }
    });
    qint64 longest = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    heartbeat.start(1);
    const long rowsBefore = panel.LogModel().rowCount();
    QTimer::singleShot(floodSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    flooding = false;
    flood.join();
    Pump(dispatcher);
    std::printf("flood: %ld lines in %d s into the shown list; longest UI stall: %lld ms\n",
                panel.LogModel().rowCount() - rowsBefore, floodSeconds, static_cast<long long>(longest));
    return 0;
}
