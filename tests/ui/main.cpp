// The window's rules on the offscreen platform: one program, its suites.

#include "ui/NoticePage.h"

#include <QApplication>
#include <QTemporaryDir>

int RunUpdateRulesTest(int argc, char** argv);
int RunWindowRulesTest(int argc, char** argv);
int RunPageRulesTest(int argc, char** argv);
int RunLoginDialogTest(int argc, char** argv);
int RunSettingsDialogTest(int argc, char** argv);
int RunGameWindowTest(int argc, char** argv);
int RunDispatcherTest(int argc, char** argv);
int RunRunningWindowTest(int argc, char** argv);
int RunStatisticsDialogTest(int argc, char** argv);
int RunDialogFrameTest(int argc, char** argv);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the window remembers goes to a folder of the run's, not the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // The game window's and the update's pages load in a browser as the program's do.
    PrepareNoticeBrowser();
    QApplication app(argc, argv);
    // The update's suite first: its modal dialogs need an event loop that no
    // ended program has quit yet.
    const int update = RunUpdateRulesTest(argc, argv);
    return update | RunWindowRulesTest(argc, argv) | RunPageRulesTest(argc, argv) | RunLoginDialogTest(argc, argv) |
           RunSettingsDialogTest(argc, argv) | RunGameWindowTest(argc, argv) | RunDispatcherTest(argc, argv) |
           RunRunningWindowTest(argc, argv) | RunStatisticsDialogTest(argc, argv) | RunDialogFrameTest(argc, argv);
}
