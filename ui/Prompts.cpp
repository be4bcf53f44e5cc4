/*
 * Each prompt goes either to the answerer in Override or to a modal QMessageBox. Inform, Warn and
 * Error differ only in their icon and share ShowOkBox, which ignores the answer. Ask looks at
 * Override itself because it has to return the answer. ShowBox blocks until the box is closed.
 */
#include "ui/Prompts.h"

#include "ui/DialogFrame.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// What a window manager's title bar spends beside the title: the icon and
// the close, minimise and maximise buttons.
constexpr int kTitleBarChrome = 140;

// Holds the one answerer for all prompts, returned by reference so that SetAnswerer can assign to
// it. An empty function tests false, so boxes are shown until one is set, and setting an empty one
// brings them back.
Prompts::Answerer& Override()
{
    static Prompts::Answerer answerer;
    return answerer;
}

// A short text would make the box narrower than its own title, which the
// title bar then cuts to "温…".
void WidenForTitle(QMessageBox& box, const QString& title)
{
    // The box can be widened this way only while its layout is a grid; with another layout it
    // keeps its own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarChrome;
    // A spacer of no height in a row of its own, across all columns, raises the grid's minimum
    // width: a title 200 pixels wide asks for 340.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // Without this Qt guesses the format, and text that looks like markup would be rendered
    // instead of shown as it is.
    box.setTextFormat(Qt::PlainText);
    FrameBox(box);
    WidenForTitle(box, title);
    return box.exec();
}

void ShowOkBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    if (Override()) {
        Override()(title, text);
        return;
    }
    ShowBox(parent, icon, title, text, QMessageBox::Ok);
}

} // namespace

void Prompts::SetAnswerer(Answerer answerer)
{
    Override() = std::move(answerer);
}

void Prompts::Inform(QWidget* parent, const QString& title, const QString& text)
{
    ShowOkBox(parent, QMessageBox::Information, title, text);
}

void Prompts::Warn(QWidget* parent, const QString& title, const QString& text)
{
    ShowOkBox(parent, QMessageBox::Warning, title, text);
}

void Prompts::Error(QWidget* parent, const QString& title, const QString& text)
{
    ShowOkBox(parent, QMessageBox::Critical, title, text);
}

bool Prompts::Ask(QWidget* parent, const QString& title, const QString& text)
{
    if (Override())
        return Override()(title, text);
    // Any result other than Yes counts as a refusal.
    return ShowBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
