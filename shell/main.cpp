#include "shell/startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The data files live beside the program.
    return runProgram(QCoreApplication::applicationDirPath());
}
