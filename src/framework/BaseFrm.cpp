/*
 * The common window of the table forms: a main grid with filter row and grouping, a record area
 * below it, a tree at the side, a button column and a status line. The constructor builds the
 * widgets; FormCreate then connects the main data set, splits its SQL into parts and opens it with
 * a condition line added. After that much of the visible state is corrected in idle time:
 * IdleUpdate compares fields such as GroupFields, Rights and ButtonsArranged with the screen and
 * adjusts buttons, panels and status. ShowTab switches the data set, rights, cover and buttons to
 * those of a page.
 */
#include "framework/BaseFrm.h"

#include "access/Rights.h"
#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/ChildPlacement.h"
#include "framework/TablePropFrm.h"
#include "framework/msDBTreeView.h"
#include "kit/ui/Application.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/GridPrinter.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>
#include <kit/ui/WaitCursor.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The dynamic property that holds a button's place in the column, written by SetTag and read by
// Tag.
const char* const kTagProperty = "Tag";

QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// A panel without margins laid out in one direction.
QBoxLayout* bareLayout(QWidget* w, bool vertical)
{
    QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(w))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(w));
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

} // namespace

TBaseForm::TBaseForm(QWidget* parent)
    : QWidget(parent)
{
    // Qt deletes the form when it closes, so it must be made with new, and pointers to it are
    // invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    CreateComponents();
    CreateActions();
    CreatePopupMenu();
    // Registered last, because IdleUpdate works on the widgets and actions made by the calls
    // above.
    kit::IdleUpdates::instance()->add(this, [this] { IdleUpdate(); });
}

TBaseForm::~TBaseForm()
{
    FormDestroy();
}

// --- the form definition ------------------------------------------------------------

void TBaseForm::CreateComponents()
{
    auto* root = bareLayout(this, true);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("FormBody"));
    auto* bodyLayout = bareLayout(body, false);
    root->addWidget(body, 1);

    // The order is fixed by what each step uses: the grid panel goes into RecordSplit from the
    // first step, the record panel places GridPanel, and the storage step gives gridPasport its
    // data source.
    CreateTreeAndPages(body, bodyLayout);
    CreateGridPanel();
    CreateRecordPanel();
    CreateButtonColumn(body, bodyLayout);
    CreateStatusAndStorage(root);
    ConnectGridEvents();
}

// The tree panel on the left, the pages beside it and the first page.
void TBaseForm::CreateTreeAndPages(QWidget* body, QBoxLayout* bodyLayout)
{
    TreeSplit = new QSplitter(Qt::Horizontal, body);
    TreeSplit->setObjectName(QStringLiteral("TreeSplit"));
    TreeSplit->setChildrenCollapsible(false);
    bodyLayout->addWidget(TreeSplit, 1);

    TreePanel = new QFrame(TreeSplit);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    auto* treeLayout = bareLayout(TreePanel, true);
    GroupBox2 = new QGroupBox(TreePanel);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* gb2Layout = new QHBoxLayout(GroupBox2);
    gb2Layout->setContentsMargins(2, 2, 2, 2);
    ComplectTree = new TmsDBTreeView(GroupBox2);
    ComplectTree->setObjectName(QStringLiteral("ComplectTree"));
    gb2Layout->addWidget(ComplectTree);
    treeLayout->addWidget(GroupBox2);
    // Starts hidden; ScrollUpdate shows it in idle time when TreeWanted says so.
    TreePanel->hide();
    TreePanel->resize(220, TreePanel->height());

    FormPanel = new kit::PageControl(TreeSplit);
    FormPanel->setObjectName(QStringLiteral("FormPanel"));
    // Adding a widget that is already in the splitter moves it to the end, so these two calls
    // settle the order: tree left, pages right.
    TreeSplit->addWidget(TreePanel);
    TreeSplit->addWidget(FormPanel);
    // With factors 0 and 1 the pages take the extra width when the window grows and the tree keeps
    // its own.
    TreeSplit->setStretchFactor(0, 0);
    TreeSplit->setStretchFactor(1, 1);
    TreeSplit->setSizes({220, 700});
    // Handle 1 lies between the first and second pane. Handle 0 is never shown by Qt, and handle 1
    // exists only once both panes are in.
    TreeSplitter = TreeSplit->handle(1);
    TreeSplitter->setObjectName(QStringLiteral("TreeSplitter"));

    TabSheet1 = FormPanel->addPage(QStringLiteral("TabSheet1"), QStringLiteral("TabSheet1"));
    auto* sheetLayout = bareLayout(TabSheet1, true);
    RecordSplit = new QSplitter(Qt::Vertical, TabSheet1);
    RecordSplit->setObjectName(QStringLiteral("RecordSplit"));
    RecordSplit->setChildrenCollapsible(false);
    sheetLayout->addWidget(RecordSplit);
}

