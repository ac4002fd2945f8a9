// The components of the table properties dialog and their bindings.
#include "framework/TablePropFrm.h"

#include "framework/BaseFrm.h"
#include "shared/Translation.h"

#include <kit/grid/DataGrid.h>
#include <kit/ui/Application.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text is looked up when the call is made. Keys must be Latin-1 literals.
QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Gives the widget a box layout with equal margins on its four sides and a gap of 4 between items.
// Constructing the layout on w also installs it there, so call this once per widget: Qt refuses a
// second layout on the same widget.
QBoxLayout* bare(QWidget* w, bool vertical, int margin = 0)
{
    QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(w))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(w));
    l->setContentsMargins(margin, margin, margin, margin);
    l->setSpacing(4);
    return l;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setMinimumSize(28, 24);
    return b;
}

// A column of four arrow buttons centred in its panel.
QWidget* toolPanel(QWidget* parent, const char* name, QToolButton** right, QToolButton** left,
                   QToolButton** allRight, QToolButton** allLeft, const char* names[4])
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    auto* l = bare(p, true, 4);
    l->addStretch(1);
    *right = toolButton(p, names[0], QStringLiteral(">"));
    *left = toolButton(p, names[1], QStringLiteral("<"));
    *allRight = toolButton(p, names[2], QStringLiteral(">>"));
    *allLeft = toolButton(p, names[3], QStringLiteral("<<"));
    // The out pointers have to be filled before this loop reads them. The list gives the order on
    // screen from top to bottom, the same order as in names.
    for (QToolButton* b : {*right, *left, *allRight, *allLeft})
        l->addWidget(b);
    l->addStretch(1);
    return p;
}

// The up and down buttons under a list, on the left of their row.
QWidget* upDownRow(QWidget* parent, const char* upName, const char* downName, QToolButton** up,
                   QToolButton** down)
{
    auto* row = new QWidget(parent);
    auto* l = bare(row, false);
    *up = toolButton(row, upName, QStringLiteral("\u25B2"));
    *down = toolButton(row, downName, QStringLiteral("\u25BC"));
    l->addWidget(*up);
    l->addWidget(*down);
    // Takes the spare width to the right of the two buttons, which would otherwise spread over the
    // row.
    l->addStretch(1);
    return row;
}

// The caption over a list.
QLabel* listCaption(QWidget* panel, const char* name, const char* textKey)
{
    auto* label = new QLabel(tr_(textKey), panel);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Builds the window from the outside in: the outer splitter, its column list on the left, the
// grouping and sorting sections stacked on the right, then the button row. The Create methods fill
// member pointers that later steps use, so the order matters: addWidget needs the panels, and
// BindButtons needs the buttons.
TTablePropForm::TTablePropForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TablePropForm"));
    resize(819, 492);
    setWindowTitle(tr_("TNS_TABLE_PROPERTIES"));

    auto* root = bare(this, true, 4);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("TablePropSplit"));
    split->setChildrenCollapsible(false);
    root->addWidget(split, 1);

    CreateColumnSection(split);
    m_groupAndSortPanel = new QWidget(split);
    m_groupAndSortPanel->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = bare(m_groupAndSortPanel, true);
    auto* vsplit = new QSplitter(Qt::Vertical, m_groupAndSortPanel);
    vsplit->setObjectName(QStringLiteral("Panel1Split"));
    vsplit->setChildrenCollapsible(false);
    p1->addWidget(vsplit);
    CreateGroupingSection(vsplit);
    CreateSortingSection(vsplit);

    // Both sections are already children of the splitter through their constructors. addWidget
    // moves a widget that is already there to the end, so these two calls fix the order: grouping
    // above, sorting below.
    vsplit->addWidget(m_groupingSection);
    vsplit->addWidget(m_sortingSection);
    // Handle 1 lies between the first and second widget; handle 0 is the hidden one before the
    // first. It can be fetched once both widgets are in place, not before.
    m_sectionsSplitterHandle = vsplit->handle(1);
    m_sectionsSplitterHandle->setObjectName(QStringLiteral("HSplitter"));
    split->addWidget(m_columnListPanel);
    split->addWidget(m_groupAndSortPanel);
    // The sizes act as proportions: 819 less the two layout margins of 4 leaves 811 for the
    // splitter and its handle, and QSplitter fits 280 and 530 to that.
    split->setSizes({280, 530});
    m_columnsSplitterHandle = split->handle(1);
    m_columnsSplitterHandle->setObjectName(QStringLiteral("VSplitter"));

    CreateButtonPanel();
    root->addWidget(m_buttonPanel);
    BindButtons();
    UpdateSortListEnabled();
}

