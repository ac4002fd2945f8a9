// Daily entry in the job window's record panels: a new record survives the
// editors' own drop-downs, calendars and buttons.

#include "tst_jobform_fixture.h"

#include "framework/FrameHost.h"
#include "reference/MaterialFrm.h"

#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbLookupCombo.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The frame's reference command, as the main window runs it.
class ReferenceFrame : public TFrameHost {
public:
    QMdiSubWindow* AddChildWindow(QWidget*) override { return nullptr; }
    QMdiArea* WorkingArea() const override { return nullptr; }
    bool TriggerCommand(const QString& name) override
    {
        if (name != QLatin1String("OpenMaterial"))
            return false;
        if (!MaterialForm) {
            MaterialForm = new TMaterialForm;
            MaterialForm->show();
        }
        return true;
    }
};

} // namespace

class TestJobFormEntry : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // The point of an editor the user clicks to drop its list or calendar
    // down (or to press its button).
    static QWidget* clickTarget(QWidget* editor, bool button, QPoint& at)
    {
        if (button) {
            auto* e = dynamic_cast<kit::DbEditorBase*>(editor);
            for (QToolButton* b : editor->findChildren<QToolButton*>())
                if (e && b->defaultAction() == e->editButton(0)) {
                    at = b->rect().center();
                    return b;
                }
            return nullptr;
        }
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            opt.subControls = QStyle::SC_All;
            at = combo->style()
                     ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo)
                     .center();
            return combo;
        }
        // The button a line edit shows for its action (the calendar's).
        for (QToolButton* b : editor->findChildren<QToolButton*>())
            if (b->isVisible()) {
                at = b->rect().center();
                return b;
            }
        return nullptr;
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

    void aNewRecordSurvivesItsEditorsPopups_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("button"); // its "..." button, else its list or calendar
        const struct {
            const char* sheet;
            const char* table;
            const char* key;
            const char* record;
            QStringList editors;
        } tabs[] = {
            {"TabSheetWork",
             "Works",
             "ID_Work",
             "dsWork",
             {"editWorkBegin", "editWorkEnd", "editWorkUnit", "editWorkCur"}},
            {"TabSheetSupply",
             "Supply",
             "ID_Supply",
             "dsSupply",
             {"editSupplyMat", "editSupplyVendor", "editSupplyState", "editSupplyAsk", "editSupplySet",
              "editSupplyBuy", "editSupplyUnit", "editSupplyCurrency"}},
            {"TabSheetRasMat", "RasMat", "ID_RasMat", "dsRasMat", {"editRasMatMaterial", "editRasMatCur"}},
            {"TabSheetProblems", "Defects", "ID_Defect", "dsDefect", {"editDefectDate"}},
            {"TabSheetIncom",
             "Incom",
             "ID_Incom",
             "dsIncom",
             {"editIncomCur", "editIncomDate", "editIncomPerson"}},
            {"TabSheetPersonalWork",
             "WorkPerson",
             "ID_WorkPerson",
             "dsWorkPerson",
             {"editWorkPersonWork", "editWorkPersonPerson"}},
            {"TabSheetPersonalPay",
             "Pays",
             "ID_Pay",
             "dsPay",
             {"editPayPerson", "editPayCur", "editPayDate"}},
        };
        for (const auto& t : tabs)
            for (const QString& e : t.editors)
                QTest::addRow("%s", qPrintable(e)) << t.sheet << t.table << t.key << t.record << e << false;
        for (const char* e : {"editSupplyMat", "editSupplyState"})
            QTest::addRow("%s button", e) << "TabSheetSupply"
                                          << "Supply"
                                          << "ID_Supply"
                                          << "dsSupply" << e << true;
    }

    void aNewRecordSurvivesItsEditorsPopups()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, record);
        QFETCH(QString, editor);
        QFETCH(bool, button);
        ReferenceFrame frame;
        SetFrameHost(&frame);
        TJobForm* w = f.open(QSize(1280, 800));
        f.show(the<kit::TabSheet>(w, sheet));
        f.select(3);
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        const QString count = QStringLiteral("select count(*) from %1 where %2 = :id").arg(table, key);
        const int id = f.count(QStringLiteral("select max(%1) from %2").arg(key, table));
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, record), qPrintable(key)), id);

        QWidget* e = the<QWidget>(w, editor);
        QPoint at;
        QWidget* target = clickTarget(e, button, at);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        JobFormFixture::idle();
        if (button) {
            QVERIFY2(MaterialForm && MaterialForm->isVisible(), "no reference window");
        } else {
            QVERIFY2(QApplication::activePopupWidget(), "nothing dropped down");
            QApplication::activePopupWidget()->close();
            JobFormFixture::idle();
        }

        QCOMPARE(f.boxTexts(), QStringList());
        QCOMPARE(f.count(count, {{"id", id}}), 1);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, record), qPrintable(key)), id);
    }
};

QTEST_MAIN(TestJobFormEntry)
#include "tst_jobform_entry.moc"