// The first page's upper half: grouping box over the main grid.
void TBaseForm::CreateGridPanel()
{
    GridPanel = new QWidget(RecordSplit);
    GridPanel->setObjectName(QStringLiteral("GridPanel"));
    auto* gridLayout = bareLayout(GridPanel, true);
    GroupSplit = new QSplitter(Qt::Vertical, GridPanel);
    GroupSplit->setObjectName(QStringLiteral("GroupSplit"));
    GroupSplit->setChildrenCollapsible(false);
    gridLayout->addWidget(GroupSplit);

    GroupBox = new QGroupBox(GroupSplit);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    auto* gbLayout = new QHBoxLayout(GroupBox);
    gbLayout->setContentsMargins(4, 2, 2, 2);
    gbLayout->setSpacing(2);
    GroupTree = new QTreeWidget(GroupBox);
    GroupTree->setObjectName(QStringLiteral("GroupTree"));
    GroupTree->setHeaderHidden(true);
    GroupTree->setIndentation(19);
    GroupTree->setSelectionMode(QAbstractItemView::SingleSelection);
    GroupTree->setMouseTracking(true);
    // Lets eventFilter see the keys typed in the tree.
    GroupTree->installEventFilter(this);
    gbLayout->addWidget(GroupTree, 1);
    PanelGroupBox = new QWidget(GroupBox);
    PanelGroupBox->setObjectName(QStringLiteral("PanelGroupBox"));
    auto* pgbLayout = bareLayout(PanelGroupBox, true);
    btnCloseGroupBox = new QToolButton(PanelGroupBox);
    btnCloseGroupBox->setObjectName(QStringLiteral("btnCloseGroupBox"));
    btnCloseGroupBox->setText(QStringLiteral("x"));
    btnCloseGroupBox->setFixedSize(16, 16);
    btnCloseGroupBox->setAutoRaise(true);
    {
        QFont f = btnCloseGroupBox->font();
        f.setBold(true);
        btnCloseGroupBox->setFont(f);
    }
    pgbLayout->addWidget(btnCloseGroupBox);
    pgbLayout->addStretch(1);
    gbLayout->addWidget(PanelGroupBox);
    // Shown by ScrollUpdate as soon as GroupFields is not empty.
    GroupBox->hide();

    gridPasport = new TBaseGrid(GroupSplit);
    gridPasport->setObjectName(QStringLiteral("gridPasport"));
    gridPasport->setReadOnly(true);
    gridPasport->setMultiSelect(true);
    gridPasport->setRowSelect(true);
    gridPasport->setIndicatorVisible(true);
    gridPasport->setFilterRowVisible(true);
    gridPasport->setMultiSortMarking(true);
    gridPasport->setAutoSortMarking(false);
    GroupSplit->addWidget(GroupBox);
    GroupSplit->addWidget(gridPasport);
    GroupSplit->setStretchFactor(0, 0);
    GroupSplit->setStretchFactor(1, 1);
    GroupSplit->setSizes({140, 300});
    // The bar between the grouping box and the grid; it needs both panes added first.
    Splitter1 = GroupSplit->handle(1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
}

// The first page's lower half, and the cover that hides a tab without rights.
void TBaseForm::CreateRecordPanel()
{
    ScrollBox1 = new QScrollArea(RecordSplit);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    // Made without a parent, because setWidget takes ownership.
    auto* recordClient = new QWidget;
    recordClient->setObjectName(QStringLiteral("ScrollBox1Client"));
    ScrollBox1->setWidget(recordClient);
    RecordSplit->addWidget(GridPanel);
    RecordSplit->addWidget(ScrollBox1);
    RecordSplit->setStretchFactor(0, 1);
    RecordSplit->setStretchFactor(1, 1);
    RecordSplit->setSizes({320, 200});
    Splitter0 = RecordSplit->handle(1);
    Splitter0->setObjectName(QStringLiteral("Splitter0"));

    // Only its first home. AttachShirma moves the cover to the page being shown, and ScrollUpdate
    // shows it when Rights is empty.
    auto* cover = new QLabel(QStringLiteral("Access denied"), recordClient);
    cover->setObjectName(QStringLiteral("Shirma"));
    cover->setAlignment(Qt::AlignCenter);
    cover->setFrameShape(QFrame::Box);
    // A label paints no background by itself; without this the controls beneath would show
    // through.
    cover->setAutoFillBackground(true);
    {
        QPalette p = cover->palette();
        p.setColor(QPalette::Window, QColor(240, 251, 255));
        p.setColor(QPalette::WindowText, Qt::black);
        cover->setPalette(p);
        QFont f = cover->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        cover->setFont(f);
    }
    cover->hide();
    Shirma = cover;
}

void TBaseForm::CreateButtonColumn(QWidget* body, QBoxLayout* bodyLayout)
{
    ButtonBox = new QScrollArea(body);
    ButtonBox->setObjectName(QStringLiteral("ButtonBox"));
    ButtonBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ButtonBox->setFrameShape(QFrame::NoFrame);
    auto* buttonClient = new QWidget;
    buttonClient->setObjectName(QStringLiteral("ButtonBoxClient"));
    ButtonBox->setWidget(buttonClient);
    // The client keeps the size that ArrangeButtons gives it; a resizable one would be stretched
    // to the view.
    ButtonBox->setWidgetResizable(false);
    bodyLayout->addWidget(ButtonBox);

    // The numbers are tags, which set the order from top to bottom whatever the order of creation.
    // Gaps and hidden buttons take no room.
    btnFirst = AddButton(QStringLiteral("btnFirst"), 1);
    btnPrior = AddButton(QStringLiteral("btnPrior"), 2);
    btnNext = AddButton(QStringLiteral("btnNext"), 3);
    btnLast = AddButton(QStringLiteral("btnLast"), 4);
    btnInsert = AddButton(QStringLiteral("btnInsert"), 5);
    btnSame = AddButton(QStringLiteral("btnSame"), 6);
    btnDelete = AddButton(QStringLiteral("btnDelete"), 7);
    btnPrint = AddButton(QStringLiteral("btnPrint"), 8);
    btnClose = AddButton(QStringLiteral("btnClose"), 9);
    btnClose->setText(QStringLiteral("Close"));
    connect(btnClose, &QToolButton::clicked, this, [this] { btnCloseClick(); });
    // Tag -1 lies outside the range 0 to 20 that ArrangeButtons places, so this button gets no
    // slot unless its tag is changed.
    btnSwap = AddButton(QStringLiteral("btnSwap"), -1);
    btnSwap->hide();
}

void TBaseForm::CreateStatusAndStorage(QBoxLayout* root)
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    root->addWidget(StatusBar);

    srcMain = new kit::DataSource(this);
    srcMain->setObjectName(QStringLiteral("srcMain"));
    srcButtonBox = new kit::DataSource(this);
    srcButtonBox->setObjectName(QStringLiteral("srcButtonBox"));
    gridPasport->setDataSource(srcMain);

    PrintDBGridEh1 = new kit::GridPrinter;
    PrintDBGridEh1->setMarginsMm(QMarginsF(2, 2, 2, 2));

    m_settings = std::make_unique<QSettings>(ProgramIniPath(), QSettings::IniFormat);
    // The section is filled in by FormCreate, when the real class of the form can be asked.
    PropStorageEh1 = new kit::PropStorage(this, QString(), m_settings.get());
    PropStorageEh1->afterLoadProps = [this] { PropStorageEh1AfterLoadProps(); };
    // Brought inside a smaller area, the window keeps the place it was given.
    PropStorageEh1->windowPlace = [this] {
        const TChildPlace* place = TChildPlace::of(this);
        return place ? place->given() : QRect();
    };

    ListQuery = new kit::Query(this);
    ListQuery->setObjectName(QStringLiteral("ListQuery"));
    ListSource = new kit::DataSource(this);
    ListSource->setObjectName(QStringLiteral("ListSource"));
}

