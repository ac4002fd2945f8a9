#include "support/TestDb.h"

#include "database/DatabaseCreator.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QTest>

QString makeTestDatabase(const QString& dir, bool demo, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    QString error;
    if (testOnServer()) {
        const QString address = testDatabaseName(path);
        if (address.isEmpty())
            return QString();
        if (!CreateServerDatabase(address, demo, &error)) {
            QTest::qFail(qPrintable(QStringLiteral("test database on the server: %1").arg(error)), __FILE__, __LINE__);
            return QString();
        }
        return address;
    }
    if (!CreateDatabaseFile(path, demo, &error)) {
        QTest::qFail(qPrintable(QStringLiteral("test database %1: %2").arg(path, error)),
                     __FILE__, __LINE__);
        return QString();
    }
    return path;
}