void TTablePropForm::CreateColumnSection(QWidget* split)
{
    m_columnListPanel = new QFrame(split);
    m_columnListPanel->setObjectName(QStringLiteral("ColumnListPanel"));
    // The cast is valid because the object created just above is a QFrame; a change of that class
    // must change this too.
    static_cast<QFrame*>(m_columnListPanel)->setFrameShape(QFrame::StyledPanel);
    auto* clp = bare(m_columnListPanel, true, 4);
    clp->addWidget(listCaption(m_columnListPanel, "ColumnListHeader", "TNS_VISIBLE_COLUMNS"));
    m_columnList = new QListWidget(m_columnListPanel);
    m_columnList->setObjectName(QStringLiteral("ColumnList"));
    // Several columns can be selected together with Shift or Ctrl, so code that acts on this list
    // has to expect more than one selected item, or none.
    m_columnList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clp->addWidget(m_columnList, 1);
    clp->addWidget(
        upDownRow(m_columnListPanel, "btnColumnUp", "btnColumnDown", &m_columnUpButton, &m_columnDownButton));
}

void TTablePropForm::CreateGroupingSection(QWidget* vsplit)
{
    m_groupingSection = new QWidget(vsplit);
    m_groupingSection->setObjectName(QStringLiteral("Panel2"));
    auto* p2 = bare(m_groupingSection, false);
    // The order must follow the parameters of toolPanel: right, left, all right, all left. A swap
    // would give a button the object name of another. The array can be local, because toolButton
    // copies the names into QStrings.
    const char* groupNames[4] = {"btnGroupRight", "btnGroupLeft", "btnGroupAllRight", "btnGroupAllLeft"};
    // The arrows point as the columns travel: the column list is on the left, so ">" is stored as
    // the add button and "<" as the remove button.
    m_groupToolPanel = toolPanel(m_groupingSection, "GroupToolPanel", &m_groupAddButton, &m_groupRemoveButton,
                                 &m_groupAddAllButton, &m_groupRemoveAllButton, groupNames);
    p2->addWidget(m_groupToolPanel);
    m_fieldListPanel = new QWidget(m_groupingSection);
    m_fieldListPanel->setObjectName(QStringLiteral("FieldListPanel"));
    auto* flp = bare(m_fieldListPanel, true, 2);
    m_groupLabel = listCaption(m_fieldListPanel, "labGroup", "TNS_GROUPING_COLUMNS");
    flp->addWidget(m_groupLabel);
    m_fieldList = new QListWidget(m_fieldListPanel);
    m_fieldList->setObjectName(QStringLiteral("FieldList"));
    flp->addWidget(m_fieldList, 1);
    flp->addWidget(
        upDownRow(m_fieldListPanel, "btnGroupUp", "btnGroupDown", &m_groupUpButton, &m_groupDownButton));
    p2->addWidget(m_fieldListPanel, 1);
}

