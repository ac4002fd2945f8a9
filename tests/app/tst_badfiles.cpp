// A database file the program cannot use, or only read: one message in the
// interface language naming the file, and the file left as it was.

#include "app/MainForm.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestDb.h"
#include "support/TestStartFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An unreadable file gives an empty array in place of the SHA-256 digest.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// QVERIFY leaves the function it stands in with a plain return, so this helper must return void,
// and a failed open skips the write but not the rest of the caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Per row, the test prepares tervane.db by kind, takes its hash, starts the main form on it and
// compares dialogs, close request and hash. The folder, the dialogs and the form pointer come from
// TestStartFolder.
class TestBadFiles : public TestStartFolder {
    Q_OBJECT

private Q_SLOTS:
    void init() { makeFolder(); }

    void cleanup()
    {
        m_form.reset();
        // The read-only folder rows took away write permission, and without it the files inside
        // could not be deleted.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        removeFolder();
    }

    void badOrReadOnlyFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key"); // what the message says is wrong
        // True when the program carries on with a warning; false when it reports an error and asks
        // to close.
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("englishFirst");
        QTest::newRow("random bytes") << "random"
                                      << "TNS_DB_FILE_NOT_DB" << false << false;
        QTest::newRow("text") << "text"
                              << "TNS_DB_FILE_NOT_DB" << false << false;
        QTest::newRow("text, English") << "text"
                                       << "TNS_DB_FILE_NOT_DB" << false << true;
        QTest::newRow("empty") << "empty"
                               << "TNS_DB_FILE_EMPTY" << false << false;
        QTest::newRow("truncated copy") << "truncated"
                                        << "TNS_DB_FILE_DAMAGED" << false << false;
        QTest::newRow("read-only file") << "readonly-file"
                                        << "TNS_DB_READ_ONLY" << true << false;
        QTest::newRow("read-only folder") << "readonly-folder"
                                          << "TNS_DB_READ_ONLY" << true << false;
        QTest::newRow("read-only folder, English") << "readonly-folder"
                                                   << "TNS_DB_READ_ONLY" << true << true;
    }

    void badOrReadOnlyFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(bool, starts);
        QFETCH(bool, englishFirst);
        copyLanguage(englishFirst);
        // Not a first run: no table windows of their own.
        writeFile(file(QStringLiteral("tervane.ini")), "[TMainForm]\n");
        const QString db = file(QStringLiteral("tervane.db"));
        if (kind == QLatin1String("random")) {
            QByteArray bytes(65536, '\0');
            for (char& c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
            writeFile(db, bytes);
        } else if (kind == QLatin1String("text")) {
            // 48 bytes of text 200 times make 9600 bytes, without the header an SQLite file begins
            // with.
            writeFile(db, QByteArray("Materials of the second floor\r\nplaster 20 bags\r\n").repeated(200));
        } else if (kind == QLatin1String("empty")) {
            // SQLite accepts a file of zero bytes as a new, empty database, so this case needs a
            // message of its own.
            writeFile(db, QByteArray());
        } else {
            QVERIFY(!makeTestDatabase(m_dir->path(), true).isEmpty());
            if (kind == QLatin1String("truncated")) {
                QFile f(db);
                // Half the file keeps the SQLite header but loses pages, which makes it damaged
                // and not foreign.
                QVERIFY(f.resize(f.size() / 2));
            } else if (kind == QLatin1String("readonly-file")) {
                QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            } else {
                // SQLite creates its journal beside the database, so a folder that takes no new
                // files makes the database read-only although the file's own permissions are
                // unchanged. It comes last because nothing can be created in the folder
                // afterwards.
                QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
            }
        }
        // Taken before the form exists, since its constructor may already open the file.
        const QByteArray before = fileHash(db);

        m_form = std::make_unique<TMainForm>();
        // An unusable file is not a failed start: it shows as a message box and a close request.
        QVERIFY(!m_form->startFailed());
        m_form->show();

        QCOMPARE(m_form->closeRequested(), !starts);
        const QList<kit::DialogCall> boxes = m_dialogs->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        const QString text = boxes[0].text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath())), qPrintable(text));
        // What is wrong, in the interface language.
        QVERIFY2(text.startsWith(
                     TranslateFormat(key, {QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath())})),
                 qPrintable(text));
        if (englishFirst)
            QCOMPARE(LanguageName, QStringLiteral("English"));
        QCOMPARE(boxes[0].caption,
                 TranslateKey(starts ? QStringLiteral("TNS_WARNING") : QStringLiteral("TNS_ERROR")));
        // Looked at, never changed.
        QCOMPARE(fileHash(db), before);
        // A journal left beside the database would mean that a write had begun.
        QVERIFY(!QFile::exists(db + QStringLiteral("-journal")));
    }
};

QTEST_MAIN(TestBadFiles)
#include "tst_badfiles.moc"
