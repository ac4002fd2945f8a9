#include "support/TestDb.h"

#include "database/DatabaseCreator.h"

#include <QDir>
#include <QTest>

QString makeTestDatabase(const QString& dir, bool demo, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    QString error;
    if (!CreateDatabaseFile(path, demo, &error)) {
        QTest::qFail(qPrintable(QStringLiteral("test database %1: %2").arg(path, error)),
                     __FILE__, __LINE__);
        return QString();
    }
    return path;
}
