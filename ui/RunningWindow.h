#pragma once
// A second start of the program, from the menu or a terminal, brings the
// running program's window to the front instead of only refusing: the
// running program listens on a local socket in its data folder (the folder
// its lock holds), and a second one that finds the folder taken knocks there.

#include <QLocalServer>
#include <QObject>
#include <QString>

class QWidget;

class RunningWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSocketName = "vendra.socket";

    // Raises `window` at every knock on the socket of `dataFolder`. Only the
    // holder of the folder's lock may call it: a socket left there by a
    // program that ended is removed first. False when it cannot listen.
    bool Listen(const QString& dataFolder, QWidget& window);
    // Asks the program that holds `dataFolder` to show its window. True when
    // it took the knock.
    static bool Knock(const QString& dataFolder);
    QString ErrorText() const { return server_.errorString(); }

private:
    void Raise(QWidget& window);

    QLocalServer server_;
};
