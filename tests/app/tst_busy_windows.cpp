// The reference tables window while another program holds the database: the
// busy question, what Cancel keeps and what Retry saves, on the materials and
// the persons tabs.

#include "app/BusyPrompts.h"
#include "reference/MaterialFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"

#include <kit/data/DataSet.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QAction>
#include <QPointer>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// Scripted answers, with something done just before a box is answered (the
// other program letting go while the question is on the screen).
class Dialogs : public kit::ScriptedDialogs {
public:
    std::function<void()> beforeBox;
    int messageBox(const QString& text, const QString& caption, int flags) override
    {
        if (beforeBox)
            beforeBox();
        return ScriptedDialogs::messageBox(text, caption, flags);
    }
};

// Another program's "begin exclusive" on the file.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &m_db); }
    ~OtherProgram()
    {
        release();
        sqlite3_close(m_db);
    }
    bool lock() { return sqlite3_exec(m_db, "begin exclusive;", nullptr, nullptr, nullptr) == SQLITE_OK; }
    void release()
    {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "commit;", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

class TestBusyWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<Dialogs> m_dialogs;
    QPointer<TMaterialForm> m_form;

    static void idle()
    {
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
    }

    struct Tab {
        int page;
        const char* action;   // the insert button's action
        kit::DataSet* record; // the record panel's data set
        kit::DataSet* list;
        const char* table;
        const char* field;
        QString newText; // what the new row gets
    };

    Tab tab(bool persons) const
    {
        if (persons)
            return {TMaterialForm::PagePerson,
                    "Insert",
                    the<TZundADODataSet>(m_form, "dsPerson"),
                    the<kit::DataSet>(m_form, "dsPersonView"),
                    "Persons",
                    "FIO",
                    TranslateKey(QStringLiteral("TNS_PERSON_NEW"))};
        return {TMaterialForm::PageMaterials,
                "Insert2",
                the<TZundADOQuery>(m_form, "dsMaterials"),
                the<kit::DataSet>(m_form, "dsMaterialView"),
                "Materials",
                "Name_Material",
                TranslateKey(QStringLiteral("TNS_MATERIAL_NEW"))};
    }

    void press(const char* action)
    {
        QAction* a = m_form->findChild<QAction*>(QLatin1String(action));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        a->trigger();
        idle();
    }

    int count(const char* table)
    {
        return m_program->count(QStringLiteral("select count(*) from %1;").arg(QLatin1String(table)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(openTestLanguage()); }

    void init()
    {
        TestProgram::Options o;
        o.demo = true;
        m_program = std::make_unique<TestProgram>(o);
        QVERIFY(m_program->isValid());
        InstallBusyPrompts(&m_program->conn());
        m_program->conn().setBusyWait(300);
        m_dialogs = std::make_unique<Dialogs>();
        m_dialogs->setPolicy(kit::ScriptedDialogs::Unscripted::Strict);
        m_form = new TMaterialForm;
        m_form->resize(1000, 720);
        m_form->show();
        idle();
    }

    void cleanup()
    {
        delete m_form;
        m_dialogs.reset();
        m_program.reset();
    }

    void addWhileLocked_data()
    {
        QTest::addColumn<bool>("persons");
        QTest::addColumn<bool>("retry");
        QTest::newRow("materials, Cancel") << false << false;
        QTest::newRow("materials, Retry") << false << true;
        QTest::newRow("persons, Cancel") << true << false;
        QTest::newRow("persons, Retry") << true << true;
    }

    void addWhileLocked()
    {
        QFETCH(bool, persons);
        QFETCH(bool, retry);
        the<kit::PageControl>(m_form, "FormPanel")->setActivePageIndex(tab(persons).page);
        idle();
        const Tab t = tab(persons);
        const int before = count(t.table);
        const int listed = t.list->recordCount();

        auto other = std::make_unique<OtherProgram>(m_program->databasePath());
        QVERIFY(other->lock());
        m_dialogs->answerMessageBox(retry ? kit::IDRETRY : kit::IDCANCEL);
        m_dialogs->beforeBox = [&] {
            if (retry)
                other->release();
        };
        press(t.action);

        // One message: the question, naming the file.
        const QList<kit::DialogCall> boxes = m_dialogs->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].flags & kit::MB_TYPEMASK, kit::MB_RETRYCANCEL);
        QVERIFY(boxes[0].text.contains(QDir::toNativeSeparators(m_program->databasePath())));
        QVERIFY(t.list->isActive());
        if (retry) {
            QCOMPARE(count(t.table), before + 1);
            QCOMPARE(t.record->state(), kit::DataSetState::Browse);
            return;
        }
        // Cancel: the new record stays, in edit, with its text; the list is
        // still open on its rows; nothing was written.
        other.reset();
        QCOMPARE(count(t.table), before);
        QCOMPARE(t.record->state(), kit::DataSetState::Insert);
        QCOMPARE(t.record->fieldByName(QLatin1String(t.field))->asString(), t.newText);
        QCOMPARE(t.list->recordCount(), listed);

        // The next Add, once the other program is done, asks before it saves
        // the kept record: No leaves everything as it was...
        m_dialogs->clearCalls();
        m_dialogs->answerMessageBox(kit::IDNO);
        press(t.action);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QCOMPARE(m_dialogs->messageBoxes()[0].flags & kit::MB_TYPEMASK, kit::MB_YESNO);
        QCOMPARE(count(t.table), before);
        QCOMPARE(t.record->state(), kit::DataSetState::Insert);
        // ...Yes saves it, once, and then the new one.
        m_dialogs->answerMessageBox(kit::IDYES);
        press(t.action);
        QCOMPARE(count(t.table), before + 2);
        QCOMPARE(m_program->count(QStringLiteral("select count(*) from %1 where %2 = :t;")
                                      .arg(QLatin1String(t.table), QLatin1String(t.field)),
                                  {{QStringLiteral("t"), t.newText}}),
                 2);
        QCOMPARE(m_dialogs->pendingAnswers(), 0);
    }
};

QTEST_MAIN(TestBusyWindows)
#include "tst_busy_windows.moc"
