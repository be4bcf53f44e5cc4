#pragma once
// The window's message boxes. Tests put an answering function in their
// place, so that a rule that asks can be run without anyone to click.

#include <QString>

#include <functional>

class QWidget;

namespace Prompts {

constexpr const char* kTitle = "温馨提示";

// An OK box with the information icon.
void Inform(QWidget* parent, const QString& title, const QString& text);
// An OK box with the warning icon: something the user asked for cannot be done.
void Warn(QWidget* parent, const QString& title, const QString& text);
// An OK box with the error icon.
void Error(QWidget* parent, const QString& title, const QString& text);
// A Yes/No box with the question icon; true for Yes.
bool Ask(QWidget* parent, const QString& title, const QString& text);

// Answers every box instead of showing it: the answer counts for Ask only.
using Answerer = std::function<bool(const QString& title, const QString& text)>;
void SetAnswerer(Answerer answerer);

} // namespace Prompts
