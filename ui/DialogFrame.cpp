#include "ui/DialogFrame.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>

namespace {

// Centres the dialog when it is shown, on the window it belongs to; the
// window manager would otherwise place it where it likes, often in the
// corner of the screen. A dialog opened before the window's own placement
// reached the program is centred again when it does: it follows its window
// while it is open.
class CentreOnShow final : public QObject {
public:
    explicit CentreOnShow(QDialog& dialog) : QObject(&dialog), dialog_(dialog)
    {
        dialog.installEventFilter(this);
        if (Owner() != nullptr)
            Owner()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == &dialog_ && event->type() == QEvent::Show) ||
            (watched != &dialog_ && event->type() == QEvent::Move && dialog_.isVisible()))
            Centre();
        return false;
    }

private:
    QWidget* Owner() const { return dialog_.parentWidget() != nullptr ? dialog_.parentWidget()->window() : nullptr; }

    // The window areas inside the frames are centred on each other: their
    // title bars are as tall.
    void Centre()
    {
        const QWidget* owner = Owner();
        const QRect area = owner != nullptr && owner->isVisible() ? owner->geometry()
                           : dialog_.screen() != nullptr          ? dialog_.screen()->availableGeometry()
                                                                  : QRect();
        if (!area.isValid())
            return;
        QRect inside = dialog_.geometry();
        inside.moveCenter(area.center());
        dialog_.move(inside.topLeft() - (dialog_.geometry().topLeft() - dialog_.frameGeometry().topLeft()));
    }

    QDialog& dialog_;
};

Qt::WindowFlags DialogFlags()
{
    // Without CustomizeWindowHint the window manager is left its own
    // decorations, maximise button included.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

} // namespace

void FrameBox(QDialog& box)
{
    box.setWindowFlags(DialogFlags());
    new CentreOnShow(box);
}

void FrameDialog(QDialog& dialog, DialogSizing sizing)
{
    FrameBox(dialog);
    if (dialog.layout() != nullptr)
        dialog.layout()->setSizeConstraint(sizing == DialogSizing::Fixed ? QLayout::SetFixedSize
                                                                         : QLayout::SetMinimumSize);
}
