/*
 * Makes a new test database and returns the string a connection opens it by: a file path, or on
 * the server's run an address of space-separated key=value words. The path is built first because
 * the server's address is derived from it. For the program's default file name the server's
 * address is also written to tervane.ini. A failed creation is recorded with QTest::qFail and
 * gives an empty string, so callers check for that before connecting.
 */
#include "support/TestDb.h"

#include "database/DatabaseCreator.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QHash>
#include <QSettings>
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
            QTest::qFail(qPrintable(QStringLiteral("test database on the server: %1").arg(error)), __FILE__,
                         __LINE__);
            return QString();
        }
        // The program's own database in that folder: a start of the program
        // there finds the server through its ini file.
        if (name == QLatin1String("tervane.db")) {
            QSettings ini(QDir(dir).filePath(QStringLiteral("tervane.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Database/Engine"), QStringLiteral("PostgreSQL"));
            // The word "port=5433" gives the key "port" and the value "5433", stored as
            // Database/Port. section() from field 1 takes everything after the first "=", so a
            // value may itself contain one. Words whose key is not in the table are skipped.
            for (const QString& word : address.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString key = word.section(QLatin1Char('='), 0, 0);
                const QString value = word.section(QLatin1Char('='), 1);
                static const QHash<QString, QString> keys {
                    {QStringLiteral("host"), QStringLiteral("Host")},
                    {QStringLiteral("port"), QStringLiteral("Port")},
                    {QStringLiteral("user"), QStringLiteral("User")},
                    {QStringLiteral("dbname"), QStringLiteral("Name")}};
                if (keys.contains(key))
                    ini.setValue(QStringLiteral("Database/") + keys.value(key), value);
            }
        }
        return address;
    }
    if (!CreateDatabaseFile(path, demo, &error)) {
        QTest::qFail(qPrintable(QStringLiteral("test database %1: %2").arg(path, error)), __FILE__, __LINE__);
        return QString();
    }
    return path;
}
