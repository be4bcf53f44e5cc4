#include "ui/WindowMemory.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>

namespace {

constexpr const char* kGeometry = "main/geometry";
constexpr const char* kAccountColumns = "main/account_columns";
QString TabKey(uint32_t uin)
{
    return QStringLiteral("panel/%1/tab").arg(uin);
}

} // namespace

WindowMemory::WindowMemory()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kestrune"), QStringLiteral("window"))
{
}

void WindowMemory::Restore(QMainWindow& window, QHeaderView& accountColumns)
{
    // A damaged file restores nothing, which leaves the defaults. A window
    // with no position of its own is placed by the window manager only once
    // mapped, after the first dialog was centred on where it was before; so
    // it is placed in the middle of its screen here.
    if (!window.restoreGeometry(settings_.value(kGeometry).toByteArray()) && window.screen() != nullptr) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(window.screen()->availableGeometry().center());
        window.move(frame.topLeft());
    }
    accountColumns.restoreState(settings_.value(kAccountColumns).toByteArray());
}

void WindowMemory::Save(const QMainWindow& window, const QHeaderView& accountColumns)
{
    settings_.setValue(kGeometry, window.saveGeometry());
    settings_.setValue(kAccountColumns, accountColumns.saveState());
    settings_.sync();
}

int WindowMemory::Tab(uint32_t uin) const
{
    return settings_.value(TabKey(uin), 0).toInt();
}

void WindowMemory::SetTab(uint32_t uin, int index)
{
    settings_.setValue(TabKey(uin), index);
}
