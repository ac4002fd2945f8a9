#pragma once
// One record tab of the job window: a read-only grid over a view and, below
// a splitter, a record panel of editors over one row of a table that
// follows the view's current row through its key. The tab builds and owns
// its widgets, its data sets and their sources; the frame gives it a tab
// sheet and answers what only the window knows (TJobContext).
//
// The rules every record tab shares:
//  - insert: the record leaves its view while the new row is made, gets the
//    table's defaults, is stored at once and the view stands on it;
//  - post: the view is read again on the same row number, or, after a new
//    row, the record follows the view again and the view stands on the row;
//  - delete: the view is read again on the same row number (or its last);
//  - the view keeps its row across closing and opening;
//  - leaving the record panel posts the record;
//  - showing the tab opens its lists, hiding it posts and closes them; a
//    list that cannot be opened is named in one message.
// A table's own rules are the virtual hooks below.

#include "jobs/RecordActions.h"
#include "jobs/RecordPanel.h"

#include <kit/grid/DataGrid.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TZundADODataSet;
class TZundDBGrid;

namespace kit {
class Connection;
class DataSet;
class DataSource;
class DbComboBox;
class DbEdit;
class DbLookupCombo;
class TabSheet;
} // namespace kit

// What a tab asks of the job window.
class TJobContext {
public:
    virtual ~TJobContext() = default;
    virtual kit::Connection* JobConnection() const = 0;
    // The object tree's current row: the master of the tabs linked to it.
    virtual kit::DataSource* ObjectSource() const = 0;
    // The ID of the object selected in the tree, or 0.
    virtual int CurrentObjectId() const = 0;
    // Whether the rights of the tab shown grant the letter.
    virtual bool GrantsRight(const QString& letter) const = 0;
    // Asks the rights of the tab shown; allow is cleared when refused.
    virtual void CheckRight(QObject* sender, const QString& letter, bool& allow) = 0;
    // The currency list (records take its default currency) and its source.
    virtual kit::DataSet* Currencies() const = 0;
    virtual kit::DataSource* CurrencySource() const = 0;
    // The people list of the personnel tab (its row is the person new pays
    // and work-done rows take).
    virtual kit::DataSource* PeopleSource() const = 0;
    // The window's list of works (the work-done rows' lookup).
    virtual kit::DataSource* WorkListSource() const = 0;
    // The reference window on a page at a key; false when it cannot be shown.
    virtual bool OpenReference(int page, const QVariant& key) = 0;
    // The Insert or Delete key in the tab's grid: runs the window's insert or
    // delete of the tab's record when the tab shows; false when not taken.
    virtual bool RecordKey(const class TRecordTab* tab, bool insert) = 0;
    // The window is being closed: what leaving an editor does is not done.
    virtual bool Closing() const = 0;
    // The material list (its text "Mat") and the supply states' list.
    virtual kit::DataSource* MaterialSource() const = 0;
    virtual kit::DataSource* SupplyStateSource() const = 0;
};

// Summa of the record := units times price, in exact cents, posted.
void CountSumOf(kit::DataSet* ds, const char* units, const char* price);
// Before the record of ds (key keyField) is deleted: when it has dependent
// rows (dependents names them), asks whether to go on, then deletes the row
// (deleteRow with :id) and the rows of dependentTable whose dependentColumn
// is its key, together or not at all; nothing when another user changed
// the row since it was read (the data set's refusal). Nothing without the
// delete right (allowed false): the data set refuses right after.
void DeleteWithDependents(bool allowed, kit::DataSet* ds, const QString& keyField,
                          QString (*dependents)(int, bool), const QString& dependentTable,
                          const QString& dependentColumn, const QString& deleteRow);
// A show-all switch: the view's text, its master link (the object tree's
// source) and the grid's object column.
void ApplyShowAll(bool all, kit::DataSet* view, TZundDBGrid* grid, kit::DataSource* objectSource,
                  const QString& allSql, const QString& ownSql, const QString& indexField);
// A read-only grid over source filling panel (its layout), rows selected
// whole, several at a time; the filter row shown or not.
TZundDBGrid* NewViewGrid(QWidget* panel, const QString& name, kit::DataSource* source, bool filterRow);
// The grid's columns in order, each "field:width", separated by spaces.
void AddGridColumns(kit::DataGrid* grid, const char* spec);
// How the record grids paint a row: not active grey and slanted, active but
// not committed red; the current row green while the grid has the focus.
void PaintRecordCell(const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option);
// Gives the grid's grey and red rows a hint that says what their colour means.
void ExplainRecordRows(kit::DataGrid* grid);
// "KEY" or "KEY1<sep>KEY2": the texts of the keys joined by the separator.
QString FieldLabelText(const QString& spec);
// The display labels of ds's fields: field and "KEY" or "KEY1<sep>KEY2".
void ApplyFieldLabels(kit::DataSet* ds, const QList<std::pair<QString, QString>>& labels);
// Labels as "field=KEY" (or "KEY1<sep>KEY2"), separated by ";".
QList<std::pair<QString, QString>> FieldLabels(const char* spec);

