/*
 * Builds a small fixed dialog entirely in the constructor: an icon row, a form of captions with
 * values, the licence line and one button. The version and date come from build constants and the
 * paths from the caller's AboutFolders, so nothing is looked up or refreshed later.
 */
#include "ui/CAboutDlg.h"

#include "ui/AppIcon.h"
#include "ui/DialogFrame.h"

#include "base/BuildInfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kLicence = "许可：版权所有，保留一切权利。";

// Plain text keeps characters such as < or & in a path from being read as markup, and mouse
// selection lets the user copy the value.
QLabel* Selectable(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(const AboutFolders& folders, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("关于 Vendra"));
    auto* icon = new QLabel;
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    // Stretch 1 gives the name all spare width, which keeps the icon at the left edge.
    row->addWidget(new QLabel(QStringLiteral("Kestrune")), 1);
    auto* facts = new QFormLayout;
    facts->addRow(QString::fromUtf8("版本："), Selectable(QString::fromUtf8(BuildInfo::kVersionText)));
    facts->addRow(QString::fromUtf8("构建日期："), Selectable(QString::fromUtf8(BuildInfo::kBuildDate)));
    facts->addRow(QString::fromUtf8("配置文件："), Selectable(folders.config));
    facts->addRow(QString::fromUtf8("日志文件夹："), Selectable(folders.logs));
    facts->addRow(QString::fromUtf8("历史记录："), Selectable(folders.history));
    facts->addRow(QString::fromUtf8("密码密钥："), Selectable(folders.password_key));
    auto* licence = new QLabel(QString::fromUtf8(kLicence));
    licence->setWordWrap(true);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Installing the layout on the dialog makes the dialog the parent of the widgets created
    // without one, so it deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(facts);
    layout->addWidget(licence);
    layout->addWidget(buttons);
    FrameDialog(*this, DialogSizing::Fixed);
}
