// The window's rules on the offscreen platform: one program, two suites.

#include <QApplication>

int RunWindowRulesTest(int argc, char** argv);
int RunPageRulesTest(int argc, char** argv);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunWindowRulesTest(argc, argv) | RunPageRulesTest(argc, argv);
}