// "head", then "1=1" on a line of its own (the filter row replaces that
// line) and tail.
QString FilterLineSql(const QString& head, const QString& tail = QStringLiteral(";"));
// A data set of a tab on the window's connection, and a source over it.
TZundADODataSet* NewTabDataSet(QObject* owner, kit::Connection* c, const QString& name, const QString& sql);
kit::DataSource* NewTabSource(kit::DataSet* ds, const QString& name, QObject* owner);

// The page of a record tab: the box filling the sheet, the grid panel above
// a splitter and the record panel's scroll area below it.
struct RecordPage {
    QWidget* box = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* gridPanel = nullptr;
    QScrollArea* form = nullptr;
};
RecordPage BuildRecordPage(QWidget* sheet, const QString& box, const QString& gridPanel, const QString& form);
// A layout of one column without margins or spacing, on w.
QVBoxLayout* BareColumn(QWidget* w);
// The long editors of a record panel keep equal margins on both sides as
// the panel's width changes.
void FollowPanelWidth(QScrollArea* panel, const QList<QWidget*>& editors);

class TRecordTab : public QObject {
    Q_OBJECT
public:
    // The object names of the tab's parts; the stored layouts and the
    // accessible names know the widgets by them.
    struct Names {
        QString box;        // fills the tab sheet
        QString gridPanel;  // above the splitter
        QString form;       // the record panel's scroll area
        QString grid;       // the grid over the view
        QString pathStrip;  // empty: no path strip
        QString pathEdit;   // the object's path in the strip
        QString showAllBox; // the strip's show-all box
        QString view;
        QString viewSource;
        QString record;
        QString recordSource;
        // Without a path strip: the record panel is the box's name with
        // "Form", and each source the data set's name with "src" for "ds".
        static Names Of(const QString& box, const QString& gridPanel, const QString& grid,
                        const QString& view, const QString& record);
    };
    struct Table {
        QString viewSql;   // the grid's view
        QString recordSql; // "select * from T where K = :K;"
        QString table;     // the table a new row goes to
        QString keyField;  // the key in the table and the view
    };

    // The names of a tab whose data sets are ds<stem>View, src<stem>View,
    // ds<stem> and src<stem>, and whose path strip is Panel<stem>Top with
    // editWorkName<stem> and cbShowAll<stem>.
    static Names StemNames(const QString& stem, const QString& box, const QString& gridPanel,
                           const QString& form, const QString& grid);
    // The table of a tab over the rows of table (key keyField) that belong
    // to objects: its view reads every row of view (the link to the object
    // tree cuts them down), its record one row by the key.
    static Table ObjectRowsTable(const QString& view, const QString& table, const QString& keyField);

    TRecordTab(TJobContext& frame, kit::TabSheet* sheet, const Names& names, const Table& table,
               QObject* parent);
    ~TRecordTab() override;

    kit::TabSheet* sheet() const { return m_sheet; }
    kit::DataSet* view() const;
    kit::DataSet* record() const;
    kit::DataSource* recordSource() const { return m_recordSource; }
    kit::DataSource* viewSource() const { return m_viewSource; }
    QString caption() const;

    // The tab was shown or hidden (its lists open or close).
    void Activate(bool shown);
    // Posts the record when it is editing.
    void PostPending();
    // The tab's duplicate action, or null.
    QAction* duplicateAction() const;
    // The tab's parts the frame wires (painting, the record panel's width).
    QWidget* box() const { return m_box; }
    // A new row belongs to the selected object: no insert without one.
    // (By default: a tab that names the view's object field.)
    virtual bool rowsBelongToObject() const { return !m_rowObjectField.isEmpty(); }
    // The layout kept between runs, below the tab sheet's path.
    virtual QStringList storedProperties() const;
    // The texts, from the language file.
    virtual void Translate();
    // The actions' states, at every idle point.
    virtual void IdleUpdate();
    // The long editors keep equal margins as the window resizes (those
    // given to the panel's FollowPanelWidth, unless a tab fits its own).
    virtual void FitEditors();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The rows selected in the grid make one insert-select with "%d" for
    // the target object (empty: nothing to copy).
    void copyStatementChanged(const QString& sql);

protected:
    // --- the table's own rules -------------------------------------------------------------
    // The defaults of a new row (the fields are set, not posted).
    virtual void NewRowDefaults() { }
    // (By default: a new row takes its object, see setRowObjectField.)
    virtual void BeforePost();
    // Before the record is deleted (e.g. with its dependent rows).
    virtual void BeforeDelete() { }
    // The data sets opened on showing, in order (the view and the record).
    virtual QList<kit::DataSet*> lists() const;
    // The focus left the grid.
    virtual void GridLeft() { }
    // The user left the record for another control of the window (the grid,
    // another tab), not for an editor's own list, calendar or button: a
    // rule that takes away or refuses a record left unfinished runs here,
    // never when an editor alone is left.
    virtual void RecordLeft() { }

