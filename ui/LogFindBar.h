#pragma once
// The activity log's find bar (Ctrl+F): the typed text is marked in every
// line that holds it, "下一个" (Return) steps to older matches and "上一个"
// (Shift+Return) to newer ones, round the end; Esc closes the bar, takes
// the marks away and gives the list its focus back.

#include <QWidget>

class LogListModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class LogFindBar final : public QWidget {
    Q_OBJECT
public:
    LogFindBar(QTableView& view, LogListModel& model, QWidget* parent = nullptr);

    // Shows the bar with its text selected, ready for typing.
    void Open();
    void Close();
    // Selects the next match, down (older) or up; false when no line holds
    // the text.
    bool Step(bool down);

    QLineEdit* Field() const { return field_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* PreviousButton() const { return previous_; }
    QLabel* Outcome() const { return outcome_; }

protected:
    // Return and Shift+Return in the field step; Esc in the field or on a
    // button of the bar closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search(const QString& text);

    QTableView& view_;
    LogListModel& model_;
    QLineEdit* field_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QLabel* outcome_ = nullptr;
};