void TBaseForm::ConnectGridEvents()
{
    // Qt does not support exceptions passing through its signal delivery, so the handlers here run
    // inside runGuarded.
    connect(btnCloseGroupBox, &QToolButton::clicked, this,
            [this] { kit::runGuarded([this] { btnCloseGroupBoxClick(); }); });
    connect(GroupTree, &QTreeWidget::itemClicked, this,
            [this] { kit::runGuarded([this] { GroupTreeClick(); }); });
    connect(gridPasport, &kit::DataGrid::titleClicked, this,
            [this](int c) { kit::runGuarded([this, c] { gridPasportTitleBtnClick(c); }); });
    connect(gridPasport, &kit::DataGrid::sortMarkingChanged, this,
            [this] { kit::runGuarded([this] { gridPasportSortMarkingChanged(); }); });
    connect(gridPasport, &kit::DataGrid::columnEntered, this,
            [this] { kit::runGuarded([this] { gridPasportColEnter(); }); });
    connect(gridPasport, &kit::DataGrid::columnExited, this,
            [this] { kit::runGuarded([this] { gridPasportColExit(); }); });
    connect(gridPasport, &kit::DataGrid::filterValueListRequested, this,
            [this](int c) { kit::runGuarded([this, c] { gridPasportListRequested(c); }); });
    connect(gridPasport, &kit::DataGrid::dblClicked, this,
            [this] { kit::runGuarded([this] { gridPasportDblClick(); }); });
    // Callbacks instead of signals, because the grid needs something back: the key handler returns
    // a result, and the drawing handler changes the style option it is given.
    gridPasport->onKeyDown = [this](QKeyEvent* e) { return gridPasportKeyDown(e); };
    gridPasport->onDrawColumnCell = [this](const kit::DataGrid::CellInfo& c, QStyleOptionViewItem& o) {
        gridPasportDrawColumnCell(c, o);
    };
}