    TJobContext& frame() const { return m_frame; }
    QScrollArea* recordArea() const { return m_form; }
    TZundDBGrid* grid() const { return m_grid; }
    QCheckBox* showAllBox() const { return m_showAll; }
    QLineEdit* pathEdit() const { return m_path; }
    // The editor that takes the focus after an insert.
    void setFirstEditor(QWidget* w) { m_firstEditor = w; }
    // The view's column labels: field, "KEY" or "KEY1<sep>KEY2".
    void setFieldLabels(const QList<std::pair<QString, QString>>& labels);
    void setFieldLabels(const char* spec);
    // Shows every object's rows or the current object's.
    void ShowAll(const QString& allSql, const QString& ownSql, const QString& indexField);
    // The path strip's box switches the view between the current object's
    // rows (ownSql, linked to the tree through indexField) and every
    // object's (allSql); the view starts on the object's own.
    void LinkShowAll(const QString& allSql, const QString& ownSql, const QString& indexField);
    // The record panel as tall as its editors need, when the grid keeps a
    // few rows to see (queued: the panel's own layout runs first).
    void FitRecordPanel();
    // Moves the view to the row with key; when a filter of the view hides
    // it, the filter is cleared and the row found again.
    bool LocateInView(const QVariant& key);
    QVariant viewKey() const;
    QVariant recordKey() const;
    // The building of the record panel, and the row actions.
    TRecordPanel& panel() const { return *m_panel; }
    TRecordActions& actions() const { return *m_actions; }

    // The grid's columns, as AddGridColumns takes them.
    void AddColumns(const char* spec);

    // --- rules several tables share -----------------------------------------------------------
    template<std::size_t N>
    void setFieldLabels(const std::pair<const char*, const char*> (&labels)[N])
    {
        QList<std::pair<QString, QString>> list;
        for (const auto& [field, spec] : labels)
            list.append({QLatin1String(field), QLatin1String(spec)});
        setFieldLabels(list);
    }
    // The grid's columns: field and width.
    template<std::size_t N>
    void AddColumnWidths(const std::pair<const char*, int> (&columns)[N])
    {
        const kit::DataGrid::ColumnBatch batch(m_grid);
        for (const auto& [field, width] : columns)
            AddColumn(field, width);
    }
    void AddColumn(const char* field, int width);

    // --- what several tables' rules share ------------------------------------------------------
    // A grid column over the view's field, its width and its title: "KEY"
    // or "KEY1<sep>KEY2" (see setFieldLabels).
    struct Column {
        const char* field;
        int width;
        const char* label;
    };
    // The grid's columns, each with a sorting title button when asked, and
    // their titles added to the view's labels; the object column starts
    // hidden.
    void AddColumns(std::initializer_list<Column> columns, bool titleButtons = false);
    // The object (IObject) of a new row: the object of the view's row
    // (viewField; with every object shown, the one the user is looking at),
    // else the selected one; without either the post is given up. An edited
    // row keeps its object, whatever the view shows.
    void SetRecordObject(const QString& viewField);
    // Every new row takes its object so (SetRecordObject on each post), and
    // none is made without a selected object.
    void setRowObjectField(const QString& viewField) { m_rowObjectField = viewField; }

private:
    // They work on the tab's data sets, grid and frame.
    friend class TRecordActions;
    friend class TRecordPanel;

    void BuildWidgets(const Names& names);
    void BindRules();
    bool isAttached() const;
    void Attach();
    void Detach();
    void OnBeforeInsert();
    void OnAfterInsert();
    void OnAfterPost();
    void ApplyLabels();
    void FocusChanged(QWidget* old, QWidget* now);
    // Another row shown: the record panel shows its first editor, which
    // takes the cursor when the panel had it.
    void RowShown();
    void ShowFirstEditor(bool focus);

    TJobContext& m_frame;
    kit::TabSheet* m_sheet;
    Table m_table;
    TZundADODataSet* m_view = nullptr;
    TZundADODataSet* m_record = nullptr;
    kit::DataSource* m_viewSource = nullptr;
    kit::DataSource* m_recordSource = nullptr;
    QWidget* m_box = nullptr;
    QWidget* m_gridPanel = nullptr;
    QScrollArea* m_form = nullptr;
    QSplitter* m_splitter = nullptr;
    bool m_fitQueued = false;
    bool m_splitChosen = false; // by the user, this run
    QVariant m_shownKey;        // the view's row the panel shows
    QLineEdit* m_path = nullptr;
    QCheckBox* m_showAll = nullptr;
    TZundDBGrid* m_grid = nullptr;
    QPointer<QWidget> m_firstEditor;
    QString m_rowObjectField;
    QList<std::pair<QString, QString>> m_labels;
    QVariant m_newKey;
    QVariant m_savedKey; // the view's row when it closed
    TRecordActions* m_actions = nullptr;
    TRecordPanel* m_panel = nullptr;
};
