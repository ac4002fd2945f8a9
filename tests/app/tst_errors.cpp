// Errors that the program does not show still leave their text in the log.
#include <QTest>

#include "access/ui/AccessFrm.h"
#include "kit/data/DataSet.h"
#include "kit/log/Log.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

bool logHas(const QString& part)
{
    for (const QString& line : kit::recentLogLines())
        if (line.contains(part))
            return true;
    return false;
}

QString logText()
{
    return kit::recentLogLines().join(QLatin1Char('\n'));
}

} // namespace

class TestErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { kit::clearRecentLogLines(); }

    void failingRefreshIsLoggedNotShown()
    {
        SKIP_ON_SERVER("a table dropped under its views");
        TestProgram program;
        QVERIFY(program.isValid());
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        program.rows().material(QStringLiteral("Cement"));
        program.rows().material(QStringLiteral("Sand"));

        kit::DataSet ds;
        ds.setObjectName(QStringLiteral("dsProbe"));
        ds.setConnection(&program.conn());
        ds.setCommandText(QStringLiteral("select * from Materials;"));
        ds.open();
        ds.last();
        program.exec(QStringLiteral("drop table Materials;"));

        RefreshKeepPosition(&ds, false);

        QVERIFY(!ds.isActive());
        QVERIFY2(logHas(QStringLiteral("dsProbe")), qPrintable(logText()));
        QVERIFY2(logHas(QStringLiteral("no such table")), qPrintable(logText()));
        QVERIFY(dialogs.calls().isEmpty());
    }

    void rightsListThatCannotOpenIsLogged()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        CurrentRoleId = AdministratorRoleId;
        // The roles tab shows first; its rights list reads this view.
        program.exec(QStringLiteral("drop view RoleOperView;"));

        QPointer<TAccessForm> form = new TAccessForm;
        form->show();
        kit::IdleUpdates::instance()->runNow();

        QVERIFY2(logHas(QStringLiteral("opening of dsRoleOperView")), qPrintable(logText()));
        QVERIFY2(logHas(testOnServer() ? QStringLiteral("\"RoleOperView\" does not exist")
                                       : QStringLiteral("no such table: RoleOperView")),
                 qPrintable(logText()));
        QVERIFY(dialogs.calls().isEmpty());
        delete form.data();
    }

    void refusedOpenIsNotLogged()
    {
        // The silent abort of a refused right is not an error.
        kit::logException(QStringLiteral("probe"), std::make_exception_ptr(kit::Abort()));
        QVERIFY(kit::recentLogLines().isEmpty());
        kit::logException(QStringLiteral("probe"), std::make_exception_ptr(std::runtime_error("boom")));
        QVERIFY(logHas(QStringLiteral("probe: boom")));
    }

    void logFileGetsTheLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tervane.log"));
        kit::setLogFile(path);
        kit::logError(QStringLiteral("here"), QStringLiteral("line one\nline two"));
        kit::setLogFile(QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(QStringLiteral("here: line one line two")), qPrintable(text));
        QCOMPARE(text.count(QLatin1Char('\n')), 1);
    }
};

QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
