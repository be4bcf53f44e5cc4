#pragma once
#include <QIcon>

// The program's icon: window, tray and About box.
QIcon AppIcon();
