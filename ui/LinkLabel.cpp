#include "ui/LinkLabel.h"

#include <QLabel>

QLabel* MakeLinkLabel(const QString& text, const QString& tooltip)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    // Like the dialog's other labels, no stop on the way of the Tab key.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(tooltip);
    return label;
}
