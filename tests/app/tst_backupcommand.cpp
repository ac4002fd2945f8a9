// Backups: the File menu command, "--backup FILE" without a display, and the
// copy the upgrade writes first.

#include "app/MainForm.h"
#include "database/UpgradeDatabase.h"
#include "kit/data/Backup.h"
#include "kit/data/DbError.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A copy counts as good when kit::Backup::check returns an empty string; where rows matter, onFile
// opens the copy as a database of its own and reads them. Version, language and program location
// are global state, so a test sets what it needs before it upgrades or builds a window.
class TestBackupCommand : public QObject {
    Q_OBJECT

    static QVariant onFile(const QString& path, const QString& sql)
    {
        // A local connection separate from the program's own: the query sees what is in the file
        // on disk, and the connection ends with the function.
        kit::Connection c;
        c.setDatabaseName(path);
        c.open();
        return c.scalar(sql);
    }

private Q_SLOTS:
    // Expected texts come from TranslateKey and TranslateFormat, so the language has to be open
    // before the first test.
    void initTestCase() { QVERIFY(openTestLanguage()); }

    void upgradeWritesACopyOfTheOldDatabaseFirst()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        // Marks row 2 with a name the upgrade replaces, so finding 'before' in the copy proves
        // that it was taken ahead of the changes.
        program.exec(QStringLiteral("update [Currency] set Name_Currency = 'before' where ID_Currency = 2;"));
        // The old version goes into the copy's name: 2.1 gives tervane-2.1-, the ISO date and .db.
        DatabaseVersion = QStringLiteral("2.1");
        UpgradeDatabase();
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const QString copy = QDir(program.dir()).filePath(QStringLiteral("tervane-2.1-%1.db").arg(day));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(kit::Backup::check(copy), QString());
        QCOMPARE(onFile(copy, QStringLiteral("select Name_Currency from Currency where ID_Currency = 2;"))
                     .toString(),
                 QStringLiteral("before"));
        QCOMPARE(program.scalar(QStringLiteral("select Name_Currency from Currency where ID_Currency = 2;"))
                     .toString(),
                 TranslateKey(QStringLiteral("TNS_DOLL")));
        // A second upgrade that day keeps the first copy and makes its own.
        UpgradeDatabase();
        // The first name is taken, so the second copy gets -2 before the extension. Had it
        // replaced the first, row 2 there would now read as the translated name.
        const QString second = QDir(program.dir()).filePath(QStringLiteral("tervane-2.1-%1-2.db").arg(day));
        QVERIFY(QFile::exists(second));
        QCOMPARE(onFile(copy, QStringLiteral("select Name_Currency from Currency where ID_Currency = 2;"))
                     .toString(),
                 QStringLiteral("before"));
    }

    void failedUpgradeSaysWhereTheCopyIs()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        // Without this table the upgrade is expected to throw kit::DbError after it has made the
        // copy.
        program.exec(QStringLiteral("drop table Currency;"));
        DatabaseVersion = QStringLiteral("2.1");
        // Stays empty if nothing is thrown, and then the check for the copy's path below fails.
        QString message;
        try {
            UpgradeDatabase();
        } catch (const kit::DbError& e) {
            message = e.message();
        }
        const QString copy =
            QDir(program.dir())
                .filePath(
                    QStringLiteral("tervane-2.1-%1.db").arg(QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY2(message.contains(TranslateFormat(QStringLiteral("TNS_UPGRADE_COPY_KEPT"),
                                                  {QDir::toNativeSeparators(copy)})),
                 qPrintable(message));
        // The table was dropped before the copy was made, so the copy must lack it too.
        QCOMPARE(onFile(copy, QStringLiteral("select count(*) from sqlite_master where name = 'Currency';"))
                     .toInt(),
                 0);
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("target"); // relative to the data folder
        QTest::addColumn<bool>("database");  // the data folder has one
        QTest::addColumn<int>("exitCode");
        QTest::newRow("made and checked") << "copy.db" << true << 0;
        // commandLine never creates this path, whereas it does create the folder taken for the
        // next row, so the two failures differ: no parent folder, and a target that is no file.
        QTest::newRow("folder missing") << "no/such/folder/copy.db" << true << 1;
        QTest::newRow("target is a folder") << "taken" << true << 1;
        QTest::newRow("no database") << "copy.db" << false << 1;
    }

    void commandLine()
    {
        QFETCH(QString, target);
        QFETCH(bool, database);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        if (database)
            QVERIFY(!makeTestDatabase(dir.path(), true).isEmpty());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
        const QString path = QDir(dir.path()).filePath(target);

        QProcess p;
        p.setProcessEnvironment(environmentWithoutDisplay());
        p.start(QStringLiteral(TERVANE_BINARY_DIR "/tervane"),
                {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--backup"), path});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        if (exitCode == 0) {
            QCOMPARE(kit::Backup::check(path), QString());
            // Equal row counts in the copy and its source show that the data went along, which a
            // sound but empty file would not.
            QCOMPARE(onFile(path, QStringLiteral("select count(*) from Materials;")),
                     onFile(QDir(dir.path()).filePath(QStringLiteral("tervane.db")),
                            QStringLiteral("select count(*) from Materials;")));
            return;
        }
        // Says why, naming the file it could not write or read.
        QVERIFY2(err.contains(QDir::toNativeSeparators(
                     database ? path : QDir(dir.path()).filePath(QStringLiteral("tervane.db")))),
                 qPrintable(err));
        // A failed run leaves no partial file either: for copy.db that would be copy.db.part.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }

    void menuCommand_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("made");
        QTest::newRow("made and checked") << "copy.db" << true;
        QTest::newRow("cannot be written") << "no/such/folder/copy.db" << false;
    }

    void menuCommand()
    {
        QFETCH(QString, target);
        QFETCH(bool, made);
        QTemporaryDir dir;
        // The window finds its files through this global location, so it is set before the form is
        // built and reset at the end.
        SetProgramLocation(dir.path(), QStringLiteral("tervane"));
        QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"),
                            QDir(dir.path()).filePath(QStringLiteral("Lang.ini"))));
        {
            // The inner block closes the file, so its text is on disk before the form starts. The
            // section makes this a later run, without the table windows of a first one.
            QFile ini(QDir(dir.path()).filePath(QStringLiteral("tervane.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[TMainForm]\n");
        }
        QVERIFY(!makeTestDatabase(dir.path(), true).isEmpty());
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::OkBoxes);
        {
            TMainForm form;
            form.show();
            // No box at start means that the single box counted below comes from the command.
            QCOMPARE(dialogs.messageBoxes().size(), 0);
            QMenu* file = form.findChild<QMenu*>(QStringLiteral("File1"));
            QVERIFY(file);
            QAction* backup = nullptr;
            for (QAction* a : file->actions())
                if (a->objectName() == QLatin1String("Backup"))
                    backup = a;
            QVERIFY(backup);
            QCOMPARE(backup->text(), TranslateKey(QStringLiteral("TNS_BACKUP")));
            const QString path = QDir(dir.path()).filePath(target);
            // Queued before the trigger, because the file dialog is asked for while trigger runs.
            dialogs.answerFile(path);
            backup->trigger();
            const QList<kit::DialogCall> boxes = dialogs.messageBoxes();
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes[0].text.contains(QDir::toNativeSeparators(path)));
            QCOMPARE(boxes[0].flags & kit::MB_ICONMASK, made ? kit::MB_ICONINFORMATION : kit::MB_ICONERROR);
            QCOMPARE(QFile::exists(path), made);
            if (made)
                QCOMPARE(kit::Backup::check(path), QString());
        }
        SetProgramLocation(QString());
    }
};

QTEST_MAIN(TestBackupCommand)
#include "tst_backupcommand.moc"
