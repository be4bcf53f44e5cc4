#include "ui/DialogFrame.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>

namespace {

// Centres the dialog when it is shown, on the window it belongs to; the
// window manager would otherwise place it where it likes, often in the
// corner of the screen.
class CentreOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Centre(*static_cast<QDialog*>(watched));
        return false;
    }

private:
    static void Centre(QDialog& dialog)
    {
        const QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
        const QRect area = owner != nullptr && owner->isVisible() ? owner->frameGeometry()
                           : dialog.screen() != nullptr           ? dialog.screen()->availableGeometry()
                                                                  : QRect();
        if (!area.isValid())
            return;
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(area.center());
        dialog.move(frame.topLeft());
    }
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
    box.installEventFilter(new CentreOnShow(&box));
}

void FrameDialog(QDialog& dialog, DialogSizing sizing)
{
    FrameBox(dialog);
    if (dialog.layout() != nullptr)
        dialog.layout()->setSizeConstraint(sizing == DialogSizing::Fixed ? QLayout::SetFixedSize
                                                                         : QLayout::SetMinimumSize);
}