void TTablePropForm::CreateSortingSection(QWidget* vsplit)
{
    m_sortingSection = new QWidget(vsplit);
    m_sortingSection->setObjectName(QStringLiteral("Panel3"));
    auto* p3 = bare(m_sortingSection, false);
    const char* sortNames[4] = {"btnSortRight", "btnSortLeft", "btnSortAllRight", "btnSortAllLeft"};
    m_sortToolPanel = toolPanel(m_sortingSection, "SortToolPanel", &m_sortAddButton, &m_sortRemoveButton,
                                &m_sortAddAllButton, &m_sortRemoveAllButton, sortNames);
    p3->addWidget(m_sortToolPanel);
    m_sortListPanel = new QWidget(m_sortingSection);
    m_sortListPanel->setObjectName(QStringLiteral("SortListPanel"));
    auto* slp = bare(m_sortListPanel, true, 2);
    m_sortLabel = listCaption(m_sortListPanel, "labSort", "TNS_SORTING_COLUMNS");
    slp->addWidget(m_sortLabel);
    // No rows yet, but both columns exist from the start, as the width, resize mode and header
    // labels set below apply to existing columns.
    m_sortList = new QTableWidget(0, 2, m_sortListPanel);
    m_sortList->setObjectName(QStringLiteral("SortList"));
    // A click marks one whole row and cells cannot be typed into, so a row acts as a single entry
    // and changes have to come through code.
    m_sortList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sortList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sortList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sortList->verticalHeader()->hide();
    m_sortList->setColumnWidth(0, 150);
    m_sortList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_sortList->setHorizontalHeaderLabels({tr_("TNS_SORTING_COLUMN_1"), tr_("TNS_SORTING_COLUMN_2")});
    slp->addWidget(m_sortList, 1);
    slp->addWidget(
        upDownRow(m_sortListPanel, "btnSortUp", "btnSortDown", &m_sortUpButton, &m_sortDownButton));
    p3->addWidget(m_sortListPanel, 1);
}

void TTablePropForm::CreateButtonPanel()
{
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* bp = bare(m_buttonPanel, false, 4);
    // Pushes the buttons to the right; the spacing after the last one keeps it off the border.
    bp->addStretch(1);
    m_applyButton = new QPushButton(tr_("TNS_BUTTON_OK"), m_buttonPanel);
    m_applyButton->setObjectName(QStringLiteral("btnApply"));
    m_closeButton = new QPushButton(tr_("TNS_BUTTON_CANCEL"), m_buttonPanel);
    m_closeButton->setObjectName(QStringLiteral("btnClose"));
    bp->addWidget(m_applyButton);
    bp->addSpacing(20);
    bp->addWidget(m_closeButton);
    bp->addSpacing(20);
}

// Call once, after the Create methods: a second call would add the connections again and run the
// handlers twice per click.
void TTablePropForm::BindButtons()
{
    // The bound method takes no arguments, so the checked flag of clicked is dropped. The method
    // pointer h is captured by value because bind has returned long before a click. Passing this
    // as context ends the connection when the form is destroyed. The handler runs through
    // kit::runGuarded rather than directly from the signal.
    auto bind = [this](QAbstractButton* b, void (TTablePropForm::*h)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, h] { kit::runGuarded([this, h] { (this->*h)(); }); });
    };
    bind(m_columnUpButton, &TTablePropForm::btnColumnUpClick);
    bind(m_columnDownButton, &TTablePropForm::btnColumnDownClick);
    bind(m_groupAddButton, &TTablePropForm::btnGroupRightClick);
    bind(m_groupRemoveButton, &TTablePropForm::btnGroupLeftClick);
    bind(m_groupAddAllButton, &TTablePropForm::btnGroupAllRightClick);
    bind(m_groupRemoveAllButton, &TTablePropForm::btnGroupAllLeftClick);
    bind(m_groupUpButton, &TTablePropForm::btnGroupUpClick);
    bind(m_groupDownButton, &TTablePropForm::btnGroupDownClick);
    bind(m_sortAddButton, &TTablePropForm::btnSortRightClick);
    bind(m_sortRemoveButton, &TTablePropForm::btnSortLeftClick);
    bind(m_sortAddAllButton, &TTablePropForm::btnSortAllRightClick);
    bind(m_sortRemoveAllButton, &TTablePropForm::btnSortAllLeftClick);
    bind(m_sortUpButton, &TTablePropForm::btnSortUpClick);
    bind(m_sortDownButton, &TTablePropForm::btnSortDownClick);
    bind(m_applyButton, &TTablePropForm::btnApplyClick);
    bind(m_closeButton, &TTablePropForm::btnCloseClick);
}
