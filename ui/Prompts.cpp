#include "ui/Prompts.h"

#include <QMessageBox>

namespace {

Prompts::Answerer& Override()
{
    static Prompts::Answerer answerer;
    return answerer;
}

void ShowOkBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    if (Override()) {
        Override()(title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void Prompts::SetAnswerer(Answerer answerer)
{
    Override() = std::move(answerer);
}

void Prompts::Inform(QWidget* parent, const QString& title, const QString& text)
{
    ShowOkBox(parent, QMessageBox::NoIcon, title, text);
}

void Prompts::Error(QWidget* parent, const QString& title, const QString& text)
{
    ShowOkBox(parent, QMessageBox::Critical, title, text);
}

bool Prompts::Ask(QWidget* parent, const QString& title, const QString& text)
{
    if (Override())
        return Override()(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}
