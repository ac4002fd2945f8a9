#include <QCoreApplication>
#include <QTextStream>

#include "database/DatabaseCreator.h"

int main(int argc, char** argv)
{
    // Making a database needs no windows.
    if (argc > 1 && QByteArray(argv[1]) == "--create-database") {
        QCoreApplication app(argc, argv);
        return RunCreateDatabase(app.arguments().mid(1));
    }
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Tervane " << TERVANE_VERSION << "\n";
    return 0;
}
