// The reference window shown on one page at one row, as the job window's
// ellipsis buttons ask for it.

#include "reference/MaterialFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"

#include <kit/data/DataSet.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>

#include <QPointer>
#include <QTest>

#include <memory>

// Opens a real TMaterialForm over a fresh TestProgram and checks what ShowRecord does with a page
// and a key: which page comes up, which row becomes current and what it answers. The rows go into
// the database first, then openForm() shows the window and settles it, and only then is ShowRecord
// called. Controls and data sets are looked up by object name, so renaming one in the form breaks
// these tests.
class TestMaterialFormShowRecord : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<kit::ScriptedDialogs> m_dialogs;
    // Turns null if the form is destroyed elsewhere, so the delete in cleanup() cannot reach the
    // same object twice.
    QPointer<TMaterialForm> m_form;

    // Delivers the pending events first and then runs the idle updates by hand, so the checks need
    // not wait for an event loop to fall idle.
    static void idle()
    {
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
    }

    TMaterialForm* openForm()
    {
        m_form = new TMaterialForm;
        m_form->resize(1000, 720);
        m_form->show();
        idle();
        return m_form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(OpenLanguageFile(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), &error),
                 qPrintable(error));
    }

    void init()
    {
        m_program = std::make_unique<TestProgram>();
        QVERIFY(m_program->isValid());
        m_dialogs = std::make_unique<kit::ScriptedDialogs>();
    }

    void cleanup()
    {
        // The form goes first, while the dialogs and the program it was opened under still exist.
        delete m_form;
        m_dialogs.reset();
        m_program.reset();
    }

    // listName is the data set behind the page and keyField its key; table and nameField say where
    // the test rows are written.
    void showsThePageOnTheRow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("keyField");
        QTest::newRow("material") << int(TMaterialForm::PageMaterials) << "Materials"
                                  << "Name_Material"
                                  << "dsMaterialView"
                                  << "ID_Material";
        QTest::newRow("supply state") << int(TMaterialForm::PageSupplyState) << "SupplyState"
                                      << "Name_State"
                                      << "dsSupplyState"
                                      << "ID_State";
        QTest::newRow("person") << int(TMaterialForm::PagePerson) << "Persons"
                                << "FIO"
                                << "dsPersonView"
                                << "ID_Person";
        QTest::newRow("maker") << int(TMaterialForm::PageMaker) << "Makers"
                               << "Name_Maker"
                               << "dsMaker"
                               << "ID_Maker";
    }

    void showsThePageOnTheRow()
    {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, nameField);
        QFETCH(QString, listName);
        QFETCH(QString, keyField);
        // Several rows, the wanted one neither first nor last.
        QList<qint64> keys;
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            keys << m_program->rows().insert(table, {{nameField, QString::fromLatin1(name)}});
        TMaterialForm* f = openForm();
        auto* list = f->findChild<kit::DataSet*>(listName);
        QVERIFY(list);

        // keys[1] is Beta, so a form that merely stayed on the first or last row would fail the
        // key check below.
        QVERIFY(f->ShowRecord(TMaterialForm::Page(page), keys[1]));
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePageIndex(), page);
        QVERIFY(list->isActive());
        QCOMPARE(list->fieldByName(keyField)->value().toLongLong(), keys[1]);
        QCOMPARE(the<kit::DataSource>(f, "srcMain")->dataSet(), list);
        if (page == TMaterialForm::PageMaterials) // the record panel follows the list
            QCOMPARE(the<TZundADOQuery>(f, "dsMaterials")->fieldByName(keyField)->value().toLongLong(),
                     keys[1]);

        // A key that is not there: the page still shows, the answer is false.
        const int before = list->recNo();
        // The rows were inserted in order, so 100 past the last key matches none of the three.
        // Neither this miss nor the null key after it may move the list off the row recorded in
        // "before".
        QVERIFY(!f->ShowRecord(TMaterialForm::Page(page), keys.last() + 100));
        QVERIFY(!f->ShowRecord(TMaterialForm::Page(page), QVariant()));
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePageIndex(), page);
        QCOMPARE(list->recNo(), before);
    }

    void aListThatDoesNotOpenFindsNothing()
    {
        const qint64 state = m_program->rows().insert(
            QStringLiteral("SupplyState"), {{QStringLiteral("Name_State"), QStringLiteral("Ordered")}});
        // A role that may read the reference window but not its supply states.
        m_program->rows().roleWithRights(QStringLiteral("clerk"), {{20, QStringLiteral("READ")}});
        // The role just inserted has the highest key. It becomes the current one before the form
        // is opened, so the form works under its rights.
        CurrentRoleId = int(m_program->scalar(QStringLiteral("select max(ID_Role) from Roles;")).toInt());
        TMaterialForm* f = openForm();
        // The row does exist, so the false answer comes from the list and not from a missing key.
        QVERIFY(!f->ShowRecord(TMaterialForm::PageSupplyState, state));
        QCOMPARE(the<kit::PageControl>(f, "FormPanel")->activePage(),
                 the<kit::TabSheet>(f, "TabSheetSupplyState"));
        // The refusal has to be silent: the page shows and no message box appears.
        QVERIFY(m_dialogs->messageBoxes().isEmpty());
    }
};

QTEST_MAIN(TestMaterialFormShowRecord)
#include "tst_materialform_showrecord.moc"