// Works both while the form is being built and later. Early buttons get their size from
// SizeButtons; later ones take it from a button already there.
QToolButton* TBaseForm::AddButton(const QString& name, int tag, QAction* action)
{
    auto* b = new QToolButton(ButtonBox->widget());
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    // A click leaves the focus in the grid or editor, so ActiveControl still names the control the
    // user was working in.
    b->setFocusPolicy(Qt::NoFocus);
    if (action)
        b->setDefaultAction(action);
    SetTag(b, tag);
    if (m_created) {
        const QWidget* first = nullptr;
        // The new button is a child of the same widget already, so it must be passed over in the
        // search.
        for (QObject* o : ButtonBox->widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != b) {
                first = w;
                break;
            }
        if (first)
            b->setFixedSize(first->size());
        // A child added to a parent that is already on screen stays hidden until it is shown.
        b->show();
    }
    // The next idle round gives the button its slot.
    ButtonsArranged = false;
    return b;
}

// A null control and one never tagged both give -1, which keeps them out of ArrangeButtons.
int TBaseForm::Tag(const QWidget* control)
{
    const QVariant v = control ? control->property(kTagProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void TBaseForm::SetTag(QWidget* control, int tag)
{
    if (control)
        control->setProperty(kTagProperty, tag);
}

// --- creation --------------------------------------------------------------------------

void TBaseForm::ShowPlainMessage(const QString& text)
{
    kit::DialogService::instance()->messageBox(text, QApplication::applicationName(), kit::MB_OK);
}

// Cuts the table name out of a select and prepares the text with a condition line. "select * from
// Persons where Active = '+';" gives the name "Persons " with its blank, the condition " Active =
// '+'", the base text without the semicolon, and a new text ending in "and", then "1=1;" on its
// own line. The first "from" in the text counts, in any letter case.
TBaseForm::ParsedSql TBaseForm::ParseMainSql(const QString& text)
{
    ParsedSql r;
    const int from = int(text.toLower().indexOf(QLatin1String("from")));
    // Steps over "from" and the one character after it. Without "from" the search begins at the
    // start of the text.
    int start = from < 0 ? 0 : from + 5;
    // A select in parentheses with an alias stands as the table name as a whole, up to and
    // including the character after the alias.
    if (const int derived = DerivedTableEnd(text, start); derived > start) {
        r.tableName = text.mid(start, derived - start + 1);
        ParseMainSqlTail(text, r);
        return r;
    }
    // Nested joins may open with parentheses before the first table, as in "from ((A inner join
    // B".
    while (start < text.size() && text.at(start) == QLatin1Char('('))
        ++start;
    const QString rest = text.mid(start);
    // The last character is left out of the search, so in "select * from Persons;" no delimiter is
    // found and the name becomes "Persons", without the semicolon.
    const QString searched = rest.left(qMax(0, int(rest.size()) - 1));
    // Blank, carriage return and (our texts) line feed all end the name.
    int end = -1;
    for (QChar c : {QChar(' '), QChar('\r'), QChar('\n')}) {
        const int i = int(searched.indexOf(c));
        if (i >= 0 && (end < 0 || i < end))
            end = i;
    }
    // One more than the index, so the name keeps the character that ended it.
    if (end >= 0)
        r.tableName = rest.left(end + 1);
    else if (text.contains(QLatin1Char(';')))
        r.tableName = searched;
    else {
        r.tableName = rest;
        // Neither delimiter nor semicolon: the rest of the text is taken, and FormCreate warns the
        // user.
        r.tableNameDefined = false;
    }

    ParseMainSqlTail(text, r);
    return r;
}

// Fills everything but the table name. The search for "where" ignores letter case and takes the
// first one in the text; the condition runs from there to the next semicolon or to the end.
void TBaseForm::ParseMainSqlTail(const QString& text, ParsedSql& r)
{
    const int semi = int(text.indexOf(QLatin1Char(';')));
    const int where = int(text.toUpper().indexOf(QLatin1String("WHERE")));
    if (where >= 0) {
        const int wsemi = int(text.indexOf(QLatin1Char(';'), where));
        const int b = where + 5;
        r.whereText = wsemi < 0 ? text.mid(b) : text.mid(b, wsemi - b);
    }
    r.baseSql = semi < 0 ? text : text.left(semi);
    // The added condition is always true, so it changes no rows; it gives later conditions a line
    // of their own. It goes at the very end, so the statement handed in must not finish with a
    // group by or order by clause.
    r.newText = r.baseSql + QLatin1Char('\r') +
        (where >= 0 ? QStringLiteral("and ") : QStringLiteral("where ")) + QLatin1Char('\r') +
        QStringLiteral("1=1;");
}

// In "(select 1) as T where" with start 0, the matching parenthesis is at 9 and ") as T" is 6
// long, so the result is 15, the blank after T.
int TBaseForm::DerivedTableEnd(const QString& text, int start)
{
    // "(select ...)", then "as" and a name: the index of the character after
    // the name (the delimiter the name keeps), or -1.
    if (start >= text.size() || text.at(start) != QLatin1Char('(') ||
        text.mid(start + 1, 6).compare(QLatin1String("select"), Qt::CaseInsensitive) != 0)
        return -1;
    // Counts nested parentheses up to the one that closes the first. If it never closes, the
    // remaining text is empty, the pattern fails and the result is -1.
    int depth = 0;
    int i = start;
    for (; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0)
            break;
    }
    static const QRegularExpression alias(QStringLiteral("^\\)\\s+as\\s+\\w+"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = alias.match(text.mid(i));
    if (!m.hasMatch())
        return -1;
    const int end = i + int(m.capturedLength());
    // An alias that ends the text has no character after it, so there is no index to return.
    return end < text.size() ? end : -1;
}

// For a statement replaced after FormCreate. Only the table name follows it; WhereText and BaseSQL
// keep their values.
void TBaseForm::MainStatementChanged()
{
    if (dsMain)
        TableName = ParseMainSql(dsMain->commandText()).tableName;
}

void TBaseForm::FormCreate()
{
    setWindowIcon(QApplication::windowIcon());
    // Not possible in the constructor: there metaObject() still answers for TBaseForm, so all
    // forms would share one section.
    PropStorageEh1->setSection(QString::fromLatin1(metaObject()->className()));

    // There are three cases. A dsMain set beforehand is attached to the source; a data set already
    // on the source is adopted unless it is a kit::Query; otherwise the form says so and stays
    // without data.
    if (dsMain) {
        srcMain->setDataSet(dsMain);
        for (kit::GridColumn* c : gridPasport->columns())
            c->setTitleButton(true);
    } else if (srcMain->dataSet() && !qobject_cast<kit::Query*>(srcMain->dataSet())) {
        dsMain = srcMain->dataSet();
    } else {
        ShowPlainMessage(QStringLiteral("no dsMain"));
        // The form still opens, so its captions, button sizes and m_created are completed as on
        // the normal way out.
        TranslateTexts();
        SizeButtons();
        m_created = true;
        return;
    }

    Connection = dsMain->connection();
    RefreshLookups();

    // Before SizeButtons, which measures captions with the form's font.
    setFont(kit::Application::programFont());
    gridPasport->setFont(font());

    GroupSources.clear();
    GroupFields.clear();
    ListQuery->setConnection(Connection);
    ListSource->setDataSet(ListQuery);

    FormPanel->setActivePageIndex(0);

    const ParsedSql parsed = ParseMainSql(dsMain->commandText());
    if (!parsed.tableNameDefined)
        ShowPlainMessage(QStringLiteral("Table name not defined."));
    TableName = parsed.tableName;
    WhereText = parsed.whereText;
    BaseSQL = parsed.baseSql;
    // Changed before the first open, so the condition line is in the statement from the start.
    dsMain->setCommandText(parsed.newText);
    dsMain->open();

    TranslateTexts();
    SizeButtons();
    // The text of a label is a Qt property, so it can be set here without a cast.
    Shirma->setProperty("text", tr_("TNS_NO_ACCESS"));
    m_created = true;
}

// SizeButtons has to follow, since the button width depends on these captions.
void TBaseForm::TranslateTexts()
{
    // Without a hint the tooltip repeats the caption.
    auto set = [](QAction* a, const char* caption, const char* hint) {
        a->setText(tr_(caption));
        a->setToolTip(tr_(hint ? hint : caption));
    };
    set(Swap, "TNS_BUTTON_TABLE_FORM", "TNS_TOGGLE");
    set(First, "TNS_BUTTON_FIRST", "TNS_BUTTON_FIRST_HINT");
    set(Prior, "TNS_BUTTON_PRIOR", "TNS_BUTTON_PRIOR_HINT");
    set(Next, "TNS_BUTTON_NEXT", "TNS_BUTTON_NEXT_HINT");
    set(Last, "TNS_BUTTON_LAST", "TNS_BUTTON_LAST_HINT");
    set(Insert2, "TNS_BUTTON_INSERT", "TNS_BUTTON_INSERT_HINT");
    set(Insert, "TNS_BUTTON_INSERT", "TNS_BUTTON_INSERT_HINT");
    set(Same, "TNS_BUTTON_SAME", "TNS_BUTTON_SAME_HINT");
    set(Delete, "TNS_BUTTON_DELETE", "TNS_BUTTON_DELETE_HINT");
    set(Print, "TNS_BUTTON_PRINT", "TNS_BUTTON_PRINT_HINT");
    btnClose->setText(tr_("TNS_BUTTON_CLOSE"));
    btnClose->setToolTip(tr_("TNS_BUTTON_CLOSE_HINT"));
    GroupBox->setTitle(tr_("TNS_GROUPBOX"));
    set(SortAsc, "TNS_SORTASC", nullptr);
    set(SortDesc, "TNS_SORTDESC", nullptr);
    set(SortNone, "TNS_SORTNONE", nullptr);
    set(GroupCol, "TNS_GROUPBY", nullptr);
    set(UngroupCol, "TNS_UNGROUPBY", nullptr);
    set(CustFilter, "TNS_CUSTFILTER", nullptr);
    HideColumn1->setText(tr_("TNS_HIDECOLUMN"));
    ColumnsMenu->setTitle(tr_("TNS_COLUMNS"));
    ShowFilterRow->setText(tr_("TNS_FILTERROW"));
    ClearFilter->setText(tr_("TNS_CLEARFILTER"));
    Cut1->setText(tr_("TNS_CUT"));
    Copy1->setText(tr_("TNS_COPY"));
    Paste1->setText(tr_("TNS_PASTE"));
    set(SelectAll, "TNS_SELECTALL", "TNS_SELECTALL_HINT");
    set(Find, "TNS_FIND", "TNS_FIND_HINT");
    set(Save, "TNS_SAVEAS", "TNS_SAVEAS_HINT");
    set(OpenPropForm, "TNS_TABLE_PROPERTIES", "TNS_TABLE_PROPERTIES_HINT");
}

// Every button as wide as the widest caption needs, as high as the font asks.
void TBaseForm::SizeButtons()
{
    QWidget* client = ButtonBox->widget();
    const QFontMetrics fm(font());
    // Eight wide letters are the least width, so short captions do not make a narrow column.
    int w = fm.horizontalAdvance(QStringLiteral("MMMMMMMM"));
    QList<QToolButton*> buttons;
    for (QObject* o : client->children())
        if (auto* b = qobject_cast<QToolButton*>(o)) {
            buttons << b;
            w = qMax(w, fm.horizontalAdvance(b->text()) + 16);
        }
    const int h = fm.height() + 12;
    for (QToolButton* b : buttons) {
        b->setFixedSize(w, h);
        // Only the left edge is set; the height in the column comes from ArrangeButtons, requested
        // below.
        b->move(2, b->y());
    }
    m_buttonWidth = w;
    ButtonsArranged = false;
}

// --- rights --------------------------------------------------------------------------------

bool TBaseForm::HasRight(const QString& letter) const
{
    return RightsGrant(Rights, letter);
}

// The message appears only to a user who may at least read. Without the letter R the refusal is
// silent.
void TBaseForm::CheckAccess(QObject*, const QString& letter, bool& allow)
{
    allow = HasRight(letter);
    if (!allow && HasRight(QStringLiteral("R")))
        ShowError(tr_("TNS_NO_ACCESS"));
}

TOnCheckAccess TBaseForm::CheckAccessHandler()
{
    // A data set may still ask while the window is taken down (an editor
    // losing the focus): the token tells it the form is gone.
    std::weak_ptr<bool> alive = m_alive;
    TBaseForm* self = this;
    // Data sets hold this handler and may outlive the form, so `self` is used only after the token
    // has been checked.
    return [alive, self](QObject* sender, const QString& letter, bool& allow) {
        // Nothing is written once the window is gone.
        if (alive.expired())
            allow = false;
        else
            self->CheckAccess(sender, letter, allow);
    };
}

// Compares the exact class, where qobject_cast would also accept derived ones. A data set of a
// derived class keeps the handler it has.
void TBaseForm::BindCheckAccess()
{
    for (auto* ds : findChildren<kit::DataSet*>()) {
        if (ds->metaObject() == &TZundADODataSet::staticMetaObject)
            static_cast<TZundADODataSet*>(ds)->OnCheckAccess = CheckAccessHandler();
        else if (ds->metaObject() == &TZundADOQuery::staticMetaObject)
            static_cast<TZundADOQuery*>(ds)->OnCheckAccess = CheckAccessHandler();
    }
}

void TBaseForm::ShowTab(kit::TabSheet* sheet, kit::DataSet* list, const QString& rights,
                        const QList<QToolButton*>& shownButtons, kit::DataSource* insertSource,
                        kit::DataSource* deleteSource)
{
    srcMain->setDataSet(list);
    // When this is empty, the next idle round puts the cover back that AttachShirma hides in the
    // next line.
    Rights = rights;
    AttachShirma(sheet);
    // Close and Swap are not in the list and keep their state. A button of the list that is not in
    // `shownButtons` is hidden.
    for (QToolButton* b : {btnFirst, btnPrior, btnNext, btnLast, btnInsert, btnSame, btnDelete, btnPrint})
        if (b)
            b->setVisible(shownButtons.contains(b));
    // UpdateNavigation reads these two; a null source leaves Insert or Delete disabled.
    InsertSource = insertSource;
    DeleteSource = deleteSource;
    ButtonsArranged = false;
}

// Moves the one cover to another page, hidden. A null page leaves it where it is.
void TBaseForm::AttachShirma(QWidget* sheet)
{
    if (!sheet)
        return;
    // The filter moves with the cover, so that only the page now holding it reports its resizing.
    if (QWidget* old = Shirma->parentWidget())
        old->removeEventFilter(this);
    Shirma->hide();
    Shirma->setParent(sheet);
    Shirma->setGeometry(sheet->rect());
    sheet->installEventFilter(this);
}

bool TBaseForm::eventFilter(QObject* watched, QEvent* event)
{
    // No layout holds the cover, so it follows the page's size by hand. GroupTree gets this filter
    // before the cover is made, hence the first test.
    if (Shirma && watched == Shirma->parentWidget() && event->type() == QEvent::Resize)
        Shirma->setGeometry(Shirma->parentWidget()->rect());
    if (watched == GroupTree && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Arrow and function keys carry no printable text and are passed over. The event is not
        // consumed, so the tree handles the key as well, after GroupTreeKeyPress.
        if (!ke->text().isEmpty() && ke->text().at(0).isPrint()) {
            kit::runGuarded([this] { GroupTreeKeyPress(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- button column ---------------------------------------------------------------------------

void TBaseForm::HideButtonsButClose()
{
    for (QObject* o : ButtonBox->widget()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName() != QLatin1String("btnClose"))
            w->hide();
}

// Stacks the shown buttons by tag without gaps. With a height of 30 the slots lie at 0, 31 and 62;
// if btnPrior is hidden, btnNext moves up to 31. The stacking is done only when ButtonsArranged is
// false, while the column width is checked on each call.
void TBaseForm::ArrangeButtons()
{
    QWidget* client = ButtonBox->widget();
    QList<QWidget*> controls;
    for (QObject* o : client->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            controls << w;
    const int h = controls.isEmpty() ? 0 : controls.first()->height();
    if (!ButtonsArranged) {
        // A button given a second action would show a menu arrow; the
        // default action alone is its command.
        for (QWidget* w : controls)
            if (auto* b = qobject_cast<QToolButton*>(w))
                for (QAction* a : b->actions())
                    if (a != b->defaultAction())
                        b->removeAction(a);
        int slot = 0;
        for (int tag = 0; tag <= 20; ++tag)
            for (QWidget* w : controls)
                if (Tag(w) == tag && !w->isHidden()) {
                    w->move(2, slot * (h + 1));
                    ++slot;
                }
        // Never less than 1 high, even with no button shown.
        client->resize(m_buttonWidth + 3, qMax(slot * (h + 1), 1));
        ButtonsArranged = true;
    }
    // The client width stays the button width, with room for a scroll bar when needed.
    const int want = m_buttonWidth + 4 +
        (ButtonBox->verticalScrollBar()->isVisible() ? ButtonBox->verticalScrollBar()->width() : 0);
    // This runs on each idle round, so the width is set only when it differs, which spares the
    // layout needless work.
    if (ButtonBox->width() != want)
        ButtonBox->setFixedWidth(want);
}

// --- idle ---------------------------------------------------------------------------------------

void TBaseForm::IdleUpdate()
{
    // Each form has its own idle callback; a hidden one does no work.
    if (!isVisible())
        return;
    ScrollUpdate();
    UpdateNavigation();
    UpdateListCommands();
    ActionStatusBarUpdate();
}

void TBaseForm::UpdateNavigation()
{
    // `open` is tested first in each expression, so a missing data set is never asked for its
    // position.
    kit::DataSet* nav = srcMain->dataSet();
    const bool open = nav && nav->isActive();
    First->setEnabled(open && !nav->bof());
    Prior->setEnabled(open && !nav->bof());
    Next->setEnabled(open && !nav->eof());
    Last->setEnabled(open && !nav->eof());
    kit::DataSet* ins = InsertSource ? InsertSource->dataSet() : nullptr;
    Insert->setEnabled(ins && ins->isActive() && ins->canModify());
    kit::DataSet* del = DeleteSource ? DeleteSource->dataSet() : nullptr;
    // Deleting needs a current row, so an empty data set disables it; inserting does not.
    Delete->setEnabled(del && del->isActive() && !del->isEmpty() && del->canModify());
}

void TBaseForm::ScrollUpdate()
{
    Scroll->setEnabled(true);
    ArrangeButtons();
    TreePanel->setVisible(TreeWanted());

    // The isHidden() test makes this run only on the change from no grouping to grouping, not on
    // each idle round.
    if (!GroupFields.isEmpty() && GroupBox->isHidden()) {
        GroupBox->show();
        if (IsActiveForm())
            BuildGroupTree();
    }
    // The reverse change. The filter on the data set goes too, since the tree that picks a group
    // is no longer shown.
    if (GroupFields.isEmpty() && !GroupBox->isHidden()) {
        GroupTree->clear();
        GroupBox->hide();
        if (dsMain) {
            dsMain->setFiltered(false);
            dsMain->setFilter(QString());
        }
    }
    // Empty rights mean no access at all. The cover is raised above the page's other children, and
    // once it is shown the block is not entered again until AttachShirma hides it.
    if (Rights.isEmpty() && Shirma->parentWidget() && Shirma->isHidden()) {
        Shirma->setGeometry(Shirma->parentWidget()->rect());
        Shirma->show();
        Shirma->raise();
        HideButtonsButClose();
        ButtonsArranged = false;
        // At once: nothing may wake the event loop for another idle round.
        ArrangeButtons();
    }
}

void TBaseForm::ActionStatusBarUpdate()
{
    kit::DataSet* ds = srcMain->dataSet();
    QString text;
    if (ds && ds->isActive()) {
        try {
            // The rows in so far while a list still comes in: the status
            // line must not wait for them.
            text = tr_("TNS_ROWCOUNT") + QStringLiteral(" = ") + QString::number(ds->recordCountSoFar()) +
                QStringLiteral("  ") + tr_("TNS_CURRENT") + QStringLiteral(" = ") +
                QString::number(ds->recNo());
        } catch (...) {
            // The old text stays; the status line is not worth a box.
            kit::logException(QStringLiteral("status line"));
            return;
        }
    } else {
        text = tr_("TNS_NODATA");
    }
    // The status bar text is compared too, because Qt shows the status tips of menus and actions
    // there and clears them afterwards; the row count then has to be put back.
    if (text != m_lastStatus || StatusBar->currentMessage() != text) {
        m_lastStatus = text;
        StatusBar->showMessage(text);
    }
}

bool TBaseForm::IsActiveForm() const
{
    // Inside an MDI area, isActiveWindow() speaks for the whole main window and would be true for
    // all its children. The nearest sub-window therefore decides, and only a form standing alone
    // asks Qt directly.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(w))
            return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return isActiveWindow();
}

// --- complect --------------------------------------------------------------------------------------

void TBaseForm::SetComplectVisible(bool Value)
{
    // Changes no widget; the visibility of TreePanel is set by ScrollUpdate in idle time.
    FComplectVisible = Value;
    m_showTreeOnFirstShow = Value;
}

bool TBaseForm::CanSwap() const
{
    // Also false while the window itself is not on screen, since isVisible() depends on the
    // parents.
    return btnSwap && btnSwap->isVisible();
}

kit::DataSource* TBaseForm::InsertTarget() const
{
    return InsertSource.data();
}

kit::DataSource* TBaseForm::DeleteTarget() const
{
    return DeleteSource.data();
}

TTablePropForm* TBaseForm::TablePropDialog() const
{
    return PropForm.data();
}

void TBaseForm::TablePropDialogClosed(TTablePropForm* dialog)
{
    // An older dialog that reports late does not clear the pointer to a newer one.
    if (PropForm == dialog)
        PropForm = nullptr;
}

// --- focus -------------------------------------------------------------------------------------------

QWidget* TBaseForm::ActiveControl() const
{
    // focusWidget() remembers the last child that was given the focus, so a control is named even
    // while another window is active.
    QWidget* f = focusWidget();
    if (!f || (f != this && !isAncestorOf(f)))
        return nullptr;
    return f;
}

kit::DataGrid* TBaseForm::ActiveGrid() const
{
    // Only a grid holding the focus itself counts; when a child widget of a grid has it, the
    // result is null.
    return qobject_cast<kit::DataGrid*>(ActiveControl());
}

kit::GridColumn* TBaseForm::CurrentColumn() const
{
    // The column of the main grid, whichever control has the focus.
    return gridPasport->currentColumn();
}
