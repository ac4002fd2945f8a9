// The job window's frame on the demo database: tabs, texts, rights, the
// object tree and its paths, the summary, the stored layout.

#include "tst_jobform_fixture.h"

#include "framework/BaseGrid.h"
#include "framework/ZundDBGrid.h"
#include "jobs/ObjectTreeRules.h"
#include "reports/ReportHelpers.h"

#include <kit/grid/GridColumn.h>
#include <kit/grid/GridFooter.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/Application.h>

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <algorithm>

// Drives the whole job window through the shared fixture. A test usually prepares rows, rights or
// language first, then calls f.open(), switches tabs with f.show() and looks at controls, data
// sets, recorded message boxes and the database. That order matters, because the window takes up
// its rights, captions and object tree while opening. Controls are looked up by object name, so
// renaming one in the window breaks the tests that use it.
class TestJobForm : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // A language file made from ours: English first, or one key left out.
    QString languageVariant(bool englishFirst, const QByteArray& dropKey = {})
    {
        QFile src(JobFormFixture::langFile());
        if (!src.open(QIODevice::ReadOnly))
            return {};
        QByteArray text = src.readAll();
        if (englishFirst) {
            const int en = int(text.indexOf("[English]"));
            const int ru = int(text.indexOf("[Russian]"));
            // Moves the English section to the front by cutting the text at both headings. This
            // relies on [Russian] standing before [English] in the source file: the second piece
            // runs from the Russian heading up to the English one. Any text ahead of [Russian] is
            // left out of the variant.
            text = text.mid(en) + "\n" + text.mid(ru, en - ru);
        }
        if (!dropKey.isEmpty()) {
            QList<QByteArray> lines = text.split('\n');
            // The "=" is part of the match, so a longer key that merely begins with dropKey stays.
            // The key goes from both language sections, which leaves no translation to fall back
            // on.
            lines.removeIf([&](const QByteArray& l) { return l.startsWith(dropKey + "="); });
            text = lines.join('\n');
        }
        const QString path = f.dir.filePath(QStringLiteral("Lang%1.ini").arg(englishFirst ? "en" : "ru"));
        QFile dst(path);
        if (!dst.open(QIODevice::WriteOnly))
            return {};
        // The text reaches the disk when dst is destroyed on return, so the caller can open the
        // returned path at once.
        dst.write(text);
        return path;
    }

    // Renames the node as the user does in the tree: the caption editor.
    void rename(TmsTreeNode* node, const QString& title)
    {
        TmsDBTreeView* tree = the<TmsDBTreeView>(f.form, "ComplectTree");
        tree->SetSelected(node);
        tree->EditCaption(node);
        // The caption editor is found through the keyboard focus, so pending events have to run
        // before it is looked up.
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // A failed check returns from this helper only; the calling test goes on to its next line,
        // already marked as failed.
        QVERIFY2(editor, "no caption editor");
        // setText cuts a text at the editor's maximum length. Raising it lets an overlong title,
        // such as the 101 characters in refusedTitlesStayAsTheyWere, reach the window's own check.
        editor->setMaxLength(1000);
        editor->setText(title);
        // Return commits the title as a user would. The callers read the database right
        // afterwards, so the work this sets off has to finish first.
        QTest::keyClick(editor, Qt::Key_Return);
        JobFormFixture::idle();
    }

    QString storedPath(int id)
    {
        // Reads the table itself, not the tree or its data set, so a change that was shown but not
        // stored is noticed. A null path comes back as an empty string, which is how the top
        // object's path compares.
        return f.scalar(QStringLiteral("select Path from ObjectTree where ID = %1").arg(id)).toString();
    }
    QString storedTitle(int id)
    {
        return f.scalar(QStringLiteral("select Title from ObjectTree where ID = %1").arg(id)).toString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup()
    {
        f.cleanup();
        QString error;
        // The language is shared by the whole process, and captionsFollowTheLanguageFile replaces
        // it. Loading our file again after each test keeps later captions from depending on the
        // order of the tests.
        OpenLanguageFile(JobFormFixture::langFile(), &error);
    }

    // --- composition and texts -------------------------------------------------------------------

    void opensWithItsTabsCaptionsAndTags()
    {
        TJobForm* w = f.open();
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QStringLiteral("TJobForm"));
        QCOMPARE(w->windowTitle(), TranslateKey("TNS_WORKS"));
        QCOMPARE(the<QGroupBox>(w, "GroupBox2")->title(), TranslateKey("TNS_KITSLIST"));
        QVERIFY(!the<QWidget>(w, "TreePanel")->isHidden());
        QVERIFY(the<QScrollArea>(w, "ScrollBox1")->isHidden());

        // One row for each tab: the sheet, the page control that must hold it, its tag and the key
        // of its caption. The tags do not follow the tab order. They also match the numbers given
        // to useRole, as rightsOfTheTabShown uses 2 for the works, so changing one changes which
        // right guards the tab.
        const QList<std::tuple<kit::TabSheet*, kit::PageControl*, int, const char*>> tabs = {
            {the<kit::TabSheet>(w, "TabSheet1"), the<kit::PageControl>(w, "FormPanel"), 1, "TNS_PIVOT"},
            {the<kit::TabSheet>(w, "TabSheetWork"), the<kit::PageControl>(w, "FormPanel"), 2, "TNS_WORKS"},
            {the<kit::TabSheet>(w, "TabSheetMaterial"), the<kit::PageControl>(w, "FormPanel"), 12,
             "TNS_MATERIALS"},
            {the<kit::TabSheet>(w, "TabSheetProblems"), the<kit::PageControl>(w, "FormPanel"), 7,
             "TNS_DEFECTS"},
            {the<kit::TabSheet>(w, "TabSheetPersonal"), the<kit::PageControl>(w, "FormPanel"), 13,
             "TNS_PERSONAL"},
            {the<kit::TabSheet>(w, "TabSheetIncom"), the<kit::PageControl>(w, "FormPanel"), 11, "TNS_INCOM"},
            {the<kit::TabSheet>(w, "TabSheetSupply"), the<kit::PageControl>(w, "PageControlMaterial"), 3,
             "TNS_SUPPLY"},
            {the<kit::TabSheet>(w, "TabSheetRasMat"), the<kit::PageControl>(w, "PageControlMaterial"), 4,
             "TNS_RASMAT"},
            {the<kit::TabSheet>(w, "TabSheetMatNavar"), the<kit::PageControl>(w, "PageControlMaterial"), 5,
             "TNS_MATPROFIT"},
            {the<kit::TabSheet>(w, "TabSheetMatRest"), the<kit::PageControl>(w, "PageControlMaterial"), 6,
             "TNS_MATREST"},
            {the<kit::TabSheet>(w, "TabSheetPersonalWork"), the<kit::PageControl>(w, "PageControlPersonal"),
             8, "TNS_SHARING_WORK"},
            {the<kit::TabSheet>(w, "TabSheetPersonalPay"), the<kit::PageControl>(w, "PageControlPersonal"), 9,
             "TNS_PAY"},
            {the<kit::TabSheet>(w, "TabSheetTabel"), the<kit::PageControl>(w, "PageControlPersonal"), 10,
             "TNS_TABEL"}};
        // The order is checked for the outer page control alone; the sheets nested under materials
        // and personnel are checked below for their parent, tag and caption.
        QStringList order;
        for (kit::TabSheet* s : the<kit::PageControl>(w, "FormPanel")->pages())
            order << s->objectName();
        QCOMPARE(order,
                 (QStringList {"TabSheet1", "TabSheetWork", "TabSheetMaterial", "TabSheetProblems",
                               "TabSheetPersonal", "TabSheetIncom"}));
        for (const auto& [sheet, control, tag, key] : tabs) {
            QCOMPARE(sheet->pageControl(), control);
            QCOMPARE(sheet->tag(), tag);
            QCOMPARE(sheet->caption(), TranslateKey(QLatin1String(key)));
            // Every caption is shown in full.
            QTabBar* bar = control->tabBar();
            // tabText gives the full caption even when the bar draws it shortened, so the tab's
            // width is also measured against the width of the text.
            const int i = control->indexOf(sheet);
            QCOMPARE(bar->tabText(i), sheet->caption());
            QVERIFY2(bar->tabRect(i).width() >= bar->fontMetrics().horizontalAdvance(sheet->caption()),
                     qPrintable(sheet->caption()));
        }
        // The tree's buttons: their signs and Russian hints.
        QCOMPARE(the<QToolButton>(w, "btnAddNode")->text(), QStringLiteral("+"));
        QCOMPARE(the<QAction>(w, "AddNode")->toolTip(), QStringLiteral("Добавить объект"));
        QCOMPARE(the<QToolButton>(w, "btnDelNode")->text(), QStringLiteral("-"));
        QCOMPARE(the<QAction>(w, "DelNode")->toolTip(), QStringLiteral("Удалить объект"));
        QCOMPARE(the<QToolButton>(w, "SpeedButton2")->text(), QStringLiteral("<"));
        QCOMPARE(the<QToolButton>(w, "btnCloseTreePanel")->toolTip(), TranslateKey("TNS_BTN_CLOSEKIT_HINT"));
        for (QCheckBox* b : {the<QCheckBox>(w, "cbShowAllWork"), the<QCheckBox>(w, "cbShowAllRasMat"),
                             the<QCheckBox>(w, "cbShowAllDefect"), the<QCheckBox>(w, "cbShowAllIncom")})
            QCOMPARE(b->text(), TranslateKey("TNS_SHOWALL"));
        // The material list keeps the name the reference window looks for.
        QVERIFY(w->findChild<kit::DataSet*>(QStringLiteral("dsMaterial")));
    }

    void captionsFollowTheLanguageFile_data()
    {
        QTest::addColumn<bool>("englishFirst");
        QTest::addColumn<QByteArray>("dropped");
        // An empty key means that nothing is dropped, so this row changes just the order of the
        // sections.
        QTest::newRow("English first") << true << QByteArray();
        QTest::newRow("a key missing") << false << QByteArray("TNS_MATPROFIT");
    }

    void captionsFollowTheLanguageFile()
    {
        QFETCH(bool, englishFirst);
        QFETCH(QByteArray, dropped);
        QString error;
        // The variant has to be loaded before the window opens, as the window builds its captions
        // from the language then in force.
        QVERIFY2(OpenLanguageFile(languageVariant(englishFirst, dropped), &error), qPrintable(error));
        TJobForm* w = f.open();
        if (englishFirst) {
            QCOMPARE(the<kit::TabSheet>(w, "TabSheetWork")->caption(), QStringLiteral("Works"));
            QCOMPARE(the<QLabel>(w, "labWorkName")->text(), QStringLiteral("Work name"));
            // The tree's buttons keep their signs; their hints are translated.
            QCOMPARE(the<QToolButton>(w, "btnAddNode")->text(), QStringLiteral("+"));
            QCOMPARE(the<QAction>(w, "AddNode")->toolTip(), QStringLiteral("Add an object"));
            QCOMPARE(the<QAction>(w, "DelNode")->toolTip(), QStringLiteral("Delete the object"));
        } else {
            // With no entry in the file, the key itself becomes the caption; a missing translation
            // shows on screen and does not stop the window from opening.
            QCOMPARE(the<kit::TabSheet>(w, "TabSheetMatNavar")->caption(), QStringLiteral("TNS_MATPROFIT"));
        }
    }

    void columnLabelsComeFromTheKeys()
    {
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetMatNavar"));
        // Two keys joined by ": " or "|"; the profit sums share one heading.
        QCOMPARE(the<kit::DataSet>(w, "dsPivotRasMat")->fieldByName("SupplyPrice")->displayLabel(),
                 TranslateKey("TNS_SUPPLY") + ": " + TranslateKey("TNS_PRICE"));
        // The two joined keys end up in different places: the part before "|" is the upper heading
        // shared by neighbouring columns, and the part after it is the column's own title.
        kit::GridColumn* doll = the<TZundDBGrid>(w, "GridPivotRasMat")->columnByField("SummaDoll");
        QCOMPARE(doll->titleTop(), TranslateKey("TNS_PROFIT"));
        QCOMPARE(doll->titleBottom(), TranslateKey("TNS_DOLL"));
        QCOMPARE(the<TZundDBGrid>(w, "GridPivotRasMat")->columnByField("Name_Currency")->footerText(),
                 TranslateKey("TNS_SUM"));
        f.show(the<kit::TabSheet>(w, "TabSheetTabel"));
        // ext7 is labelled with its bare number, while extSum beside it takes a translated key.
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->fieldByName("ext7")->displayLabel(),
                 QStringLiteral("7"));
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->fieldByName("extSum")->displayLabel(),
                 TranslateKey("TNS_SUM"));
    }

    // --- tabs -----------------------------------------------------------------------------------------

    void tabActivation_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("buttons");
        // The button sets build on each other: nav is for lists that are just looked through, rec
        // adds inserting and deleting, and same also adds btnSame. btnClose is in all three.
        const QStringList nav {"btnClose", "btnFirst", "btnLast", "btnNext", "btnPrint", "btnPrior"};
        const QStringList rec = nav + QStringList {"btnDelete", "btnInsert"};
        const QStringList same = rec + QStringList {"btnSame"};
        QTest::newRow("summary") << "TabSheet1"
                                 << "dsPivotSum" << QStringList {"dsPivotSum"} << nav;
        QTest::newRow("works") << "TabSheetWork"
                               << "dsWorkView" << QStringList {"dsWorkView", "dsWork"} << same;
        QTest::newRow("supply") << "TabSheetSupply"
                                << "dsSupplyView" << QStringList {"dsSupplyView", "dsSupply"} << same;
        // This tab opens a third data set, dsSupplyView2, besides its view and record. It must
        // close with them when the tab is left.
        QTest::newRow("consumption") << "TabSheetRasMat"
                                     << "dsRasMatView"
                                     << QStringList {"dsSupplyView2", "dsRasMatView", "dsRasMat"} << rec;
        QTest::newRow("profit") << "TabSheetMatNavar"
                                << "dsPivotRasMat" << QStringList {"dsPivotRasMat"} << nav;
        QTest::newRow("balance") << "TabSheetMatRest"
                                 << "dsMatRest" << QStringList {"dsMatRest"} << nav;
        QTest::newRow("defects") << "TabSheetProblems"
                                 << "dsDefectView" << QStringList {"dsDefectView", "dsDefect"} << rec;
        QTest::newRow("work done") << "TabSheetPersonalWork"
                                   << "dsWorkPersonView"
                                   << QStringList {"dsPersonal", "dsWorkPersonView", "dsWorkPerson"} << same;
        QTest::newRow("pay") << "TabSheetPersonalPay"
                             << "dsPayView" << QStringList {"dsPersonal", "dsPayView", "dsPay"} << rec;
        // The timesheet opens a record set, dsTabel, yet has just the navigation buttons. Its
        // insert target must therefore be null, which the test derives from the missing btnInsert.
        QTest::newRow("timesheet") << "TabSheetTabel"
                                   << "dsTabelView" << QStringList {"dsPersonal", "dsTabelView", "dsTabel"}
                                   << nav;
        QTest::newRow("income") << "TabSheetIncom"
                                << "dsIncomView" << QStringList {"dsIncomView", "dsIncom"} << rec;
    }

    void tabActivation()
    {
        QFETCH(QString, tab);
        QFETCH(QString, view);
        QFETCH(QStringList, open);
        QFETCH(QStringList, buttons);
        // List comparison depends on order, and the expected names were joined from parts, so they
        // are sorted to match visibleButtons().
        buttons.sort();
        TJobForm* w = f.open();
        auto* sheet = w->findChild<kit::TabSheet*>(tab);
        QVERIFY(sheet);
        f.show(sheet);
        QCOMPARE(the<kit::DataSource>(w, "srcMain")->dataSet()->objectName(), view);
        QCOMPARE(w->GetRightsString(), QStringLiteral("READ"));
        // Shirma has to be a child of the sheet now shown, even where the rights are sufficient
        // and it stays hidden. Left on the previous sheet, it could not cover this one when a
        // right is missing.
        QCOMPARE(the<QWidget>(w, "Shirma")->parentWidget(), sheet);
        QCOMPARE(f.visibleButtons(), buttons);
        for (const QString& name : open)
            QVERIFY2(w->findChild<kit::DataSet*>(name)->isActive(), qPrintable(name));
        // The Insert and Delete actions work on the record (or on nothing).
        kit::DataSet* record = w->InsertTarget() ? w->InsertTarget()->dataSet() : nullptr;
        QCOMPARE(record != nullptr, buttons.contains("btnInsert"));
        // Insert and Delete share one target, and this also holds where both are null. Setting one
        // without the other on a tab switch would aim them at different records.
        QCOMPARE(w->DeleteTarget(), w->InsertTarget());

        // Away from it, its data sets close; the lookup lists stay open. The
        // works list is read only once the tab whose editor offers it shows:
        // the personnel tab's first page, on the way to each of its pages.
        const bool worksList =
            tab.startsWith(QLatin1String("TabSheetPersonal")) || tab == QLatin1String("TabSheetTabel");
        // Leaving needs a different tab to go to. The income tab serves for all the others, and
        // the summary serves for the income tab itself, since showing the current tab again would
        // close nothing.
        f.show(sheet == the<kit::TabSheet>(w, "TabSheetIncom") ? the<kit::TabSheet>(w, "TabSheet1")
                                                               : the<kit::TabSheet>(w, "TabSheetIncom"));
        for (const QString& name : open)
            QVERIFY2(!w->findChild<kit::DataSet*>(name)->isActive(), qPrintable(name));
        for (kit::DataSet* list :
             {the<TZundADODataSet>(w, "dsCurrency"), the<TZundADODataSet>(w, "dsRasMatState"),
              the<TZundADODataSet>(w, "dsPersonals"), the<TZundADODataSet>(w, "dsMaterial")})
            QVERIFY(list->isActive());
        QCOMPARE(the<TZundADODataSet>(w, "dsWorkView2")->isActive(), worksList);
    }

    void aTabWhoseListFailsSaysSoOnceAndCanBeLeft()
    {
        TJobForm* w = f.open();
        // The works view reads a view that is not there.
        the<kit::DataSet>(w, "dsWorkView")
            ->setCommandText("select * from NoSuchWorkView where ID_Object = :ID;");
        // Clears what opening the window may have recorded, so the count below covers the tab
        // switch alone.
        f.dialogs->clearCalls();
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        const QStringList boxes = f.boxTexts();
        // The tab opens both a view and a record, but a failure of the first must give a single
        // message, not one for each data set.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(TranslateFormat(
                     "TNS_LIST_NOT_OPENED", {the<kit::TabSheet>(w, "TabSheetWork")->caption()})),
                 qPrintable(boxes.first()));
        QVERIFY(!the<kit::DataSet>(w, "dsWorkView")->isActive());
        // The record follows the view, so it must not be left open when the view could not be
        // read.
        QVERIFY(!the<kit::DataSet>(w, "dsWork")->isActive());
        // The user leaves the tab, and another one shows its rows.
        f.show(the<kit::TabSheet>(w, "TabSheetSupply"));
        // Supply is nested in the materials tab, so showing it brings the outer sheet to the front
        // as well.
        QCOMPARE(the<kit::PageControl>(w, "FormPanel")->activePage(),
                 the<kit::TabSheet>(w, "TabSheetMaterial"));
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->isActive());
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->recordCount() > 0);
        // The count is still one: neither leaving the failed tab nor opening the next one repeats
        // the message.
        QCOMPARE(f.boxTexts().size(), 1);
    }

    void summaryShowsEveryMovementWithSums()
    {
        TJobForm* w = f.open();
        QCOMPARE(the<kit::PageControl>(w, "FormPanel")->activePage(), the<kit::TabSheet>(w, "TabSheet1"));
        QCOMPARE(w->MainDataSet(), the<kit::DataSet>(w, "dsPivotSum"));
        QStringList fields, titles;
        // The order in which the columns come is compared too, so moving one on screen needs a
        // change here.
        for (kit::GridColumn* c : the<TBaseGrid>(w, "gridPasport")->columns()) {
            fields << c->fieldName();
            titles << c->title();
        }
        QCOMPARE(
            fields,
            (QStringList {"Title", "InOut", "Target", "Category", "Name", "FIO", "What", "Amount", "Cost",
                          "Name_Currency", "SummaRub", "SummaDoll", "SummaEuro", "SummaUE", "Commited"}));
        QCOMPARE(titles.first(), TranslateKey("TNS_OBJECT"));
        // Positions count from 0, so 10 is SummaRub and 11 is SummaDoll in the list above. A
        // column added before them shifts both indexes.
        QCOMPARE(titles.at(10), TranslateKey("TNS_RUB"));
        QCOMPARE(titles.at(11), TranslateKey("TNS_DOLL"));
        // The window starts with the summary over every object, so its row count equals that of
        // the whole view with no condition on the object.
        QCOMPARE(the<kit::DataSet>(w, "dsPivotSum")->recordCount(),
                 f.count("select count(*) from PivotView"));
        QVERIFY(the<TBaseGrid>(w, "gridPasport")->footerVisible());
        QCOMPARE(the<TBaseGrid>(w, "gridPasport")->footer()->palette().color(QPalette::Button),
                 QColor(192, 220, 192));
        // Money is compared in whole cents, because a floating-point product can fall just short:
        // 1.15 * 100 gives 114.999..., which rounds to 115 but would be cut to 114.
        const qint64 cents = qRound64(f.scalar("select sum(SummaDoll) from PivotView").toDouble() * 100);
        QCOMPARE(the<TBaseGrid>(w, "gridPasport")
                     ->footerSumCents(the<TBaseGrid>(w, "gridPasport")->columnByField("SummaDoll")),
                 cents);
        // A text column has nothing to add up, so its footer cell must stay empty and not show a
        // zero.
        QVERIFY(the<TBaseGrid>(w, "gridPasport")
                    ->footerValue(the<TBaseGrid>(w, "gridPasport")->columnByField("Name"))
                    .isEmpty());
    }

    void rightsOfTheTabShown()
    {
        // No rights on the defects; reading only on the works.
        f.useRole({{0, "R"}, {1, "R"}, {2, "R"}});
        // The role has to be set before the window opens. Its list holds 2, the tag of the works
        // tab, but not 7, the tag of the defects tab, so the first can be read and the second
        // cannot.
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetProblems"));
        QVERIFY(w->GetRightsString().isEmpty());
        QVERIFY(the<QWidget>(w, "Shirma")->isVisible());
        // Without a right even the navigation buttons go; the user can still close the window.
        QCOMPARE(f.visibleButtons(), QStringList {"btnClose"});

        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        QVERIFY(!the<QWidget>(w, "Shirma")->isVisible());
        // A full right reads "READ" in tabActivation. "R" alone is enough to show the rows, but
        // the insert below must be refused.
        QCOMPARE(w->GetRightsString(), QStringLiteral("R"));
        // Counted before the attempt, so the later comparison proves that the refused insert left
        // no row behind.
        const int works = f.count("select count(*) from Works");
        f.dialogs->clearCalls();
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_NO_ACCESS")});
        QCOMPARE(f.count("select count(*) from Works"), works);
        // The refused insert leaves the record on its view.
        QCOMPARE(the<kit::DataSet>(w, "dsWork")->masterSource(), the<kit::DataSource>(w, "srcWorkView"));
        // The lists are read with the window's own right.
        QVERIFY(the<TZundADODataSet>(w, "dsCurrency")->isActive());
    }

    // --- the object tree ---------------------------------------------------------------------------------

    void pathsOfRenamedObjects_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("top level") << 1 << "Дома";
        // This title and the next hold characters with a meaning elsewhere: an apostrophe ends an
        // SQL string, % and _ are wildcards in LIKE, and / separates the parts of a path. They
        // have to be stored as typed and appear unchanged in the paths below.
        QTest::newRow("apostrophe and quotes") << 2 << "ул. O'Hara, \"12\"";
        QTest::newRow("wildcards and slash") << 2 << "100%_с/т";
        QTest::newRow("record") << 3 << "Кв. 5а";
    }

    void pathsOfRenamedObjects()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        TJobForm* w = f.open();
        // The node is fetched once and used again after the rename, so renaming has to keep the
        // tree's nodes and not rebuild them.
        TmsTreeNode* node = the<TmsDBTreeView>(w, "ComplectTree")->FindNode(id);
        rename(node, title);
        QCOMPARE(storedTitle(id), title);
        const QString path = TObjectTreeRules::ObjectPath(node);
        QCOMPARE(storedPath(id), path);
        // The expected path is worked out from the node's depth. The top object has an empty path,
        // an object right below it has its bare title, and a deeper one adds "/" and its title to
        // the parent's path. Object 3 renamed to "Кв. 5а" thus gets "ул. Садовая, 12/Кв. 5а".
        QCOMPARE(path,
                 node->Parent()
                     ? (node->Parent()->Parent() ? TObjectTreeRules::ObjectPath(node->Parent()) + "/" + title
                                                 : title)
                     : QString());
        // Every object below takes the new path, in the data set as well.
        for (int i = 0; i < node->Count(); ++i) {
            TmsTreeNode* child = node->Item(i);
            // When the top object is renamed its path stays empty, so its children must keep their
            // bare titles with no leading slash.
            QCOMPARE(storedPath(child->Data.ID), path.isEmpty() ? child->Text() : path + "/" + child->Text());
        }
        // The data set still stands on the renamed object, so its Path field has to hold the new
        // value without being reopened.
        QCOMPARE(the<TZundADODataSet>(w, "dsObjectTree")->fieldByName("Path")->asString(), path);
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
    }

    void renamingAFolderMovesItsRowsInTheReport()
    {
        TJobForm* w = f.open();
        rename(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(2), QStringLiteral("ул. Новая, 1"));
        QCOMPARE(storedPath(3), QStringLiteral("ул. Новая, 1/Кв. 5"));
        // The works of the flat below show the new path as their object.
        QCOMPARE(f.scalar("select Title from WorkView where ID_Work = 1").toString(),
                 QStringLiteral("ул. Новая, 1/Кв. 5"));
        // CurrentReportObject describes the object selected in the open window, so the selection
        // has to be made first.
        f.select(2);
        ReportObject o = CurrentReportObject();
        QVERIFY(o.jobFormOpen);
        // Path and title are equal here just because object 2 lies directly below the top object;
        // deeper down the path also holds the parents.
        QCOMPARE(o.path, QStringLiteral("ул. Новая, 1"));
        QCOMPARE(o.title, QStringLiteral("ул. Новая, 1"));
        QCOMPARE(o.id, qint64(2));
        QVERIFY(!o.topLevel);
        kit::DataSet rows;
        SetPivotStatement(rows, QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), o);
        rows.open();
        // Objects 3 and 4 lie below object 2, so its report must gather their active works through
        // the paths that were just rewritten.
        QCOMPARE(rows.recordCount(),
                 f.count("select count(*) from Works where IObject in (3, 4) and Active = 1"));
        w->close();
        JobFormFixture::idle();
        // Once the window has closed, JobForm is null and the report object has to say that no
        // window is open, without touching the one that is gone.
        QVERIFY(!CurrentReportObject().jobFormOpen);
        QVERIFY(!JobForm);
    }

    void theReportsOfAnObjectLeaveOutItsSiblingOfTheSamePath()
    {
        // "Ванная/Туалет" is one title; "Ванная" holds "Туалет": both read
        // "Ванная/Туалет" as their path.
        TestRows& rows = f.program->rows();
        // Adds an object together with one work, so that each object yields a row by which the
        // report can be recognised. The path is written by hand because no window is open yet to
        // work it out.
        auto object = [&](int owner, const QString& title, const QString& path) {
            const int id = int(rows.insert(
                "ObjectTree",
                {{"OwnerID", owner}, {"Type", 0}, {"State", 1}, {"Title", title}, {"Path", path}}));
            rows.work(id, "Работа " + QString::number(id), {{"Summa", 10}});
            return id;
        };
        const int slashed = object(2, "Ванная/Туалет", "ул. Садовая, 12/Ванная/Туалет");
        const int bath = object(2, "Ванная", "ул. Садовая, 12/Ванная");
        const int toilet = object(bath, "Туалет", "ул. Садовая, 12/Ванная/Туалет");
        // Opened after the rows are in, so that the tree contains them and f.select can find them.
        f.open();
        // Selecting by path alone would fail all three cases: slashed and toilet have the same
        // path, and slashed's path also begins with bath's path and a slash. The bath report must
        // still list bath and toilet without slashed.
        const struct {
            int id;
            QList<int> objects;
        } cases[] = {{slashed, {slashed}}, {bath, {bath, toilet}}, {toilet, {toilet}}};
        for (const auto& c : cases) {
            f.select(c.id);
            const ReportObject o = CurrentReportObject();
            QCOMPARE(o.id, qint64(c.id));
            QVERIFY(!o.topLevel);
            QCOMPARE(o.path, storedPath(c.id));
            kit::DataSet report;
            SetPivotStatement(report, QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), o);
            report.open();
            QList<int> printed;
            for (report.first(); !report.eof(); report.next())
                printed << int(report.fieldByName("ID_Object")->asInteger());
            // The report has its own row order. The expected lists are ascending because the ids
            // grow in the order of insertion, so the printed ids are sorted before comparing.
            std::sort(printed.begin(), printed.end());
            QCOMPARE(printed, c.objects);
        }
        // A top-level object: the reports cover every object.
        f.select(1);
        // The top object is marked by a flag, since its path is empty and cannot serve as a
        // condition.
        QVERIFY(CurrentReportObject().topLevel);
        QCOMPARE(CurrentReportObject().id, qint64(1));
    }

    void refusedTitlesStayAsTheyWere_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The limit is 100, so 101 characters is the shortest title that has to be refused.
        QTest::newRow("over 100 characters")
            << 11 << QString(101, QLatin1Char('x')) << TranslateFormat("TNS_OBJECT_TITLE_LONG", {100});
        // 100 + "/" + 80 + "/" + 80 would be the path of the object two levels below.
        QTest::newRow("a path below over 255")
            << 9 << QString(100, QLatin1Char('z')) << TranslateFormat("TNS_OBJECT_PATH_LONG", {255});
    }

    void refusedTitlesStayAsTheyWere()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Makes a chain of objects 9, 10 and 13 with titles of 80 characters. The lowest path is
        // then 80 + 1 + 80 + 1 + 80 = 242, within 255. With 100 characters at the top it would be
        // 262, so the new title is refused although it is within its own limit.
        f.conn->exec(
            QStringLiteral(
                "update ObjectTree set Title = :a where ID = 9;"
                "update ObjectTree set Title = :b where ID = 10;"
                "insert into ObjectTree (ID, OwnerID, Type, State, Title) values (13, 10, 1, 0, :c);"),
            {{"a", QString(80, 'a')}, {"b", QString(80, 'b')}, {"c", QString(80, 'c')}});
        TJobForm* w = f.open();
        // Read after the update above, so for object 9 the title to come back is the 80 letters
        // and not the demo one.
        const QString before = storedTitle(id);
        rename(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(id), title);
        QCOMPARE(f.boxTexts(), QStringList {message});
        QCOMPARE(storedTitle(id), before);
        // The tree had already taken the typed text, so a refusal has to restore the node's
        // caption as well as leave the table alone.
        QCOMPARE(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(id)->Text(), before);
        // The refused edit must be cancelled. Left pending, it could be posted later, when the
        // data set moves to another row.
        QVERIFY(!the<TZundADODataSet>(w, "dsObjectTree")->isEditing());
    }

    void expandingWithoutTheEditRightIsKeptNotStored()
    {
        f.useRole({{0, "R"}, {1, "R"}});
        TJobForm* w = f.open();
        TmsTreeNode* folder = the<TmsDBTreeView>(w, "ComplectTree")->FindNode(5); // collapsed
        QVERIFY(!the<TmsDBTreeView>(w, "ComplectTree")->IsExpanded(folder));
        // As the tree's own expand handler runs it.
        kit::runGuarded([&] { the<TmsDBTreeView>(w, "ComplectTree")->ExpandNode(folder); });
        JobFormFixture::idle();
        QVERIFY(the<TmsDBTreeView>(w, "ComplectTree")->IsExpanded(folder));
        // State keeps whether a node is expanded, 1 or 0. Here the tree shows the folder open
        // while the table still holds 0, because storing it would need the edit right.
        QCOMPARE(f.count("select State from ObjectTree where ID = 5"), 0);
        // Expanding is just a way of looking, so the missing right is passed over in silence,
        // unlike the rename below.
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
        QVERIFY(!the<TZundADODataSet>(w, "dsObjectTree")->isEditing());
        // A new title still asks for the right.
        rename(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(6), QStringLiteral("Кухня-гостиная"));
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_NO_ACCESS")});
        QCOMPARE(storedTitle(6), QStringLiteral("Кухня"));
        QCOMPARE(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(6)->Text(), QStringLiteral("Кухня"));
    }

    void expandingWithTheRightStoresTheState()
    {
        TJobForm* w = f.open();
        the<TmsDBTreeView>(w, "ComplectTree")->ExpandNode(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(5));
        JobFormFixture::idle();
        // The counterpart of the test above: with the full right, the same step writes 1.
        QCOMPARE(f.count("select State from ObjectTree where ID = 5"), 1);
    }

    void rebuildAfterAnUpgradeRewritesEveryPath()
    {
        // Gives all rows the same wrong path, so a single object missed by the rebuild shows in
        // the count below.
        f.conn->exec("update ObjectTree set Path = 'old';");
        // The window looks at this flag while opening, so it has to be set before f.open().
        DatabaseUpgraded = true;
        f.open();
        QCOMPARE(f.count("select count(*) from ObjectTree where Path = 'old'"), 0);
        // One path is checked for each depth: empty for the top object, the bare title right below
        // it, and two titles joined by "/" further down.
        QCOMPARE(storedPath(1), QString());
        QCOMPARE(storedPath(2), QStringLiteral("ул. Садовая, 12"));
        QCOMPARE(storedPath(10), QStringLiteral("Офис «Вектор»/Переговорная"));
    }

    void deletingObjects_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("No") << 12 << QList<int> {kit::IDNO} << 1 << false;
        // The question comes before the check for sub-objects. Yes is therefore followed by a
        // second box that refuses, and the object stays.
        QTest::newRow("with sub-objects") << 5 << QList<int> {kit::IDYES} << 2 << false;
        QTest::newRow("empty leaf") << 12 << QList<int> {kit::IDYES} << 1 << true;
    }

    void deletingObjects()
    {
        QFETCH(int, id);
        QFETCH(QList<int>, answers);
        QFETCH(int, boxes);
        QFETCH(bool, deleted);
        // Object 12 is a leaf with no works of its own, so nothing except the user's answer stands
        // in the way of deleting it.
        f.conn->exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values (12, 8, 1, 0, "
                     "'Склад', 'Склад');");
        TJobForm* w = f.open();
        f.select(id);
        // The boxes appear while the action is still running, so their answers have to be queued
        // before it is triggered.
        for (int a : answers)
            f.dialogs->answerMessageBox(a);
        the<QAction>(w, "DelNode")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.dialogs->messageBoxes().size(), boxes);
        QCOMPARE(f.count(QStringLiteral("select count(*) from ObjectTree where ID = %1").arg(id)),
                 deleted ? 0 : 1);
        // FindNode gives null for an object that is not in the tree, so the tree has to agree with
        // the table in both outcomes.
        QCOMPARE(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(id) == nullptr, deleted);
    }

    void oneNodeLeavesNothingToDelete()
    {
        // Prepares the fixture a second time, now without the demo objects, so the row inserted
        // next is the whole tree.
        f.init(false);
        f.conn->exec(
            "insert into ObjectTree (OwnerID, Type, State, Title, Path) values (0, 0, 1, 'Объекты', '');");
        TJobForm* w = f.open();
        // The last remaining object must not be deleted, as new ones are added below an existing
        // one; adding stays possible.
        QVERIFY(!the<QAction>(w, "DelNode")->isEnabled());
        QVERIFY(the<QAction>(w, "AddNode")->isEnabled());
        the<QAction>(w, "AddNode")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from ObjectTree"), 2);
        // The state of DelNode is brought up to date later than the insert itself, so another
        // round of events runs before it is checked.
        QApplication::processEvents();
        JobFormFixture::idle();
        QVERIFY(the<QAction>(w, "DelNode")->isEnabled());
    }

    void theTreePanelCloses()
    {
        TJobForm* w = f.open();
        QVERIFY(w->ComplectVisible());
        the<QToolButton>(w, "btnCloseTreePanel")->click();
        JobFormFixture::idle();
        // The reported state and the panel must change together, whether the button or
        // SetComplectVisible makes the change.
        QVERIFY(!w->ComplectVisible());
        QVERIFY(the<QWidget>(w, "TreePanel")->isHidden());
        w->SetComplectVisible(true);
        JobFormFixture::idle();
        QVERIFY(!the<QWidget>(w, "TreePanel")->isHidden());
    }

    // --- layout --------------------------------------------------------------------------------------------

    // The window a first run gives on a 1280x800 screen: no record panel
    // scrolls sideways, and none of its controls overlaps another.
    void recordPanelsFitANarrowWindow()
    {
        TJobForm* w = f.open(QSize(1060, 570));
        // Pairs each tab that has a record panel with the scroll area holding it. A new record
        // panel is covered only if it is added here.
        const std::pair<kit::TabSheet*, QScrollArea*> tabs[] = {
            {the<kit::TabSheet>(w, "TabSheetWork"), the<QScrollArea>(w, "ScrollBoxWorkForm")},
            {the<kit::TabSheet>(w, "TabSheetSupply"), the<QScrollArea>(w, "ScrollBoxSupplyForm")},
            {the<kit::TabSheet>(w, "TabSheetRasMat"), the<QScrollArea>(w, "ScrollBoxRasMatForm")},
            {the<kit::TabSheet>(w, "TabSheetPersonalWork"), the<QScrollArea>(w, "ScrollBoxPersonalWorkForm")},
            {the<kit::TabSheet>(w, "TabSheetPersonalPay"), the<QScrollArea>(w, "ScrollBoxPersonalPayForm")},
            {the<kit::TabSheet>(w, "TabSheetIncom"), the<QScrollArea>(w, "ScrollBoxIncomForm")}};
        for (const auto& [sheet, area] : tabs) {
            f.show(sheet);
            JobFormFixture::idle();
            const QString name = area->objectName();
            // Guards the test itself: in a wider viewport the panels could fit without effort and
            // the checks below would prove little.
            QVERIFY2(area->viewport()->width() < 760, qPrintable(name));
            // A maximum of 0 means that there is nothing to scroll to. On failure the message
            // gives the viewport's width and the least width the panel asks for.
            QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
                     qPrintable(name +
                                QStringLiteral(" %1 < %2")
                                    .arg(area->viewport()->width())
                                    .arg(area->widget()->minimumWidth())));
            // Collects the direct children that are shown, leaving out labels. isVisibleTo(area)
            // asks about visibility within the area, so controls that the window hides on purpose
            // do not count as overlapping.
            QList<QWidget*> controls;
            for (QObject* o : area->widget()->children())
                if (auto* c = qobject_cast<QWidget*>(o);
                    c && !qobject_cast<QLabel*>(c) && c->isVisibleTo(area))
                    controls << c;
            for (QWidget* a : controls) {
                // Positions are relative to the panel inside the area. With no sideways scrolling
                // they can be compared with the viewport's width directly.
                QVERIFY2(a->geometry().right() < area->viewport()->width(), qPrintable(a->objectName()));
                for (QWidget* b : controls)
                    QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                             qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
            }
        }
    }

    void theStoredItemsComeBack()
    {
        TJobForm* w = f.open(QSize(1100, 700));
        // Adding or removing a stored item changes this number, so the test has to be changed with
        // it.
        QCOMPARE(w->LayoutStorage()->storedProps().size(), 27);
        // Stored items are found by name. Each has to lead to an object, or a renamed control
        // would lose its saved layout unnoticed.
        for (const QString& p : w->LayoutStorage()->storedProps())
            QVERIFY2(w->LayoutStorage()->resolve(p).object, qPrintable(p));
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        the<QSplitter>(w, "TreeSplit")->setSizes({300, 700});
        // A splitter is the parent of its panes, so the one around Panel10 is reached through the
        // panel.
        auto* split = qobject_cast<QSplitter*>(the<QWidget>(w, "Panel10")->parentWidget());
        split->setSizes({250, 300});
        JobFormFixture::idle();
        // The splitter fits 250 and 300 to the room it has, so the height really reached is kept
        // for comparison, not the one asked for.
        const int panelHeight = the<QWidget>(w, "Panel10")->height();
        the<TZundDBGrid>(w, "gridWork")->columnByField("Name_Work")->setWidth(333);
        // This grid is on the summary tab, which is not shown now; its column widths have to be
        // stored all the same.
        the<TBaseGrid>(w, "gridPasport")->columnByField("Name")->setWidth(222);
        w->resize(1000, 650);
        // Closing stores the layout, so all the changes have to be made before this line.
        w->close();
        JobFormFixture::idle();

        // The size asked for differs from the stored one on purpose: finding 1000 by 650 below
        // then proves that the stored size was applied over it.
        TJobForm* again = f.open(QSize(900, 600));
        // Panel10 gets its real height only when its tab is laid out, so the tab is shown before
        // measuring.
        f.show(the<kit::TabSheet>(again, "TabSheetWork"));
        QCOMPARE(again->size(), QSize(1000, 650));
        QCOMPARE(the<QWidget>(again, "TreePanel")->width(), 300);
        QCOMPARE(the<QWidget>(again, "Panel10")->height(), panelHeight);
        QCOMPARE(the<TZundDBGrid>(again, "gridWork")->columnByField("Name_Work")->width(), 333);
        QCOMPARE(the<TBaseGrid>(again, "gridPasport")->columnByField("Name")->width(), 222);
    }
};

QTEST_MAIN(TestJobForm)
#include "tst_jobform.moc"
