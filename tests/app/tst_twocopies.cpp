// Two copies of the program, each a process of its own, on one database (a
// file, or the server's on the server's run): both add a work at the same
// time and both rows are kept; both edit the same work, and the later post is
// refused with the message while the first copy's name stays stored.
//
// The test is copy one. It starts itself again as copy two (TERVANE_COPY_TWO
// names the database) and the two take turns, one line at a time, through
// copy two's standard input and output.

#include "framework/ZundDBGrid.h"
#include "tst_jobform_fixture.h"

#include <kit/grid/DbEdit.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* kCopyTwo = "TERVANE_COPY_TWO";
constexpr int kObject = 3;

// As typed (a keyboard's events do not carry Cyrillic in tests).
void typeInto(QWidget* editor, const QString& text)
{
    editor->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e)
        return;
    e->selectAll();
    QInputMethodEvent im;
    im.setCommitString(text);
    QApplication::sendEvent(e, &im);
    JobFormFixture::idle();
}

void leaveForGrid(TJobForm* w)
{
    the<TZundDBGrid>(w, "gridWork")->setFocus(Qt::OtherFocusReason);
    JobFormFixture::idle();
}

TJobForm* openWorks(JobFormFixture& f)
{
    TJobForm* w = f.open();
    f.show(the<kit::TabSheet>(w, "TabSheetWork"));
    f.select(kObject);
    return w;
}

int currentWork(TJobForm* w)
{
    return JobFormFixture::key(the<kit::DataSet>(w, "dsWorkView"), "ID_Work");
}

// Copy two: answers each line of copy one with one line of its own.
int runCopyTwo()
{
    JobFormFixture f;
    if (!f.initCase())
        return 3;
    f.init(true, qEnvironmentVariable(kCopyTwo));
    TJobForm* w = openWorks(f);
    auto say = [](const QString& line) { std::cout << line.toStdString() << std::endl; };
    say(QStringLiteral("ready %1").arg(currentWork(w)));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString order = QString::fromStdString(line);
        if (order == QLatin1String("insert")) {
            the<QAction>(w, "Insert")->trigger();
            JobFormFixture::idle();
            say(QStringLiteral("inserted %1").arg(currentWork(w)));
        } else if (order.startsWith(QLatin1String("stand "))) {
            the<kit::DataSet>(w, "dsWorkView")->locate(QStringLiteral("ID_Work"), order.mid(6).toInt());
            JobFormFixture::idle();
            say(QStringLiteral("standing %1").arg(currentWork(w)));
        } else if (order.startsWith(QLatin1String("name "))) {
            f.dialogs->clearCalls();
            typeInto(the<kit::DbEdit>(w, "editWorkName"), order.mid(5));
            leaveForGrid(w);
            QStringList boxes;
            for (const auto& b : f.dialogs->messageBoxes())
                boxes << QString(b.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
            say(QStringLiteral("boxes %1").arg(boxes.size()));
            for (const QString& b : boxes)
                say(QStringLiteral("box ") + b);
            say(QStringLiteral("shows ") + the<kit::DbEdit>(w, "editWorkName")->text());
            say(QStringLiteral("lists ") +
                the<kit::DataSet>(w, "dsWorkView")->fieldByName(QStringLiteral("Name_Work"))->displayText());
        } else if (order == QLatin1String("quit")) {
            break;
        }
    }
    f.cleanup();
    return 0;
}

} // namespace

class TestTwoCopies : public QObject {
    Q_OBJECT

    JobFormFixture f;
    QProcess two;

    // Copy two's next line, which must start with `word`.
    QString answer(const char* word)
    {
        for (int waited = 0; waited < 600 && !two.canReadLine(); ++waited)
            two.waitForReadyRead(100);
        const QString line = QString::fromUtf8(two.readLine()).trimmed();
        if (!line.startsWith(QLatin1String(word)))
            qWarning("copy two said \"%s\"; its errors: %s", qPrintable(line),
                     two.readAllStandardError().constData());
        return line.startsWith(QLatin1String(word)) ? line.mid(int(qstrlen(word))).trimmed() : QString();
    }
    void order(const QString& line)
    {
        two.write((line + QLatin1Char('\n')).toUtf8());
        two.waitForBytesWritten(5000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }

    void init()
    {
        f.init();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kCopyTwo), f.conn->databaseName());
        two.setProcessEnvironment(env);
        two.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(two.waitForStarted(10000));
    }

    void cleanup()
    {
        order(QStringLiteral("quit"));
        if (!two.waitForFinished(20000))
            two.kill();
        f.cleanup();
    }

    void bothAddAWorkAtOnce()
    {
        TJobForm* w = openWorks(f);
        QVERIFY(!answer("ready").isEmpty());
        const int before =
            f.count(QStringLiteral("select count(*) from Works where IObject = %1").arg(kObject));
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        const int mine = currentWork(w);
        order(QStringLiteral("insert"));
        const int theirs = answer("inserted").toInt();
        QVERIFY(mine > 0 && theirs > 0 && mine != theirs);
        QCOMPARE(f.count(QStringLiteral("select count(*) from Works where IObject = %1").arg(kObject)),
                 before + 2);
        for (int id : {mine, theirs})
            QCOMPARE(f.count(QStringLiteral("select count(*) from Works where ID_Work = :k"),
                             {{QStringLiteral("k"), id}}),
                     1);
    }

    void theLaterEditOfOneWorkIsRefused()
    {
        TJobForm* w = openWorks(f);
        const int work = answer("ready").toInt();
        QVERIFY(work > 0);
        QCOMPARE(currentWork(w), work);
        // Copy two has read the work; copy one changes its name first.
        typeInto(the<kit::DbEdit>(w, "editWorkName"), QStringLiteral("Штукатурка (первый)"));
        leaveForGrid(w);
        QCOMPARE(f.scalar(QStringLiteral("select Name_Work from Works where ID_Work = :k"),
                          {{QStringLiteral("k"), work}})
                     .toString(),
                 QStringLiteral("Штукатурка (первый)"));

        order(QStringLiteral("name Штукатурка (второй)"));
        QCOMPARE(answer("boxes").toInt(), 1);
        QCOMPARE(answer("box"), TranslateKey(QStringLiteral("TNS_KIT_CHANGED_BY_ANOTHER_USER")));
        // Copy two shows copy one's name now; the stored one is copy one's.
        QCOMPARE(answer("shows"), QStringLiteral("Штукатурка (первый)"));
        QCOMPARE(answer("lists"), QStringLiteral("Штукатурка (первый)"));
        QCOMPARE(f.scalar(QStringLiteral("select Name_Work from Works where ID_Work = :k"),
                          {{QStringLiteral("k"), work}})
                     .toString(),
                 QStringLiteral("Штукатурка (первый)"));
        if (testOnServer()) {
            // And as the server's own client sees it, outside the program.
            QProcess psql;
            psql.start(
                QStringLiteral("psql"),
                {f.conn->databaseName(), QStringLiteral("-At"), QStringLiteral("-c"),
                 QStringLiteral("select \"Name_Work\" from \"Works\" where \"ID_Work\" = %1;").arg(work)});
            QVERIFY2(psql.waitForFinished(20000), "psql did not finish");
            QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(),
                     QStringLiteral("Штукатурка (первый)"));
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kCopyTwo))
        return runCopyTwo();
    TestTwoCopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twocopies.moc"
