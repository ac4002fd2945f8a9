// Every window of the program, opened offscreen in the main window, read the
// way a screen reader reads it: through its accessibility tree. A control
// that takes input must carry a name, a window its caption, a grid cell and a
// tree entry the text they show.

#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "framework/InputDateFrm.h"
#include "framework/TablePropFrm.h"
#include "kit/grid/FindDialog.h"
#include "kit/grid/PrintPreview.h"
#include "kit/report/Report.h"
#include "kit/report/ReportPreview.h"
#include "kit/ui/Accessibility.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScriptedDialogs.h"
#include "reports/JobRpt.h"
#include "reports/MaterialRpt.h"
#include "reports/PivotRpt.h"
#include "reports/TabelRpt.h"
#include "shared/Globals.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestStartFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// Roles of the controls a user types into, picks from or presses.
bool takesInput(QAccessible::Role role)
{
    // Grids, trees and lists count as well, since a user moves into them. A role outside this set
    // needs no name, but Reader::read still descends into its children.
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::List:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
        return QStringLiteral("editor");
    case QAccessible::ComboBox:
        return QStringLiteral("combo");
    case QAccessible::CheckBox:
        return QStringLiteral("check box");
    case QAccessible::RadioButton:
        return QStringLiteral("radio button");
    case QAccessible::PushButton:
        return QStringLiteral("button");
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
        return QStringLiteral("menu button");
    case QAccessible::SpinBox:
        return QStringLiteral("spin box");
    case QAccessible::PageTab:
        return QStringLiteral("tab");
    case QAccessible::ListItem:
        return QStringLiteral("list item");
    case QAccessible::TreeItem:
        return QStringLiteral("tree item");
    case QAccessible::Cell:
        return QStringLiteral("cell");
    case QAccessible::Window:
        return QStringLiteral("window");
    case QAccessible::Table:
        return QStringLiteral("grid");
    case QAccessible::Tree:
        return QStringLiteral("tree");
    case QAccessible::List:
        return QStringLiteral("list");
    default:
        return QStringLiteral("role %1").arg(int(role));
    }
}

// Where a finding is: the control's object name and its named ancestors.
QString describe(QAccessibleInterface* iface)
{
    QString where = roleName(iface->role());
    QObject* o = iface->object();
    // Cells, tabs and list entries may have no QObject of their own; the search for names then
    // starts at the parent's object.
    if (!o && iface->parent())
        o = iface->parent()->object();
    // The depth grows for named objects only, while unnamed ones are stepped over. A button "a" in
    // an unnamed box on a page "p" gives "button a in p", and at most three names are listed.
    for (int depth = 0; o && depth < 3; o = o->parent()) {
        if (o->objectName().isEmpty())
            continue;
        where += (depth == 0 ? QStringLiteral(" ") : QStringLiteral(" in ")) + o->objectName();
        ++depth;
    }
    return where;
}

// The text a view shows in the cell: what its model hands the painter.
QString shownText(const QAbstractItemView* view, int row, int column)
{
    const QAbstractItemModel* m = view->model();
    // The index is taken below the view's root, because a view may show just a branch of its
    // model. Without a model the text is empty, which readTable treats as nothing to compare.
    return m ? m->index(row, column, view->rootIndex()).data(Qt::DisplayRole).toString() : QString();
}

// The readings of a window's accessibility tree that a screen reader would
// find wanting.
class Reader {
public:
    // Grows with every call to read(), in reading order, so each window gets a new Reader.
    QStringList missing;

    void read(QAccessibleInterface* iface, int depth = 0)
    {
        if (!iface || !iface->isValid() || depth > 60)
            return;
        const QAccessible::State st = iface->state();
        if (st.invisible)
            return;
        const QAccessible::Role role = iface->role();
        const QString name = iface->text(QAccessible::Name);
        if (takesInput(role) && name.trimmed().isEmpty())
            missing << describe(iface);
        if (role == QAccessible::Table) {
            readTable(iface);
            return; // the cells are read through the table
        }
        if (role == QAccessible::Tree || role == QAccessible::List) {
            readItems(iface);
            return;
        }
        for (int i = 0; i < iface->childCount(); ++i)
            read(iface->child(i), depth + 1);
    }

private:
    // The first rows are enough: a fault in the cells shows in every row.
    static constexpr int kRows = 5;
    // Limits the children looked at, whatever their role, so headers use up part of it.
    static constexpr int kItems = 60;

