#include "shell/startup.h"
#include "translations/texts.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installTexts(app, QLocale::system());
    // The data files live beside the program.
    return runProgram(QCoreApplication::applicationDirPath());
}
