// The database of a run: the file, or a PostgreSQL server named by
// --database or the ini file's [Database] section; the server's password,
// its messages, and what only a file has.

#include "access/PasswordHash.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "app/BackupCommand.h"
#include "app/DatabaseChoice.h"
#include "app/MainForm.h"
#include "app/ServerStart.h"
#include "kit/data/Connection.h"
#include "kit/data/pg/PgError.h"
#include "kit/data/pg/PgSession.h"
#include "kit/ui/ScriptedDialogs.h"
#include "kit_data/PgTestServer.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"
#include "support/TestRows.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using Error = DatabaseChoice::Error;
Q_DECLARE_METATYPE(DatabaseChoice::Error)
Q_DECLARE_METATYPE(ServerOpening::Outcome)

namespace {

// A TCP port on 127.0.0.1 where nothing listens: the system hands out a free
// one, which is closed again at once.
int freeLocalPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "key=value" lines of a [Database] section; none: no section.
DatabaseSection sectionOf(const QStringList& lines)
{
    DatabaseSection s;
    for (const QString& l : lines) {
        const qsizetype eq = l.indexOf(u'=');
        s.set(l.left(eq), l.mid(eq + 1));
    }
    return s;
}

QByteArray iniSection(const QStringList& lines)
{
    return "[Database]\n" + lines.join(u'\n').toUtf8() + "\n";
}

} // namespace