    // With a screen reader on the bus the views tell their accessible side
    // of every reset, which drops the cells it keeps; offscreen there is no
    // bridge, so no view tells it. Told here, as the view would.
    static void resetCells(QAccessibleInterface* view)
    {
        if (QAccessibleTableInterface* t = view->tableInterface()) {
            QAccessibleTableModelChangeEvent reset(view->object(),
                                                   QAccessibleTableModelChangeEvent::ModelReset);
            t->modelChange(&reset);
        }
    }

    void readTable(QAccessibleInterface* table)
    {
        QAccessibleTableInterface* t = table->tableInterface();
        auto* view = qobject_cast<QAbstractItemView*>(table->object());
        if (!t || !view)
            return;
        resetCells(table);
        const int rows = std::min(t->rowCount(), kRows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < t->columnCount(); ++c) {
                // Cells scrolled out of sight are read as well.
                QAccessibleInterface* cell = t->cellAt(r, c);
                if (!cell)
                    continue;
                const QString shown = shownText(view, r, c);
                const QString read = cell->text(QAccessible::Name);
                if (!shown.isEmpty() && read != shown)
                    missing << QStringLiteral("cell %1,%2 of %3 reads \"%4\", shows \"%5\"")
                                   .arg(r)
                                   .arg(c)
                                   .arg(view->objectName(), read, shown);
            }
    }

    void readItems(QAccessibleInterface* view)
    {
        resetCells(view);
        const int n = std::min(view->childCount(), kItems);
        int items = 0;
        for (int i = 0; i < n; ++i) {
            QAccessibleInterface* item = view->child(i);
            if (!item)
                continue;
            const QAccessible::Role role = item->role();
            if (role != QAccessible::TreeItem && role != QAccessible::ListItem && role != QAccessible::Cell)
                continue;
            ++items;
            if (item->text(QAccessible::Name).trimmed().isEmpty())
                missing << QStringLiteral("%1 %2 of %3")
                               .arg(roleName(role))
                               .arg(i)
                               .arg(view->object() ? view->object()->objectName() : QString());
        }
        auto* v = qobject_cast<QAbstractItemView*>(view->object());
        if (v && v->model() && v->model()->rowCount(v->rootIndex()) > 0 && items == 0)
            missing << QStringLiteral("%1 exposes none of its %2 entries")
                           .arg(v->objectName())
                           .arg(v->model()->rowCount(v->rootIndex()));
    }
};

} // namespace

