/*
 * Turns the typed text into the model's highlight and the view's current row. Search sets the
 * highlight before it calls Step, because FindRow looks for the highlight and not for the field's
 * text. The view's current index is the search's only memory of its place, so a row the user
 * clicks becomes the next starting point.
 */
#include "ui/LogFindBar.h"

#include "ui/LogListModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

LogFindBar::LogFindBar(QTableView& view, LogListModel& model, QWidget* parent)
    : QWidget(parent), view_(view), model_(model)
{
    field_ = new QLineEdit;
    field_->setPlaceholderText(QString::fromUtf8("查找日志"));
    field_->setClearButtonEnabled(true);
    previous_ = new QPushButton(QString::fromUtf8("上一个"));
    next_ = new QPushButton(QString::fromUtf8("下一个"));
    outcome_ = new QLabel;
    auto* close = new QPushButton(QString::fromUtf8("关闭"));
    // In a dialog, push buttons are auto-default and could answer Return, which in the field
    // belongs to Step.
    for (QPushButton* button : {previous_, next_, close})
        button->setAutoDefault(false);
    for (QWidget* part : std::initializer_list<QWidget*>{field_, previous_, next_, close})
        part->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(outcome_);
    layout->addWidget(close);
    connect(field_, &QLineEdit::textChanged, this, &LogFindBar::Search);
    connect(next_, &QPushButton::clicked, this, [this] { Step(true); });
    connect(previous_, &QPushButton::clicked, this, [this] { Step(false); });
    connect(close, &QPushButton::clicked, this, &LogFindBar::Close);
    hide();
}

void LogFindBar::Open()
{
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    // Close dropped the highlight but left the text in the field; showing the bar again changes no
    // text, so Search doesn't run and the marks are put back here.
    model_.SetHighlight(field_->text());
}

void LogFindBar::Close()
{
    hide();
    model_.SetHighlight({});
    outcome_->clear();
    view_.setFocus(Qt::OtherFocusReason);
}

void LogFindBar::Search(const QString& text)
{
    model_.SetHighlight(text);
    // A new text starts from the newest line.
    view_.clearSelection();
    // clearSelection leaves the current index standing, and Step would go on from it.
    view_.setCurrentIndex({});
    if (text.isEmpty())
        outcome_->clear();
    else
        Step(true);
}

bool LogFindBar::Step(bool down)
{
    const QModelIndex current = view_.currentIndex();
    // Without a current row the search starts just outside the list: from -1 the first row tried
    // going down is 0, from rowCount() the first going up is the last one.
    const int from = current.isValid() ? current.row() : (down ? -1 : model_.rowCount());
    const int row = model_.FindRow(from, down);
    // An empty text finds no row either, but that is no failed search and gets no message.
    outcome_->setText(row < 0 && !field_->text().isEmpty() ? QString::fromUtf8("找不到") : QString());
    if (row < 0)
        return false;
    const QModelIndex found = model_.index(row);
    view_.setCurrentIndex(found);
    view_.selectRow(row);
    view_.scrollTo(found, QAbstractItemView::PositionAtCenter);
    return true;
}

bool LogFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = watched == field_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (key->key() != Qt::Key_Escape && !enter)
        return false;
    // Esc here is the bar's, not the main window's shortcut that closes it.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a plain KeyPress instead of firing a
        // shortcut. That KeyPress passes through this filter again and does the work, so one
        // stroke acts once.
        event->accept();
        return true;
    }
    if (enter)
        Step(!(key->modifiers() & Qt::ShiftModifier));
    else
        Close();
    return true;
}
