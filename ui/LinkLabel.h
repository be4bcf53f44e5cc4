#pragma once
// A label drawn as a hyperlink with a tooltip, whose click the dialog hears
// through QLabel::linkActivated.

class QLabel;
class QString;

QLabel* MakeLinkLabel(const QString& text, const QString& tooltip);
