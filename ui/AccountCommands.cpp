/*
 * Acts on the scans of one or many account panels and sums up their state for the tray and the
 * account list. Commands and displays alike ask each panel's runner for its state at the moment of
 * the call, so no copy of it is kept here that could go stale. The registry owns the panels; the
 * functions here only borrow them. A row's look comes from the runner's state together with its
 * status text, and the look then picks a shared icon.
 */
#include "ui/AccountCommands.h"

#include "logic/CAccountRunner.h"
#include "ui/CStatisticsDlg.h"

#include <QDateTime>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <array>

void ApplyScanCommand(CVendraWrapDlg& panel, ScanCommand command)
{
    // What the start button does, without building the widgets of a panel
    // nobody looks at.
    const EngineRunState state = panel.Runner().RunState();
    switch (command) {
    case ScanCommand::Start:
        // The toggle would pause a running scan, so Start leaves that one alone; a paused or
        // stopped one goes on.
        if (state != EngineRunState::Running)
            panel.Runner().ToggleScan();
        break;
    case ScanCommand::Pause:
        if (state == EngineRunState::Running)
            panel.Runner().ToggleScan();
        break;
    case ScanCommand::Stop:
        if (state != EngineRunState::Stopped)
            panel.StopScan();
        break;
    }
}

void ApplyScanCommand(const std::vector<CVendraWrapDlg*>& panels, ScanCommand command)
{
    // Stopping waits for each scan in turn; asking all of them first lets
    // the scans end side by side.
    if (command == ScanCommand::Stop)
        for (CVendraWrapDlg* panel : panels)
            if (panel->Runner().RunState() != EngineRunState::Stopped)
                panel->Runner().RequestStop();
    // For Stop this is the second pass: a scan that has already ended since the request is skipped
    // by the state check, and the others go through the panel's StopScan.
    for (CVendraWrapDlg* panel : panels)
        ApplyScanCommand(*panel, command);
}

// Ascending by number, as the map is. The pointers are good only until the registry removes the
// panel, so use the list at once.
std::vector<CVendraWrapDlg*> AllPanels(const AccountRegistry& registry)
{
    std::vector<CVendraWrapDlg*> panels;
    for (const auto& [uin, panel] : registry.Panels())
        panels.push_back(panel.get());
    return panels;
}

void OpenStatistics(const AccountRegistry& registry, const AccountContext& context, QWidget* parent)
{
    std::vector<uint32_t> uins;
    for (const auto& [uin, panel] : registry.Panels())
        if (uin > AccountRegistry::kMaxNonAccount)
            uins.push_back(uin);
    const CVendraWrapDlg* shown = registry.Shown();
    // 0 stands for no account: a shown panel numbered 10000 gives 0, one numbered 10001 gives its
    // own number.
    const uint32_t uin = shown != nullptr && shown->Uin() > AccountRegistry::kMaxNonAccount ? shown->Uin() : 0;
    // The rounds are stamped by the program's clock, which may run fast.
    const QDate today = QDateTime::fromSecsSinceEpoch(context.clock->NowSeconds()).date();
    // Not modal: show() returns at once, and the dialog deletes itself on closing, so nobody here
    // keeps the pointer.
    auto* dialog = new CStatisticsDlg(context.work_dir, uins, uin, today, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

ScanCounts CountScans(const AccountRegistry& registry)
{
    ScanCounts counts;
    for (const auto& [uin, panel] : registry.Panels()) {
        switch (panel->Runner().RunState()) {
        case EngineRunState::Running:
            ++counts.scanning;
            break;
        case EngineRunState::Paused:
            ++counts.paused;
            break;
        case EngineRunState::Stopped:
            ++counts.stopped;
            break;
        }
    }
    return counts;
}

QString TrayTip(const QString& product, const ScanCounts& counts)
{
    // Each arg() fills the lowest marker left, so the calls must keep the order of the text.
    return QString::fromUtf8("%1\n扫描中 %2，暂停 %3，停止 %4")
        .arg(product.trimmed())
        .arg(counts.scanning)
        .arg(counts.paused)
        .arg(counts.stopped);
}

AccountLook LookOf(const CVendraWrapDlg& panel, const QString& status, bool stoppedByItself)
{
    static const std::array<QString, 5> kUsual = {
        QString::fromUtf8("登录成功,请点击<开始扫描>"), QString::fromUtf8("正在工作"), QString::fromUtf8("暂停扫描"),
        QString::fromUtf8("扫描结束"), QString::fromUtf8("正在停止工作...")};
    // The text is judged before the state, so even a running scan looks failing under an unlisted
    // status. The match is exact: a new or reworded everyday status must be entered in kUsual too.
    if (stoppedByItself || std::find(kUsual.begin(), kUsual.end(), status) == kUsual.end())
        return AccountLook::Failing;
    switch (panel.Runner().RunState()) {
    case EngineRunState::Running:
        return AccountLook::Scanning;
    case EngineRunState::Paused:
        return AccountLook::Paused;
    case EngineRunState::Stopped:
        break;
    }
    return AccountLook::Stopped;
}

namespace {

QIcon PaintDot(const QColor& colour)
{
    QPixmap dot(12, 12);
    // A new pixmap's contents are undefined, and the corners around the circle must show the row
    // behind.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(dot);
}

} // namespace

QIcon LookIcon(AccountLook look)
{
    // Painted once and shared by every row, which the list of a thousand
    // accounts sets at each change of a status. Never destroyed, so that no
    // pixmap outlives the application object at exit.
    static const auto* const kDots = new std::array<QIcon, 4>{
        PaintDot(QColor(0x2e, 0xa0, 0x43)), PaintDot(QColor(0xe0, 0xa0, 0x00)), PaintDot(QColor(0x9a, 0x9a, 0x9a)),
        PaintDot(QColor(0xd0, 0x30, 0x30))};
    // The dots must stand in the order of AccountLook: Scanning 0 is green, Paused 1 amber,
    // Stopped 2 grey, Failing 3 red.
    return (*kDots)[static_cast<size_t>(look)];
}
