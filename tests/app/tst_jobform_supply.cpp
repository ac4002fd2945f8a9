// The job window's material tabs: supply (with the material typed into it
// and the reference window behind its buttons), consumption, profit and
// balance, checked on the stored rows of the demo database.

#include "tst_jobform_fixture.h"

#include "framework/FrameHost.h"
#include "framework/ZundDBGrid.h"
#include "reference/MaterialFrm.h"

#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// The frame's reference command, as the main window runs it: one reference
// window, made on the first call.
class ReferenceFrame : public TFrameHost {
public:
    QMdiSubWindow* AddChildWindow(QWidget*) override { return nullptr; }
    QMdiArea* WorkingArea() const override { return nullptr; }
    bool TriggerCommand(const QString& name) override
    {
        commands << name;
        if (name != QLatin1String("OpenMaterial"))
            return false;
        if (!form) {
            form = new TMaterialForm;
            MaterialForm = form.data();
            form->show();
        }
        form->raise();
        return true;
    }
    QStringList commands;
    QPointer<TMaterialForm> form;
};

} // namespace

class TestJobFormSupply : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    TJobForm* onSupply()
    {
        TJobForm* w = f.open();
        f.show(w->TabSheetSupply);
        return w;
    }

    TJobForm* onConsumption(int object)
    {
        TJobForm* w = f.open();
        f.show(w->TabSheetRasMat);
        f.select(object);
        return w;
    }

    // Types into an editor as the user does (a combo box: into its line).
    static void typeInto(QWidget* editor, const QString& text)
    {
        editor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            line = combo->lineEdit();
        QVERIFY(line);
        line->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Backspace);
            return;
        }
        // As typed (a keyboard's events do not carry Cyrillic in tests).
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(line, &im);
    }

    void leaveFor(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
    }

    QVariant supplyValue(int id, const char* column)
    {
        return f.scalar(
            QStringLiteral("select %1 from Supply where ID_Supply = :id").arg(QLatin1String(column)),
            {{"id", id}});
    }

    // The record panel shows the supply the grid stands on.
    void panelFollowsGrid(const char* step)
    {
        TJobForm* w = f.form;
        QVERIFY2(w->dsSupply->masterSource() == w->srcSupplyView, step);
        QVERIFY2(JobFormFixture::key(w->dsSupply, "ID_Supply") > 0, step);
        QCOMPARE(JobFormFixture::key(w->dsSupply, "ID_Supply"),
                 JobFormFixture::key(w->dsSupplyView, "ID_Supply"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup()
    {
        SetFrameHost(nullptr);
        delete MaterialForm.data();
        f.cleanup();
    }

    // --- supply ----------------------------------------------------------------------------------------

    void theSupplyGridAndPanel()
    {
        TJobForm* w = onSupply();
        QStringList fields;
        for (kit::GridColumn* c : w->GridSupply->columns())
            fields << c->fieldName();
        QCOMPARE(fields,
                 (QStringList {"Name_Material", "Mark_Material", "Vendor", "Name_State", "AskDate", "SetDate",
                               "BuyDate", "Amount", "Unit", "UnitPrice", "Summa", "Name_Currency", "Comments",
                               "Active", "Commited"}));
        QCOMPARE(w->GridSupply->columnByField("Vendor")->title(), TranslateKey("TNS_RASMAT_VENDOR"));
        QVERIFY(w->GridSupply->filterRowVisible());
        QVERIFY(w->GridSupply->multiSelect());
        QCOMPARE(w->dsSupplyView->recordCount(), f.count("select count(*) from Supply"));
        QCOMPARE(the<QToolButton>(w, "btnSame")->defaultAction(), w->SupplyDup);
        QCOMPARE(w->labSupplyMat->text(), TranslateKey("TNS_MATERIAL_NAME"));
        QCOMPARE(w->labSupplySumma->text(), TranslateKey("TNS_WORK_SUMMA"));
        QCOMPARE(w->editActiveSupply->text(), TranslateKey("TNS_ACTIVE"));
        QCOMPARE(w->btnCountSumSupply->text(), TranslateKey("TNS_COUNT"));
        // The material editor: the list's text, a drop-down grid, typed text, a button.
        QCOMPARE(w->editSupplyMat->listSource(), w->srcMaterial);
        QCOMPARE(w->editSupplyMat->listField(), QStringLiteral("Mat"));
        QCOMPARE(w->editSupplyMat->dropDownFields(), (QStringList {"Name_Material", "Mark_Material"}));
        QVERIFY(w->editSupplyMat->acceptsTypedText());
        QCOMPARE(w->editSupplyMat->editButtonCount(), 1);
        QCOMPARE(w->editSupplyState->editButtonCount(), 1);
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 1));
        JobFormFixture::idle();
        QCOMPARE(w->editSupplyMat->text(), QStringLiteral("Плитка настенная ,Белая 20x30"));
        QCOMPARE(w->editSupplyState->text(), QStringLiteral("Оплачено"));
        // The long editors keep equal margins when the window narrows.
        w->resize(1000, 700);
        JobFormFixture::idle();
        for (QWidget* e :
             {static_cast<QWidget*>(w->editSupplyMat), static_cast<QWidget*>(w->editSupplyComments)})
            QCOMPARE(e->x() + e->width() + e->x(), w->ScrollBoxSupplyForm->viewport()->width());
    }

    void aNewSupplyIsStoredAtOnce()
    {
        DefaultCurrencyId = 3;
        TJobForm* w = onSupply();
        const int n = f.count("select count(*) from Supply");
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from Supply"), n + 1);
        const int id = w->SupplyTable->lastNewKey().toInt();
        QCOMPARE(supplyValue(id, "ICurrency").toInt(), 3);
        QVERIFY(supplyValue(id, "IMaterial").isNull());
        QCOMPARE(JobFormFixture::key(w->dsSupplyView, "ID_Supply"), id);
        panelFollowsGrid("insert");
        QCOMPARE(QApplication::focusWidget(), w->editSupplyMat);
    }

    void typingTheMaterial_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("existing"); // 0: a new material
        QTest::newRow("an existing one as the list shows it")
            << QStringLiteral("Плитка настенная ,Белая 20x30") << 1;
        QTest::newRow("an existing one in other letters") << QStringLiteral("краска фасадная") << 7;
        QTest::newRow("a new name") << QStringLiteral("Гипсокартон") << 0;
        QTest::newRow("quotes, apostrophes, percent")
            << QStringLiteral("Клей \"Момент\" O'Brien 100% _x_") << 0;
    }

    void typingTheMaterial()
    {
        QFETCH(QString, typed);
        QFETCH(int, existing);
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 4));
        JobFormFixture::idle();
        const int materials = f.count("select count(*) from Materials");
        typeInto(w->editSupplyMat, typed);
        leaveFor(w->GridSupply);
        QCOMPARE(f.boxTexts(), QStringList());
        const int stored = supplyValue(4, "IMaterial").toInt();
        if (existing) {
            QCOMPARE(stored, existing);
            QCOMPARE(f.count("select count(*) from Materials"), materials);
        } else {
            QCOMPARE(f.count("select count(*) from Materials"), materials + 1);
            QCOMPARE(f.scalar("select Name_Material from Materials where ID_Material = :m", {{"m", stored}})
                         .toString(),
                     typed);
            QVERIFY(f.scalar("select Mark_Material from Materials where ID_Material = :m", {{"m", stored}})
                        .isNull());
            // The list holds it: the editor shows its name.
            QCOMPARE(w->editSupplyMat->text(), typed);
            QVERIFY(w->dsMaterial->locate("ID_Material", stored));
        }
        QVERIFY(!w->dsSupply->isEditing());
        panelFollowsGrid("material");
    }

    void aNewMaterialNeedsTheAddRight()
    {
        f.useRole({{0, "READ"}, {3, "RE"}});
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 4));
        JobFormFixture::idle();
        const int materials = f.count("select count(*) from Materials");
        typeInto(w->editSupplyMat, QStringLiteral("Гипсокартон"));
        leaveFor(w->GridSupply);
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_NO_ACCESS")});
        QCOMPARE(f.count("select count(*) from Materials"), materials);
    }

    void anOverLongMaterialNameIsRefused()
    {
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 4));
        JobFormFixture::idle();
        const int materials = f.count("select count(*) from Materials");
        typeInto(w->editSupplyMat, QString(51, QChar(u'ж')));
        leaveFor(w->GridSupply);
        QCOMPARE(f.boxTexts().size(), 1);
        QVERIFY2(f.boxTexts().first().contains("50"), qPrintable(f.boxTexts().first()));
        QCOMPARE(f.count("select count(*) from Materials"), materials);
        QCOMPARE(supplyValue(4, "IMaterial").toInt(), 4);
        QCOMPARE(QApplication::focusWidget(), w->editSupplyMat);
        QCOMPARE(w->editSupplyMat->text(), QString(51, QChar(u'ж')));
    }

    void clearingTheMaterial_data()
    {
        QTest::addColumn<bool>("newSupply");
        QTest::newRow("of a stored supply: it keeps its material") << false;
        QTest::newRow("of a new supply: it goes") << true;
    }

    void clearingTheMaterial()
    {
        QFETCH(bool, newSupply);
        TJobForm* w = onSupply();
        int id = 4;
        if (newSupply) {
            the<QAction>(w, "Insert")->trigger();
            JobFormFixture::idle();
            id = w->SupplyTable->lastNewKey().toInt();
        } else {
            QVERIFY(w->dsSupplyView->locate("ID_Supply", id));
            JobFormFixture::idle();
        }
        const int n = f.count("select count(*) from Supply");
        typeInto(w->editSupplyMat, QString());
        leaveFor(w->GridSupply);
        if (newSupply) {
            QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_NO_EMPTY")});
            QCOMPARE(f.count("select count(*) from Supply"), n - 1);
            QCOMPARE(f.count("select count(*) from Supply where ID_Supply = :id", {{"id", id}}), 0);
        } else {
            QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_SUPPLY_NEEDS_MATERIAL")});
            QCOMPARE(f.count("select count(*) from Supply"), n);
            QCOMPARE(supplyValue(id, "IMaterial").toInt(), 4);
            QCOMPARE(supplyValue(id, "Amount").toDouble(), 15.0);
            QCOMPARE(w->editSupplyMat->text(), QStringLiteral("Шпаклёвка гипсовая ,Ротбанд"));
            QVERIFY(!w->dsSupply->isEditing());
        }
        panelFollowsGrid("cleared");
    }

    void deletingASupply_data()
    {
        QTest::addColumn<int>("supply");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("gone");
        QTest::newRow("nothing drawn on it") << 10 << QList<int> {} << true;
        QTest::newRow("drawn on, Yes") << 1 << QList<int> {kit::IDYES} << true;
        QTest::newRow("drawn on, No") << 1 << QList<int> {kit::IDNO} << false;
    }

    void deletingASupply()
    {
        QFETCH(int, supply);
        QFETCH(QList<int>, answers);
        QFETCH(bool, gone);
        const int drawn = f.count("select count(*) from RasMat where ISupply = :s", {{"s", supply}});
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", supply));
        JobFormFixture::idle();
        for (int a : answers)
            f.dialogs->answerMessageBox(a);
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.dialogs->messageBoxes().size(), int(answers.size()));
        QCOMPARE(f.count("select count(*) from Supply where ID_Supply = :s", {{"s", supply}}), gone ? 0 : 1);
        QCOMPARE(f.count("select count(*) from RasMat where ISupply = :s", {{"s", supply}}),
                 gone ? 0 : drawn);
        panelFollowsGrid("delete");
    }

    void aRefusedDeleteKeepsTheConsumption()
    {
        f.conn->exec(
            "create trigger KeepSupply before delete on Supply begin select raise(abort, 'kept'); end;");
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 1));
        JobFormFixture::idle();
        f.dialogs->answerMessageBox(kit::IDYES);
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from Supply where ID_Supply = 1"), 1);
        QCOMPARE(f.count("select count(*) from RasMat where ISupply = 1"), 2);
    }

    void duplicatingASupply()
    {
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 2));
        JobFormFixture::idle();
        QVERIFY(w->SupplyDup->isEnabled());
        the<QToolButton>(w, "btnSame")->click();
        JobFormFixture::idle();
        const int copy = f.count("select max(ID_Supply) from Supply");
        QCOMPARE(copy, 11);
        QCOMPARE(
            f.count("select count(*) from Supply c join Supply o on o.ID_Supply = 2 where c.ID_Supply = 11 "
                    "and c.IMaterial = o.IMaterial and c.Vendor = o.Vendor and c.Unit = o.Unit "
                    "and c.UnitPrice = o.UnitPrice and c.ICurrency = o.ICurrency and c.Comments = o.Comments "
                    "and c.IState is null and c.AskDate is null and c.SetDate is null and c.BuyDate is null "
                    "and c.Amount is null and c.Summa is null"),
            1);
        QCOMPARE(JobFormFixture::key(w->dsSupplyView, "ID_Supply"), copy);
        panelFollowsGrid("duplicate");
        // Nothing to duplicate in an empty list.
        w->dsSupplyView->setFilter("ID_Supply = 0");
        w->dsSupplyView->setFiltered(true);
        JobFormFixture::idle();
        QVERIFY(!w->SupplyDup->isEnabled());
    }

    void issuingSuppliesToAnObject()
    {
        TJobForm* w = onSupply();
        w->GridSupply->setFocus(Qt::OtherFocusReason);
        QList<int> ids;
        for (int r : {1, 4}) {
            w->GridSupply->selectRow(r, true);
            ids << w->dsSupplyView->valueAt(r, w->dsSupplyView->fieldByName("ID_Supply")->index()).toInt();
        }
        emit w->GridSupply->mouseReleased(Qt::LeftButton, Qt::ControlModifier, {});
        JobFormFixture::idle();
        QVERIFY(w->PendingCopySql.startsWith("insert into RasMat (ISupply,IObject,UnitPrice,ICurrency)"));
        f.select(9); // an object with no consumption yet
        QVERIFY(w->CopyToNode->isEnabled());
        w->CopyToNode->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from RasMat where IObject = 9"), 2);
        QCOMPARE(
            f.count(
                "select count(*) from RasMat r join Supply s on s.ID_Supply = r.ISupply where r.IObject = 9 "
                "and r.UnitPrice = s.UnitPrice and r.ICurrency = s.ICurrency and r.Amount is null "
                "and r.Summa is null and r.ISupply in (:a, :b)",
                {{"a", ids[0]}, {"b", ids[1]}}),
            2);
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_QUERY_COMPLETED")});
        QVERIFY(!w->CopyToNode->isEnabled());
        // Nothing selected: nothing to issue.
        emit w->GridSupply->mouseReleased(Qt::LeftButton, {}, {});
        QVERIFY(w->PendingCopySql.isEmpty());
    }

    void vendorAndUnit()
    {
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 4));
        JobFormFixture::idle();
        // The lists offer what the supplies already use.
        w->editSupplyVendor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(w->editSupplyVendor->items().size(), f.count("select count(distinct Vendor) from Supply"));
        QVERIFY(w->editSupplyVendor->items().contains(QStringLiteral("Леруа Мерлен")));
        w->editSupplyUnit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(w->editSupplyUnit->items().contains(QStringLiteral("мешок")));

        const QString vendor = QStringLiteral("ООО \"Стройка\" O'Neil 5%");
        typeInto(w->editSupplyVendor, vendor);
        leaveFor(w->GridSupply);
        QCOMPARE(supplyValue(4, "Vendor").toString(), vendor);
        // The editors take no more than their columns hold.
        QCOMPARE(w->editSupplyVendor->lineEdit()->maxLength(), 50);
        QCOMPARE(w->editSupplyUnit->lineEdit()->maxLength(), 25);
        QVERIFY(f.boxTexts().isEmpty());
    }

    void theReferenceButtons_data()
    {
        QTest::addColumn<bool>("material");
        QTest::newRow("material") << true;
        QTest::newRow("supply state") << false;
    }

    void theReferenceButtons()
    {
        QFETCH(bool, material);
        ReferenceFrame frame;
        SetFrameHost(&frame);
        TJobForm* w = onSupply();
        QVERIFY(w->dsSupplyView->locate("ID_Supply", 8));
        JobFormFixture::idle();
        kit::DbLookupCombo* editor = material ? w->editSupplyMat : w->editSupplyState;
        for (int twice = 0; twice < 2; ++twice) {
            editor->clickEditButton(0);
            JobFormFixture::idle();
        }
        QCOMPARE(frame.commands, (QStringList {"OpenMaterial", "OpenMaterial"}));
        TMaterialForm* ref = frame.form;
        QVERIFY(ref);
        if (material) {
            QCOMPARE(the<kit::PageControl>(ref, "FormPanel")->activePageIndex(),
                     int(TMaterialForm::PageMaterials));
            QCOMPARE(JobFormFixture::key(ref->dsMaterialView, "ID_Material"), 8);
        } else {
            QCOMPARE(the<kit::PageControl>(ref, "FormPanel")->activePageIndex(),
                     int(TMaterialForm::PageSupplyState));
            QCOMPARE(JobFormFixture::key(ref->dsSupplyState, "ID_State"), 2);
        }
        SetFrameHost(nullptr);
    }

    void closingWithTheMaterialEditorFocused()
    {
        TJobForm* w = onSupply();
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        QCOMPARE(QApplication::focusWidget(), w->editSupplyMat);
        const int n = f.count("select count(*) from Supply");
        w->close();
        JobFormFixture::idle();
        QVERIFY(f.boxTexts().isEmpty());
        QCOMPARE(f.count("select count(*) from Supply"), n);
    }

    // --- sums of both tabs ------------------------------------------------------------------------------

    void calculatingTheSum_data()
    {
        QTest::addColumn<bool>("supply");
        QTest::newRow("supply") << true;
        QTest::newRow("consumption") << false;
    }

    void calculatingTheSum()
    {
        QFETCH(bool, supply);
        TJobForm* w = supply ? onSupply() : onConsumption(3);
        kit::DataSet* record = supply ? static_cast<kit::DataSet*>(w->dsSupply) : w->dsRasMat;
        QAction* count = supply ? w->CountSumSupply : w->CountSumRasMat;
        QToolButton* button = supply ? w->btnCountSumSupply : w->SpeedButton1;
        const char* key = supply ? "ID_Supply" : "ID_RasMat";
        const QString table = supply ? "Supply" : "RasMat";
        const int id = JobFormFixture::key(record, key);
        QVERIFY(id > 0);
        JobFormFixture::idle();
        QVERIFY(!count->isEnabled());
        typeInto(supply ? w->editSupplyAmount : w->editRasMatAmount, QStringLiteral("2.01"));
        typeInto(supply ? w->editSupplyPrice : w->editRasMatCost, QStringLiteral("0.5"));
        typeInto(supply ? w->editSupplySumma : w->editRasMatSumma, QStringLiteral("9"));
        JobFormFixture::idle();
        QVERIFY(count->isEnabled());
        button->click();
        JobFormFixture::idle();
        QCOMPARE(
            f.scalar(QStringLiteral("select Summa from %1 where %2 = :id").arg(table, QLatin1String(key)),
                     {{"id", id}})
                .toString(),
            QStringLiteral("1.01"));
        QVERIFY(!record->isEditing());
    }

    // --- consumption -------------------------------------------------------------------------------------

    void theConsumptionGridAndPanel()
    {
        TJobForm* w = onConsumption(3);
        QStringList fields;
        for (kit::GridColumn* c : w->gridRasMatView->columns())
            fields << c->fieldName();
        QCOMPARE(
            fields,
            (QStringList {"Title", "Name_Material", "Mark_Material", "Amount", "Unit", "UnitPrice",
                          "SupplyUnitPrice", "Summa", "Name_Currency", "Comments", "Active", "Commited"}));
        QVERIFY(!w->gridRasMatView->columnByField("Title")->isVisible());
        QVERIFY(!w->gridRasMatView->filterRowVisible());
        QCOMPARE(w->gridRasMatView->columnByField("SupplyUnitPrice")->title(),
                 TranslateKey("TNS_SUPPLY") + ": " + TranslateKey("TNS_PRICE"));
        QCOMPARE(w->labRasMatCost->text(), TranslateKey("TNS_PRICE"));
        QCOMPARE(w->dsRasMatView->recordCount(), f.count("select count(*) from RasMat where IObject = 3"));
        QVERIFY(w->dsRasMatView->locate("ID_RasMat", 3));
        JobFormFixture::idle();
        QCOMPARE(w->editRasMatMaterial->text(), QStringLiteral("Клей плиточный ,CM 11"));
        QCOMPARE(w->editRasMatUnit->text(), QStringLiteral("мешок"));
        QVERIFY(w->editRasMatUnit->isReadOnly());
        QVERIFY(!the<QToolButton>(w, "btnSame")->isVisible());
        QCOMPARE(w->editWorkNameRasMat->text(), QStringLiteral("ул. Садовая, 12/Кв. 5"));
        w->resize(1000, 700);
        JobFormFixture::idle();
        for (QWidget* e :
             {static_cast<QWidget*>(w->editRasMatMaterial), static_cast<QWidget*>(w->editRasMatComments)})
            QCOMPARE(e->x() + e->width() + e->x(), w->ScrollBoxRasMatForm->viewport()->width());
    }

    void aFirstConsumptionRowBelongsToTheSelectedObject()
    {
        DefaultCurrencyId = 4;
        TJobForm* w = onConsumption(9);
        QVERIFY(w->dsRasMatView->isEmpty());
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        const int id = w->RasMatTable->lastNewKey().toInt();
        QVERIFY(id > 0);
        QCOMPARE(f.count("select IObject from RasMat where ID_RasMat = :id", {{"id", id}}), 9);
        QCOMPARE(f.count("select ICurrency from RasMat where ID_RasMat = :id", {{"id", id}}), 4);
        QCOMPARE(QApplication::focusWidget(), w->editRasMatMaterial);
        QCOMPARE(JobFormFixture::key(w->dsRasMatView, "ID_RasMat"), id);
        // Choosing the supply; the unit beside the amount is the supply's.
        typeInto(w->editRasMatMaterial, QStringLiteral("Клей плиточный ,CM 11"));
        leaveFor(w->gridRasMatView);
        QCOMPARE(f.count("select ISupply from RasMat where ID_RasMat = :id", {{"id", id}}), 3);
        QCOMPARE(w->editRasMatUnit->text(), QStringLiteral("мешок"));
        QVERIFY(f.boxTexts().isEmpty());
    }

    void withEveryObjectShownAnEditedRowKeepsItsObject()
    {
        TJobForm* w = onConsumption(3);
        w->cbShowAllRasMat->click();
        JobFormFixture::idle();
        QCOMPARE(w->dsRasMatView->recordCount(), f.count("select count(*) from RasMat"));
        QVERIFY(w->gridRasMatView->columnByField("Title")->isVisible());
        QVERIFY(w->dsRasMatView->locate("ID_RasMat", 5)); // object 7
        JobFormFixture::idle();
        typeInto(w->editRasMatAmount, QStringLiteral("11"));
        // The view moves before the record is saved.
        w->dsRasMatView->first();
        JobFormFixture::idle();
        leaveFor(w->gridRasMatView);
        QCOMPARE(f.count("select IObject from RasMat where ID_RasMat = 5"), 7);
        QCOMPARE(f.scalar("select Amount from RasMat where ID_RasMat = 5").toDouble(), 11.0);
        const int ownRows = f.count("select count(*) from RasMat where IObject = 3");
        w->cbShowAllRasMat->click();
        JobFormFixture::idle();
        QCOMPARE(w->dsRasMatView->recordCount(), ownRows);
    }

    // --- profit and balance ----------------------------------------------------------------------------

    void profitAndBalanceCoverEveryObject()
    {
        TJobForm* w = f.open();
        f.show(w->TabSheetMatNavar);
        const int profitRows = f.count("select count(*) from PivotRasMat");
        QVERIFY(profitRows > 1);
        for (int object : {3, 11}) {
            f.select(object);
            QCOMPARE(w->dsPivotRasMat->recordCount(), profitRows);
        }
        QCOMPARE(the<kit::DataSource>(w, "srcMain")->dataSet(), w->dsPivotRasMat);
        QVERIFY(the<QToolButton>(w, "btnInsert")->isHidden());
        QVERIFY(the<QToolButton>(w, "btnDelete")->isHidden());
        QVERIFY(w->GridPivotRasMat->filterRowVisible());
        // The three profit sums under one head; the footer sums them.
        for (const char* sum : {"SummaDoll", "SummaEuro", "SummaUE"}) {
            kit::GridColumn* c = w->GridPivotRasMat->columnByField(sum);
            QCOMPARE(c->titleTop(), TranslateKey("TNS_PROFIT"));
            const qint64 cents =
                f.scalar(QStringLiteral(
                             "select cast(round(coalesce(sum(%1), 0) * 100) as integer) from PivotRasMat")
                             .arg(QLatin1String(sum)))
                    .toLongLong();
            QCOMPARE(w->GridPivotRasMat->footerSumCents(c), cents);
        }
        QCOMPARE(w->GridPivotRasMat->columnByField("Name_Currency")->footerText(), TranslateKey("TNS_SUM"));

        f.show(w->TabSheetMatRest);
        QStringList fields;
        for (kit::GridColumn* c : w->GridMatRest->columns())
            fields << c->fieldName();
        QCOMPARE(fields, (QStringList {"Name_Material", "Mark_Material", "Unit", "In", "Out", "Rest"}));
        QCOMPARE(w->GridMatRest->columnByField("Out")->title(), TranslateKey("TNS_ACCOUNT"));
        const int restRows = f.count("select count(*) from PivotMaterial");
        for (int object : {4, 9}) {
            f.select(object);
            QCOMPARE(w->dsMatRest->recordCount(), restRows);
        }
        QVERIFY(w->GridMatRest->filterRowVisible());
    }
};

QTEST_MAIN(TestJobFormSupply)
#include "tst_jobform_supply.moc"