class TestDatabaseChoice : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kit::ScriptedDialogs> m_dialogs;

    QString file(const QString& name) const { return QDir(m_dir->path()).filePath(name); }

    // The program's folder with its language file and this ini file.
    void programFiles(const QByteArray& ini)
    {
        QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), file("Lang.ini")));
        writeFile(file("tervane.ini"), ini);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(openTestLanguage()); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        SetProgramLocation(m_dir->path(), QStringLiteral("tervane"));
        m_dialogs = std::make_unique<kit::ScriptedDialogs>(kit::ScriptedDialogs::Unscripted::OkBoxes);
    }

    void cleanup()
    {
        SetLoginDialogExec(nullptr);
        m_dialogs.reset();
        SetProgramLocation(QString());
        m_dir.reset();
        // The main window closes the language file it opened.
        if (!LanguageFile)
            OpenLanguageFile(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"));
    }

    void choice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("section"); // empty: no [Database] section
        QTest::addColumn<QString>("name");        // what the connection opens
        QTest::addColumn<DatabaseChoice::Error>("error");
        QTest::addColumn<QString>("detail");
        const QString file = QStringLiteral("/data/tervane.db");
        const QStringList server {"Engine=PostgreSQL", "Host=server", "Name=tervane"};

        QTest::newRow("nothing: the file")
            << QStringList {"tervane"} << QStringList {} << file << Error::None << "";
        QTest::newRow("Engine=SQLite: the file")
            << QStringList {} << QStringList {"Engine=SQLite", "Host=server", "Name=x"} << file << Error::None
            << "";
        QTest::newRow("no Engine: the file")
            << QStringList {} << QStringList {"Host=server", "Name=x"} << file << Error::None << "";
        QTest::newRow("defaults: port and system user")
            << QStringList {} << server << "postgresql://ivan@server:5432/tervane" << Error::None << "";
        QTest::newRow("keys and engine in any case")
            << QStringList {} << QStringList {"engine=postgresql", "HOST=server", "name=tervane"}
            << "postgresql://ivan@server:5432/tervane" << Error::None << "";
        QTest::newRow("port and user")
            << QStringList {} << (server + QStringList {"Port= 6543 ", "User=anna"})
            << "postgresql://anna@server:6543/tervane" << Error::None << "";
        QTest::newRow("blanks, @, : and Cyrillic encoded")
            << QStringList {}
            << QStringList {"Engine=PostgreSQL", "Host=server", "Name=firm@main db", "User=Иван a:b"}
            << "postgresql://%D0%98%D0%B2%D0%B0%D0%BD%20a%3Ab@server:5432/firm%40main%20db" << Error::None
            << "";
        QTest::newRow("IPv6 host in brackets")
            << QStringList {} << QStringList {"Engine=PostgreSQL", "Host=::1", "Name=tervane"}
            << "postgresql://ivan@[::1]:5432/tervane" << Error::None << "";
        QTest::newRow("socket folder: libpq's words")
            << QStringList {}
            << QStringList {"Engine=PostgreSQL", "Host=/run/postgresql", "Name=firm's db", "User=a\\b"}
            << "host='/run/postgresql' port='5432' dbname='firm\\'s db' user='a\\\\b'" << Error::None << "";
        QTest::newRow("empty password line is no password")
            << QStringList {} << (server + QStringList {"Password="})
            << "postgresql://ivan@server:5432/tervane" << Error::None << "";

        QTest::newRow("SslMode: in the URL")
            << QStringList {} << (server + QStringList {"SslMode=require"})
            << "postgresql://ivan@server:5432/tervane?sslmode=require" << Error::None << "";
        QTest::newRow("SslMode in any case")
            << QStringList {} << (server + QStringList {"sslmode=Verify-Full"})
            << "postgresql://ivan@server:5432/tervane?sslmode=verify-full" << Error::None << "";
        QTest::newRow("SslMode: in libpq's words")
            << QStringList {}
            << QStringList {"Engine=PostgreSQL", "Host=/run/postgresql", "Name=t", "User=u",
                            "SslMode=disable"}
            << "host='/run/postgresql' port='5432' dbname='t' user='u' sslmode='disable'" << Error::None
            << "";
        QTest::newRow("SslMode unknown") << QStringList {} << (server + QStringList {"SslMode=always"}) << ""
                                         << Error::BadSslMode << "always";
        QTest::newRow("argument with sslmode")
            << QStringList {"--database", "postgresql://anna@db1/firm?sslmode=require"} << QStringList {}
            << "postgresql://anna@db1/firm?sslmode=require" << Error::None << "";
        QTest::newRow("password in the ini") << QStringList {} << (server + QStringList {"Password=secret"})
                                             << "" << Error::PasswordGiven << "";
        QTest::newRow("password in the ini of a file")
            << QStringList {} << QStringList {"Engine=SQLite", "password=secret"} << ""
            << Error::PasswordGiven << "";
        QTest::newRow("unknown engine")
            << QStringList {} << QStringList {"Engine=Oracle", "Host=server", "Name=x"} << ""
            << Error::UnknownEngine << "Oracle";
        QTest::newRow("no host") << QStringList {} << QStringList {"Engine=PostgreSQL", "Name=x"} << ""
                                 << Error::MissingHost << "Host";
        QTest::newRow("no name") << QStringList {} << QStringList {"Engine=PostgreSQL", "Host=server"} << ""
                                 << Error::MissingName << "Name";
        QTest::newRow("port not a number")
            << QStringList {} << (server + QStringList {"Port=fifty"}) << "" << Error::BadPort << "fifty";
        QTest::newRow("port too large")
            << QStringList {} << (server + QStringList {"Port=70000"}) << "" << Error::BadPort << "70000";
        QTest::newRow("port zero") << QStringList {} << (server + QStringList {"Port=0"}) << ""
                                   << Error::BadPort << "0";

        QTest::newRow("argument before the ini")
            << QStringList {"tervane", "--database", "postgresql://anna@db1/firm"} << server
            << "postgresql://anna@db1/firm" << Error::None << "";
        QTest::newRow("argument with =, libpq's words")
            << QStringList {"--database=host=db1 dbname=firm"} << QStringList {} << "host=db1 dbname=firm"
            << Error::None << "";
        QTest::newRow("argument: a faulty ini is not read")
            << QStringList {"--database", "postgresql://anna@db1/firm"}
            << QStringList {"Engine=Oracle", "Password=secret"} << "postgresql://anna@db1/firm" << Error::None
            << "";
        QTest::newRow("argument without a value")
            << QStringList {"tervane", "--database"} << server << "" << Error::MissingAddress << "";
        QTest::newRow("argument followed by an option")
            << QStringList {"--database", "--data-dir", "/x"} << QStringList {} << "" << Error::MissingAddress
            << "";
        QTest::newRow("argument is a file") << QStringList {"--database", "/data/other.db"} << QStringList {}
                                            << "" << Error::NotAnAddress << "/data/other.db";
        QTest::newRow("password in the URL")
            << QStringList {"--database", "postgresql://anna:secret@db1/firm"} << QStringList {} << ""
            << Error::PasswordGiven << "";
        QTest::newRow("password in the words")
            << QStringList {"--database", "host=db1 dbname=firm password=secret"} << QStringList {} << ""
            << Error::PasswordGiven << "";
        QTest::newRow("unreadable words") << QStringList {"--database", "host='db1 dbname=firm"}
                                          << QStringList {} << "" << Error::BadAddress << "";
    }

    void choice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, section);
        QFETCH(QString, name);
        QFETCH(DatabaseChoice::Error, error);
        QFETCH(QString, detail);
        const DatabaseChoice c = ChooseDatabase(arguments, sectionOf(section),
                                                QStringLiteral("/data/tervane.db"), QStringLiteral("ivan"));
        QCOMPARE(c.error, error);
        QCOMPARE(c.name, name);
        if (!detail.isEmpty())
            QCOMPARE(c.detail, detail);
        const QString message = DatabaseChoiceMessage(c);
        QCOMPARE(message.isEmpty(), c.ok());
        QVERIFY2(!message.contains(QLatin1String("TNS_")), qPrintable(message));
        QVERIFY2(message.contains(c.detail), qPrintable(message));
        // Neither the message nor what the connection opens carries a password.
        QVERIFY(!message.contains(QLatin1String("secret")) && !c.name.contains(QLatin1String("secret")));
        QCOMPARE(c.server, c.ok() && name != QLatin1String("/data/tervane.db"));
        if (!c.server)
            return;
        // libpq reads back the parts the choice names (so the encoding is
        // libpq's own).
        DatabaseChoice read;
        QVERIFY(ReadServerAddress(c.name, QStringLiteral("ivan"), &read));
        QCOMPARE(read.host, c.host);
        QCOMPARE(read.port, c.port);
        QCOMPARE(read.database, c.database);
        QCOMPARE(read.user, c.user);
        QCOMPARE(read.sslMode, c.sslMode);
        if (!section.isEmpty() && arguments.isEmpty()) {
            const DatabaseSection s = sectionOf(section);
            QCOMPARE(read.host, s.value("Host"));
            QCOMPARE(read.database, s.value("Name"));
            QCOMPARE(read.user, s.value("User").isEmpty() ? QStringLiteral("ivan") : s.value("User"));
        }
    }

    void sectionIsReadFromTheIniAndSurvivesItsRewrite()
    {
        QVERIFY(!ReadDatabaseSection(file("tervane.ini")).present);
        writeFile(file("tervane.ini"),
                  "[TMainForm]\nWidth=900\n\n[database]\nengine=PostgreSQL\nHOST=db.firm.local\n"
                  "Name=\"Фирма, главная\"\nUser=ivan, petrov\nPort=6543\n");
        const DatabaseChoice before = ProgramDatabaseChoice({QStringLiteral("tervane")});
        QVERIFY(before.ok());
        QCOMPARE(before.host, QStringLiteral("db.firm.local"));
        QCOMPARE(before.database, QStringLiteral("Фирма, главная"));
        QCOMPARE(before.user, QStringLiteral("ivan, petrov"));
        QCOMPARE(before.port, QStringLiteral("6543"));
        // The program stores its layouts in the same file.
        {
            QSettings ini(file("tervane.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("TMainForm/Width"), 1000);
            ini.sync();
        }
        QCOMPARE(ProgramDatabaseChoice({}).name, before.name);
        // Without a section: the file of the program's folder.
        writeFile(file("tervane.ini"), "[TMainForm]\nWidth=900\n");
        const DatabaseChoice none = ProgramDatabaseChoice({});
        QVERIFY(none.ok() && !none.server);
        QCOMPARE(none.name, DatabasePath());
    }

    void shownName()
    {
        QCOMPARE(ShownDatabaseName(QStringLiteral("/data/tervane.db")),
                 QDir::toNativeSeparators("/data/tervane.db"));
        QCOMPARE(ShownDatabaseName(QStringLiteral("postgresql://anna@db1:6543/firm")),
                 QStringLiteral("firm (db1:6543)"));
        QCOMPARE(
            ShownDatabaseName(QStringLiteral("host='/run/postgresql' port='5432' dbname='firm db' user='x'")),
            QStringLiteral("firm db (/run/postgresql:5432)"));
    }

    void password_data()
    {
        using K = kit::pg::PgError::Kind;
        QTest::addColumn<QList<int>>("failures"); // what each open throws in turn; then it opens
        QTest::addColumn<QStringList>("typed");   // the answers; "<cancel>" cancels
        QTest::addColumn<ServerOpening::Outcome>("outcome");
        QTest::addColumn<QString>("messageKey");
        QTest::addColumn<QStringList>("opened"); // the passwords open was given
        const QString cancel = QStringLiteral("<cancel>");
        const int needed = int(K::PasswordNeeded), refused = int(K::AuthFailed);

        QTest::newRow("opens at once")
            << QList<int> {} << QStringList {} << ServerOpening::Outcome::Opened << "" << QStringList {""};
        QTest::newRow("asked once") << QList<int> {needed} << QStringList {"pw1"}
                                    << ServerOpening::Outcome::Opened << "" << QStringList {"", "pw1"};
        QTest::newRow("wrong, then right")
            << QList<int> {needed, refused} << QStringList {"bad", "good"} << ServerOpening::Outcome::Opened
            << "" << QStringList {"", "bad", "good"};
        QTest::newRow("three wrong ones")
            << QList<int> {needed, refused, refused, refused} << QStringList {"a", "b", "c"}
            << ServerOpening::Outcome::Failed << "TNS_DB_SERVER_REFUSED" << QStringList {"", "a", "b", "c"};
        QTest::newRow("empty answers stop too")
            << QList<int> {needed, needed, needed, needed} << QStringList {"", "", ""}
            << ServerOpening::Outcome::Failed << "TNS_DB_SERVER_REFUSED" << QStringList {"", "", "", ""};
        QTest::newRow("cancel") << QList<int> {needed} << QStringList {cancel}
                                << ServerOpening::Outcome::Cancelled << "" << QStringList {""};
        QTest::newRow("cancel after a wrong one")
            << QList<int> {needed, refused} << QStringList {"bad", cancel}
            << ServerOpening::Outcome::Cancelled << "" << QStringList {"", "bad"};
        QTest::newRow("refused before asking")
            << QList<int> {refused} << QStringList {} << ServerOpening::Outcome::Failed
            << "TNS_DB_SERVER_REFUSED" << QStringList {""};
        QTest::newRow("unreachable") << QList<int> {int(K::Unreachable)} << QStringList {}
                                     << ServerOpening::Outcome::Failed << "TNS_DB_SERVER_UNREACHABLE"
                                     << QStringList {""};
        QTest::newRow("unreachable after the password")
            << QList<int> {needed, int(K::Unreachable)} << QStringList {"pw"}
            << ServerOpening::Outcome::Failed << "TNS_DB_SERVER_UNREACHABLE" << QStringList {"", "pw"};
        QTest::newRow("anything else")
            << QList<int> {int(K::Other)} << QStringList {} << ServerOpening::Outcome::Failed
            << "TNS_DB_SERVER_FAILED" << QStringList {""};
    }

    void password()
    {
        QFETCH(QList<int>, failures);
        QFETCH(QStringList, typed);
        QFETCH(ServerOpening::Outcome, outcome);
        QFETCH(QString, messageKey);
        QFETCH(QStringList, opened);
        for (const QString& t : typed) {
            if (t == QLatin1String("<cancel>"))
                m_dialogs->cancelPassword();
            else
                m_dialogs->answerPassword(t);
        }
        const DatabaseChoice choice =
            ChooseDatabase({"--database", "postgresql://ivan@server:5432/firm"}, {}, {}, "ivan");
        QStringList given;
        const ServerOpening r = OpenAskingPassword(choice, [&](const QString& password) {
            given << password;
            if (given.size() <= failures.size())
                throw kit::pg::PgError(kit::pg::PgError::Kind(failures.at(given.size() - 1)), "kit text",
                                       QString(), "the server's words");
        });
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(given, opened);
        QCOMPARE(m_dialogs->pendingAnswers(), 0);
        const QList<kit::DialogCall> asked = m_dialogs->calls(kit::DialogCall::Kind::Password);
        for (int i = 0; i < asked.size(); ++i) {
            QVERIFY2(asked[i].text.contains(QLatin1String("ivan@server:5432")), qPrintable(asked[i].text));
            QCOMPARE(asked[i].caption, TranslateKey("TNS_DB_SERVER_PASSWORD_CAPTION"));
            // Asked again after a refusal, it says the last one was wrong.
            QCOMPARE(asked[i].text.startsWith(TranslateKey("TNS_DB_SERVER_PASSWORD_WRONG")),
                     failures.value(i) == int(kit::pg::PgError::Kind::AuthFailed));
        }
        // Nothing was shown here: the caller shows the one message.
        QCOMPARE(m_dialogs->messageBoxes().size(), 0);
        if (messageKey.isEmpty()) {
            QCOMPARE(r.message, QString());
            return;
        }
        const QString arg = messageKey == QLatin1String("TNS_DB_SERVER_REFUSED")
            ? QStringLiteral("ivan")
            : QStringLiteral("server:5432");
        QVERIFY2(r.message.startsWith(TranslateFormat(messageKey, {arg})), qPrintable(r.message));
        QVERIFY(r.message.contains(QLatin1String("the server's words")));
        for (const QString& t : typed)
            if (t.size() > 1)
                QVERIFY2(!r.message.contains(t), qPrintable(r.message));
    }

    void serverThatCannotBeUsedGivesOneMessage_data()
    {
        QTest::addColumn<QStringList>("section"); // "<port>": a port where nothing listens
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("arg"); // the message's argument
        QTest::newRow("nothing listens")
            << QStringList {"Engine=PostgreSQL", "Host=127.0.0.1", "Port=<port>", "Name=tervane"}
            << "TNS_DB_SERVER_UNREACHABLE"
            << "127.0.0.1:<port>";
        QTest::newRow("a password in the ini")
            << QStringList {"Engine=PostgreSQL", "Host=127.0.0.1", "Name=x", "Password=secret"}
            << "TNS_DB_CHOICE_PASSWORD"
            << "";
        QTest::newRow("an unknown engine") << QStringList {"Engine=MySQL"} << "TNS_DB_CHOICE_ENGINE"
                                           << "MySQL";
    }

    void serverThatCannotBeUsedGivesOneMessage()
    {
        QFETCH(QStringList, section);
        QFETCH(QString, key);
        QFETCH(QString, arg);
        const QString port = QString::number(freeLocalPort());
        section.replaceInStrings(QStringLiteral("<port>"), port);
        arg.replace(QStringLiteral("<port>"), port);
        const QByteArray ini = iniSection(section);
        programFiles(ini);
        auto form = std::make_unique<TMainForm>();
        QVERIFY(!form->startFailed());
        form->show();
        QVERIFY(form->closeRequested());
        QVERIFY(!form->isVisible());
        const QList<kit::DialogCall> boxes = m_dialogs->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        const QString expected = arg.isEmpty() ? TranslateKey(key) : TranslateFormat(key, {arg});
        QVERIFY2(boxes[0].text.startsWith(expected), qPrintable(boxes[0].text));
        QVERIFY(!boxes[0].text.contains(QLatin1String("secret")));
        QCOMPARE(boxes[0].caption, TranslateKey("TNS_ERROR"));
        QCOMPARE(m_dialogs->calls(kit::DialogCall::Kind::Password).size(), 0);
        form.reset();
        // The ini file is left as the firm wrote it.
        QCOMPARE(readFile(file("tervane.ini")), ini);
    }

    void unencryptedWarning_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<bool>("warn");
        QTest::newRow("remote, plain") << "db.firm.example" << false << true;
        QTest::newRow("remote address, plain") << "192.168.1.20" << false << true;
        QTest::newRow("remote IPv6, plain") << "fe80::1" << false << true;
        QTest::newRow("remote, TLS") << "db.firm.example" << true << false;
        QTest::newRow("socket folder") << "/run/postgresql" << false << false;
        QTest::newRow("localhost") << "localhost" << false << false;
        QTest::newRow("LocalHost any case") << "LocalHost" << false << false;
        QTest::newRow("loopback") << "127.0.0.1" << false << false;
        QTest::newRow("loopback, other") << "127.1.2.3" << false << false;
        QTest::newRow("not loopback though it starts so") << "127.0.0.1.example" << false << true;
        QTest::newRow("IPv6 loopback") << "::1" << false << false;
        QTest::newRow("this machine") << QSysInfo::machineHostName() << false << false;
    }

    // The one warning at start: plain traffic to another machine.
    void unencryptedWarning()
    {
        QFETCH(QString, host);
        QFETCH(bool, encrypted);
        QFETCH(bool, warn);
        QCOMPARE(WarnUnencryptedConnection(host, encrypted), warn);
    }

    // A server with TLS on and a self-made certificate: sslmode=require
    // connects encrypted, and the start has nothing to say about it.
    void sslModeRequireConnectsEncrypted()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PG_TEST_TLS"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"),
                {QStringLiteral(TERVANE_SOURCE_DIR "/scripts/pg-test-server.sh"), QStringLiteral("start")});
        p.waitForFinished(120000);
        if (p.exitCode() == PgTestServer::kNotInstalled)
            QSKIP("PostgreSQL is not installed");
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QString envFile = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').last();
        struct Stop {
            QString env;
            ~Stop()
            {
                QProcess::execute(QStringLiteral("bash"),
                                  {QStringLiteral(TERVANE_SOURCE_DIR "/scripts/pg-test-server.sh"),
                                   QStringLiteral("stop"), env});
            }
        } stop {envFile};
        QSettings vars(envFile, QSettings::IniFormat);
        const QString host = vars.value(QStringLiteral("TLSHOST")).toString();
        const QString port = vars.value(QStringLiteral("PGPORT")).toString();
        const QString user = vars.value(QStringLiteral("PGUSER")).toString();
        QCOMPARE(host, QStringLiteral("127.0.0.1"));

        for (const QString& mode : {QStringLiteral("require"), QStringLiteral("disable")}) {
            DatabaseChoice choice;
            QVERIFY(ReadServerAddress(ServerAddress(host, port, QStringLiteral("tervane"), user, mode), user,
                                      &choice));
            choice.name = ServerAddress(host, port, QStringLiteral("tervane"), user, mode);
            choice.server = true;
            kit::Connection c;
            c.setDatabaseName(choice.name);
            const ServerOpening opening = OpenServerDatabase(c, choice);
            QCOMPARE(opening.outcome, ServerOpening::Outcome::Opened);
            QCOMPARE(ServerConnectionEncrypted(c), mode == QLatin1String("require"));
            // This machine: no warning either way.
            QVERIFY(!opening.unencrypted);
            QCOMPARE(c.serverSession()
                         ->scalar(QStringLiteral("select ssl from pg_stat_ssl where pid = "
                                                 "pg_backend_pid()"))
                         .toBool(),
                     mode == QLatin1String("require"));
        }
    }

    void startOnAnEmptyServerDatabaseMakesTheSchemaAndReachesTheLogin()
    {
        PgTestServer server;
        QString skip, error;
        if (!server.start(QStringLiteral("databasechoice"), &skip, &error)) {
            if (!skip.isEmpty())
                QSKIP(qPrintable(skip));
            QFAIL(qPrintable(error));
        }
        const QString db = server.makeDatabase(QStringLiteral("empty"));
        // The throwaway server listens on a socket folder only.
        QVERIFY(server.host().startsWith(u'/'));
        programFiles(iniSection({"Engine=PostgreSQL", "Host=" + server.host(), "Port=" + server.port(),
                                 "Name=" + db, "User=" + server.user()}));
        int loginShown = 0;
        SetLoginDialogExec([&](TPasswordDlg& d) {
            ++loginShown;
            the<QLineEdit>(&d, "editName")->setText(QStringLiteral("Boss"));
            the<QLineEdit>(&d, "editPassword")->setText(QStringLiteral("Secret1"));
            return int(QDialog::Accepted);
        });

        auto form = std::make_unique<TMainForm>();
        QVERIFY(!form->startFailed());
        QVERIFY(MainConnection()->isServer());
        QVERIFY(MainConnection()->isOpen());
        QVERIFY(!MainConnection()->columnNames(QStringLiteral("Info")).isEmpty());
        QCOMPARE(DefaultCurrencyId, 2);
        // An administrator for the login to ask for, on the tables just made.
        TestRows(*MainConnection())
            .administrator(QStringLiteral("Boss"), HashPassword(QStringLiteral("Secret1")));
        form->show();
        QTRY_COMPARE(loginShown, 1);
        QCOMPARE(m_dialogs->messageBoxes().size(), 0);
        QVERIFY(!form->closeRequested());
        QCOMPARE(CurrentRoleId, AdministratorRoleId);
        QCOMPARE(DatabaseVersion, QString());
        // An ini file holding only [Database] is still a first run.
        QCOMPARE(the<QMdiArea>(form.get(), "ClientArea")->subWindowList().size(), 2);
        form->close();
        form.reset();
        QVERIFY(QSettings(file("tervane.ini"), QSettings::IniFormat).childGroups().contains("TMainForm"));
        {
            kit::pg::PgSession check;
            check.open(server.conninfo(db));
            QCOMPARE(check.scalar(QStringLiteral("select \"Info_Name\" from \"Info\" where \"ID_Info\" = 2"))
                         .toString(),
                     ProgramVersion);
            // No demo firm in a new database.
            QCOMPARE(check.scalar(QStringLiteral("select count(*) from \"Works\"")).toInt(), 0);
        }

        // The next start finds the tables and goes on as on any day.
        loginShown = 0;
        form = std::make_unique<TMainForm>();
        QVERIFY(!form->startFailed());
        form->show();
        QTRY_COMPARE(loginShown, 1);
        QCOMPARE(m_dialogs->messageBoxes().size(), 0);
        QCOMPARE(DatabaseVersion, ProgramVersion);
        QCOMPARE(ReadDatabaseSection(file("tervane.ini")).value("Name"), db);
    }

    void backupOfAServerIsRefused()
    {
        // The menu command: one message, no file asked for.
        kit::Connection c;
        c.setDatabaseName(QStringLiteral("postgresql://ivan@127.0.0.1:%1/tervane").arg(freeLocalPort()));
        BackupExecute(&c);
        const QList<kit::DialogCall> boxes = m_dialogs->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, TranslateKey("TNS_BACKUP_SERVER"));
        QCOMPARE(boxes[0].flags & kit::MB_ICONMASK, kit::MB_ICONINFORMATION);
        QCOMPARE(m_dialogs->calls().size(), 1);
        QVERIFY(!c.isOpen());
    }

    void backupCommandLineOfAServerIsRefused_data()
    {
        QTest::addColumn<bool>("argument"); // --database, else the ini file
        QTest::newRow("ini file") << false;
        QTest::newRow("--database") << true;
    }

    void backupCommandLineOfAServerIsRefused()
    {
        QFETCH(bool, argument);
        const QString address = QStringLiteral("postgresql://ivan@127.0.0.1:%1/tervane").arg(freeLocalPort());
        programFiles(argument ? QByteArray("[TMainForm]\nWidth=900\n")
                              : iniSection({"Engine=PostgreSQL", "Host=127.0.0.1", "Name=tervane"}));
        const QString target = file("copy.db");
        QStringList args {QStringLiteral("--data-dir"), m_dir->path(), QStringLiteral("--backup"), target};
        if (argument)
            args << QStringLiteral("--database") << address;
        QProcess p;
        p.setProcessEnvironment(environmentWithoutDisplay());
        p.start(QStringLiteral(TERVANE_BINARY_DIR "/tervane"), args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(TranslateKey("TNS_BACKUP_SERVER")), qPrintable(err));
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(TestDatabaseChoice)
#include "tst_databasechoice.moc"
