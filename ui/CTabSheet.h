#pragma once
// The panel's tab control: it owns up to 16 pages, shows one at a time and
// never refreshes a page when it is shown again.

#include <QTabWidget>

class CTabSheet final : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 16;

    using QTabWidget::QTabWidget;
    // false when the sheet is full; the page is then left to its owner.
    bool AddPage(QWidget* page, const QString& title);
};