class TestAccessibility : public TestStartFolder {
    Q_OBJECT

private:
    // The language file as shipped, or with the English section first (the
    // first section is the interface language).
    void start(bool english = false)
    {
        if (english) {
            QFile in(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray text = in.readAll();
            const qsizetype at = text.indexOf("[English]");
            QVERIFY(at > 0);
            QFile out(file("Lang.ini"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text.mid(at) + "\n" + text.left(at));
        } else {
            QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), file("Lang.ini")));
        }
        QVERIFY(!makeTestDatabase(m_dir->path(), true).isEmpty());
        {
            // Not a first run, so no window opens by itself.
            QSettings ini(file("tervane.ini"), QSettings::IniFormat);
            ini.setValue("TMainForm/Width", 1280);
        }
        m_form = std::make_unique<TMainForm>();
        QVERIFY(!m_form->startFailed());
        CreateStartWindows(m_form.get());
        m_form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        settle();
    }

    static void settle()
    {
        // Events are processed once more after the idle pass, because the idle work may itself
        // post events such as layout requests.
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
        QCoreApplication::processEvents();
    }

    QWidget* openChild(const QString& command, const QPointer<QWidget>& reference)
    {
        if (!m_form->TriggerCommand(command))
            return nullptr;
        settle();
        // Read after the command has run, since the window need not exist before. Null tells the
        // caller that no window came up.
        return reference.data();
    }

    TTablePropForm* openTableProperties()
    {
        auto* form = qobject_cast<TBaseForm*>(openChild(QStringLiteral("OpenMaterial"), MaterialForm));
        if (!form)
            return nullptr;
        the<TBaseGrid>(form, "gridPasport")->setFocus(Qt::OtherFocusReason);
        settle();
        form->OpenPropFormExecute();
        settle();
        return form->TablePropDialog();
    }

    QWidget* openReport(const QString& command, kit::Report* report)
    {
        // The report must already exist when this is called, so callers name the global inside a
        // lambda that runs after start().
        if (!report || !m_form->TriggerCommand(command))
            return nullptr;
        settle();
        return report->currentPreview();
    }

    // The window's frame: its sub-window in the working area, else itself.
    static QWidget* frameOf(QWidget* w)
    {
        // A window in the working area sits inside a sub-window with an accessible object of its
        // own; a window outside it has no such frame.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return sub;
        return w;
    }

    // What a screen reader misses in the window as it shows now.
    static QStringList readWindow(QWidget* w)
    {
        QStringList missing;
        const QString caption = w->windowTitle().remove(QStringLiteral("[*]"));
        for (QWidget* named : {frameOf(w), w}) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(named);
            if (!iface) {
                missing << QStringLiteral("no accessible interface for %1").arg(named->objectName());
                continue;
            }
            if (iface->text(QAccessible::Name) != caption)
                missing << QStringLiteral("%1 %2 reads \"%3\", its caption is \"%4\"")
                               .arg(QString::fromLatin1(named->metaObject()->className()),
                                    named->objectName(), iface->text(QAccessible::Name), caption);
        }
        Reader reader;
        reader.read(QAccessible::queryAccessibleInterface(frameOf(w)));
        missing << reader.missing;
        missing << wrongLabels(w);
        return missing;
    }

    // A name must also be the right one: the windows call an editor's label
    // "lab<X>" and the editor "edit<X>", and the editor reads its label's text.
    static QStringList wrongLabels(QWidget* w)
    {
        QStringList wrong;
        for (QLabel* label : w->findChildren<QLabel*>()) {
            const QString name = label->objectName();
            // Labels on a page that is not showing are skipped here and checked when readEveryPage
            // brings that page up.
            if (!name.startsWith(QLatin1String("lab")) || !label->isVisible() || label->text().isEmpty())
                continue;
            // Cuts off the three letters "lab": labUserFIO leads to editUserFIO.
            const QString editorName = QStringLiteral("edit") + name.mid(3);
            // Only widgets beside the label are considered, so an editor of the same name
            // elsewhere in the window is not matched to it.
            for (QObject* o : label->parent()->children()) {
                auto* editor = qobject_cast<QWidget*>(o);
                if (!editor || editor->objectName() != editorName || !editor->isVisible())
                    continue;
                const QString read = QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name);
                // simplified() turns line breaks and runs of blanks into single spaces: a label
                // broken after its first word must still be read as one line.
                if (read != label->text().simplified())
                    wrong << QStringLiteral("%1 reads \"%2\", its label says \"%3\"")
                                 .arg(editorName, read, label->text());
            }
        }
        return wrong;
    }

    // Every page of every page control of the window in turn, the window read
    // on each.
    static QStringList readEveryPage(QWidget* w)
    {
        // The page on top is read here, so the loop below leaves it out.
        QStringList missing = readWindow(w);
        for (kit::PageControl* pc : w->findChildren<kit::PageControl*>()) {
            const int was = pc->activePageIndex();
            for (int i = 0; i < pc->pageCount(); ++i) {
                // A page whose tab is hidden cannot be reached by the user and is not forced open.
                if (!pc->page(i)->tabVisible() || i == was)
                    continue;
                pc->setActivePageIndex(i);
                settle();
                // What lies outside the page control turns up again with every page, so a finding
                // already listed is not repeated.
                for (const QString& m : readWindow(w))
                    if (!missing.contains(m))
                        missing << m;
            }
            // Puts the first page back, so the next page control is read with the window as it was
            // opened.
            pc->setActivePageIndex(was);
            settle();
        }
        return missing;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the program's application object does it, and as a screen
        // reader on the bus finds it: with accessibility on, so that the
        // views tell it of their changes.
        kit::installAccessibleNames();
        QAccessible::setActive(true);
    }

    void init()
    {
        makeFolder();
        TLinkLabel::urlOpener() = [](const QUrl&) { return true; };
    }

    void cleanup() { removeFolder(); }

    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* w :
             {"main", "reference", "job", "users and roles", "table properties", "find", "grid preview",
              "date range", "summary report", "materials report", "works report", "timesheet report"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

private:
    QWidget* openWindow(const QString& window)
    {
        const std::map<QString, std::function<QWidget*()>> open {
            {"main", [this] { return static_cast<QWidget*>(m_form.get()); }},
            {"reference", [this] { return openChild("OpenMaterial", MaterialForm); }},
            {"job", [this] { return openChild("OpenJob", JobForm); }},
            {"users and roles",
             [this] {
                 CurrentRoleId = AdministratorRoleId;
                 settle(); // the command is offered to the administrator
                 return openChild("OpenAccess", AccessForm);
             }},
            {"table properties", [this] { return openTableProperties(); }},
            {"find",
             [this] {
                 the<kit::FindDialog>(m_form.get(), "FindDialog")->show();
                 return static_cast<QWidget*>(the<kit::FindDialog>(m_form.get(), "FindDialog"));
             }},
            {"date range",
             [] {
                 InputDateForm->show();
                 return static_cast<QWidget*>(InputDateForm);
             }},
            {"grid preview",
             [this]() -> QWidget* {
                 auto* form = qobject_cast<TBaseForm*>(openChild("OpenMaterial", MaterialForm));
                 return form ? m_form->PreviewGrid(the<TBaseGrid>(form, "gridPasport")) : nullptr;
             }},
            {"summary report", [this] { return openReport("PrintSmeta", PivotReport); }},
            {"materials report", [this] { return openReport("PrintMat", MaterialReport); }},
            {"works report", [this] { return openReport("PrintJob", JobReport); }},
            {"timesheet report", [this] { return openReport("PrintTabel", TabelReport); }},
        };
        QWidget* w = open.at(window)();
        settle();
        return w;
    }

    // The texts a user reads that are the program's, not the firm's data:
    // captions, hints, spoken names, column heads.
    struct InterfaceText {
        QString text;
        QString where; // what it is and whose
    };
    static QList<InterfaceText> interfaceTexts(QWidget* w)
    {
        QList<InterfaceText> texts;
        auto add = [&](QObject* o, const char* what, const QString& text) {
            if (!text.trimmed().isEmpty())
                texts.append({text, QStringLiteral("%1 of %2").arg(QLatin1String(what), o->objectName())});
        };
        QList<QWidget*> widgets = frameOf(w)->findChildren<QWidget*>();
        widgets.prepend(frameOf(w));
        for (QWidget* c : widgets) {
            if (!c->isVisibleTo(frameOf(w)) && c != frameOf(w))
                continue;
            add(c, "caption", c->windowTitle());
            add(c, "hint", c->toolTip());
            add(c, "spoken name", c->accessibleName());
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                add(c, "text", b->text());
            if (auto* g = qobject_cast<QGroupBox*>(c))
                add(c, "title", g->title());
            if (auto* l = qobject_cast<QLabel*>(c))
                add(c, "label", l->text());
            if (auto* t = qobject_cast<QTabBar*>(c))
                for (int i = 0; i < t->count(); ++i)
                    add(c, "tab", t->tabText(i));
            if (auto* h = qobject_cast<QHeaderView*>(c);
                h && h->model() && h->orientation() == Qt::Horizontal)
                for (int i = 0; i < h->count(); ++i)
                    if (!h->isSectionHidden(i))
                        add(c, "column", h->model()->headerData(i, Qt::Horizontal).toString());
            // Commands a menu or a button shows; a window's other actions
            // are keys only, never read.
            for (QAction* a : c->actions()) {
                bool shown = false;
                for (QObject* o : a->associatedObjects())
                    shown = shown || qobject_cast<QMenu*>(o) || qobject_cast<QAbstractButton*>(o);
                if (!shown)
                    continue;
                add(a, "command", a->text());
                add(a, "hint", a->toolTip());
            }
        }
        return texts;
    }

    // Runs look on the window as it shows, then on each page of each of its
    // page controls in turn.
    static void onEveryPage(QWidget* w, const std::function<void()>& look)
    {
        look();
        for (kit::PageControl* pc : w->findChildren<kit::PageControl*>()) {
            const int was = pc->activePageIndex();
            for (int i = 0; i < pc->pageCount(); ++i) {
                if (!pc->page(i)->tabVisible())
                    continue;
                pc->setActivePageIndex(i);
                settle();
                look();
            }
            pc->setActivePageIndex(was);
            settle();
        }
    }

    static bool hasCyrillic(const QString& s)
    {
        for (const QChar ch : s)
            if (ch.script() == QChar::Script_Cyrillic)
                return true;
        return false;
    }

private Q_SLOTS:
    void everyControlIsNamed()
    {
        QFETCH(QString, window);
        start();
        if (QTest::currentTestFailed())
            return;
        QWidget* w = openWindow(window);
        QVERIFY2(w, "the window did not open");
        const QStringList missing = readEveryPage(w);
        for (const QString& m : missing)
            qWarning("%s", qPrintable(m));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 readings wanting").arg(missing.size())));
    }

    void englishWindowsHaveNoRussianText_data() { everyControlIsNamed_data(); }
    void russianWindowsHaveNoEnglishText_data() { everyControlIsNamed_data(); }

    // The reverse: no English word in the Russian interface, but for names
    // that are the same in both (formats, the program's own name).
    void russianWindowsHaveNoEnglishText()
    {
        QFETCH(QString, window);
        start();
        if (QTest::currentTestFailed())
            return;
        QWidget* w = openWindow(window);
        QVERIFY2(w, "the window did not open");
        static const QStringList names {"Tervane", "Ardmoss", "PDF",   "CSV",       "HTML",   "RTF",
                                        "XLS",     "XLSX",    "Excel", "Microsoft", "KORVAT", "PostgreSQL",
                                        "SQLite",  "ID",      "Ctrl",  "Shift",     "Alt",    "Del",
                                        "Ins",     "Enter",   "Esc",   "Tab",       "F"};
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        QStringList english;
        auto scan = [&] {
            for (const InterfaceText& t : interfaceTexts(w)) {
                const QString found = t.where + QStringLiteral(": ") + t.text;
                for (auto m = word.globalMatch(t.text); m.hasNext();)
                    if (!names.contains(m.next().captured()) && !english.contains(found))
                        english << found;
            }
        };
        onEveryPage(w, scan);
        for (const QString& m : english)
            qWarning("%s", qPrintable(m));
        QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("%1 English texts").arg(english.size())));
    }

    // With English first, every text of the program's own is English; the
    // demo firm's data (cells, tree entries, editors' values) is left aside.
    void englishWindowsHaveNoRussianText()
    {
        QFETCH(QString, window);
        start(true);
        if (QTest::currentTestFailed())
            return;
        QWidget* w = openWindow(window);
        QVERIFY2(w, "the window did not open");
        QStringList russian;
        auto scan = [&] {
            for (const InterfaceText& t : interfaceTexts(w)) {
                const QString found = t.where + QStringLiteral(": ") + t.text;
                if (hasCyrillic(t.text) && !russian.contains(found))
                    russian << found;
            }
        };
        onEveryPage(w, scan);
        for (const QString& m : russian)
            qWarning("%s", qPrintable(m));
        QVERIFY2(russian.isEmpty(), qPrintable(QStringLiteral("%1 Russian texts").arg(russian.size())));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
