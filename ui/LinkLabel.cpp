#include "ui/LinkLabel.h"

#include <QLabel>

QLabel* MakeLinkLabel(const QString& text, const QString& tooltip)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(tooltip);
    return label;
}
