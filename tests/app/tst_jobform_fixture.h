/*
 * Carries one test from an empty folder to an open window and back. The order is fixed: initCase()
 * once, then for each test init(), which makes the program, its connection and the scripted
 * dialogs, open(), which builds the window on them, and cleanup(), which takes them down in
 * reverse. The steps in between drive the window through its own controls and finish with idle(),
 * so that a check made after them sees the settled state. The SQL helpers read past the window,
 * straight from the connection.
 */
#pragma once
// What the job window's tests share: a fresh demo database per test with
// the summary view made, the window built offscreen, roles, tree steps and
// reads of the stored rows.

#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "framework/msDBTreeView.h"
#include "jobs/JobFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>

class JobFormFixture {
public:
    // One folder for the whole run; it is removed with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<TestProgram> program;
    kit::Connection* conn = nullptr; // the program's
    std::unique_ptr<kit::ScriptedDialogs> dialogs;
    // Turns null by itself if the window is destroyed early, so cleanup() cannot delete it twice.
    QPointer<TJobForm> form;
    // Counts the databases made: j1.db, j2.db and so on, so no test meets the file of an earlier
    // one.
    int n = 0;

    static QString langFile() { return QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"); }

    bool initCase()
    {
        if (!dir.isValid())
            return false;
        SetProgramLocation(dir.path(), QStringLiteral("tervane"));
        return openTestLanguage();
    }

    // A new database (demo rows unless told otherwise) with the summary view.
    // existing: a database made before (another copy's), opened as it is.
    void init(bool demo = true, const QString& existing = QString())
    {
        // Settings saved by the test before would otherwise carry over into this one.
        QFile::remove(ProgramIniPath());
        program =
            std::make_unique<TestProgram>(TestProgram::Options {.demo = demo,
                                                                .dir = dir.path(),
                                                                .fileName = QStringLiteral("j%1.db").arg(++n),
                                                                .locate = false,
                                                                .database = existing,
                                                                .upgrade = true});
        QVERIFY(program->isValid());
        conn = &program->conn();
        // These globals outlive a test, so each starts from the same values.
        DatabaseUpgraded = false;
        DefaultCurrencyId = 2;
        dialogs = std::make_unique<kit::ScriptedDialogs>();
    }

    void cleanup()
    {
        // The window goes first, while the dialogs and the database it uses still exist. The
        // program goes last, and conn, which points into it, is cleared before that.
        delete form;
        dialogs.reset();
        JobForm = nullptr;
        conn = nullptr;
        program.reset();
    }

    static void idle()
    {
        // Pending events come first, then the idle updates at once, without waiting for the loop
        // to fall idle.
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
    }

    TJobForm* open(QSize size = QSize(1200, 760))
    {
        form = new TJobForm;
        JobForm = form.data();
        form->resize(size);
        form->show();
        form->activateWindow();
        // A window that stays inactive is only warned about; checks of the focus would then fail
        // later.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the window did not become active");
        idle();
        return form;
    }

    void show(kit::TabSheet* sheet)
    {
        // Works from the outside in: a sheet on an inner page control stays hidden until the sheet
        // around that control is the active one.
        if (kit::PageControl* pc = sheet->pageControl())
            if (kit::TabSheet* parent = pc->enclosingSheet())
                parent->pageControl()->setActivePage(parent);
        sheet->pageControl()->setActivePage(sheet);
        idle();
    }

    // Role 5 with the given rights per target; targets not named get none.
    void useRole(const QMap<int, QString>& rights) { program->useRole(rights); }

    QVariant scalar(const QString& sql, const QVariantMap& p = {}) { return conn->scalar(sql, p); }
    int count(const QString& sql, const QVariantMap& p = {}) { return scalar(sql, p).toInt(); }

    void select(int objectId)
    {
        TmsTreeNode* node = the<TmsDBTreeView>(form, "ComplectTree")->FindNode(objectId);
        QVERIFY(node);
        the<TmsDBTreeView>(form, "ComplectTree")->SetSelected(node);
        idle();
    }

    static int key(kit::DataSet* ds, const char* field)
    {
        // 0 stands for no current record, so callers can compare without asking first.
        return ds->isActive() && !ds->isEmpty() ? int(ds->fieldByName(QLatin1String(field))->asInteger()) : 0;
    }

    QStringList visibleButtons() const
    {
        QStringList out;
        // isHidden() tells what the window hid itself, whatever its parents do. The names are
        // sorted, so their order in the box does not matter.
        for (QToolButton* b : the<QScrollArea>(form, "ButtonBox")->widget()->findChildren<QToolButton*>())
            if (!b->isHidden())
                out << b->objectName();
        out.sort();
        return out;
    }

    QStringList boxTexts() const
    {
        QStringList out;
        // In the order the boxes came up; it has to be read before cleanup(), which drops the
        // dialogs.
        for (const kit::DialogCall& c : dialogs->messageBoxes())
            out << c.text;
        return out;
    }
};
