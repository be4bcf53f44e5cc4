#pragma once
// What the main window remembers across restarts: its size and position,
// the account list's column widths and order, and the tab last chosen on an
// account's panel, per account (a new account opens on its first page). Kept with QSettings in the user's configuration folder
// ($XDG_CONFIG_HOME/kestrune/window.ini), never in config.xml: it is the
// window's, not the accounts'.

#include <QSettings>

#include <cstdint>

class QHeaderView;
class QMainWindow;

class WindowMemory {
public:
    WindowMemory();

    // A window never seen before keeps the size its constructor gave it and
    // stands in the middle of its screen.
    void Restore(QMainWindow& window, QHeaderView& accountColumns);
    void Save(const QMainWindow& window, const QHeaderView& accountColumns);
    int Tab(uint32_t uin) const;
    void SetTab(uint32_t uin, int index);

private:
    QSettings settings_;
};
