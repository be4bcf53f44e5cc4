#pragma once
// "关于 Vendra": the program's icon and name, its version and build date,
// its licence, and the folders where its files are.

#include <QDialog>
#include <QString>

struct AboutFolders {
    QString config;      // config.xml
    QString logs;        // logs/<uin>/
    QString history;     // history.db
    QString password_key;
};

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const AboutFolders& folders, QWidget* parent = nullptr);
};
