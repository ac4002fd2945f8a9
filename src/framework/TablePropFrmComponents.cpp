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

QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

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
    Panel1 = new QWidget(split);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = bare(Panel1, true);
    auto* vsplit = new QSplitter(Qt::Vertical, Panel1);
    vsplit->setObjectName(QStringLiteral("Panel1Split"));
    vsplit->setChildrenCollapsible(false);
    p1->addWidget(vsplit);
    CreateGroupingSection(vsplit);
    CreateSortingSection(vsplit);

    vsplit->addWidget(Panel2);
    vsplit->addWidget(Panel3);
    HSplitter = vsplit->handle(1);
    HSplitter->setObjectName(QStringLiteral("HSplitter"));
    split->addWidget(ColumnListPanel);
    split->addWidget(Panel1);
    split->setSizes({280, 530});
    VSplitter = split->handle(1);
    VSplitter->setObjectName(QStringLiteral("VSplitter"));

    CreateButtonPanel();
    root->addWidget(ButtonPanel);
    BindButtons();
    UpdateSortListEnabled();
}

void TTablePropForm::CreateColumnSection(QWidget* split)
{
    ColumnListPanel = new QFrame(split);
    ColumnListPanel->setObjectName(QStringLiteral("ColumnListPanel"));
    static_cast<QFrame*>(ColumnListPanel)->setFrameShape(QFrame::StyledPanel);
    auto* clp = bare(ColumnListPanel, true, 4);
    clp->addWidget(listCaption(ColumnListPanel, "ColumnListHeader", "TNS_VISIBLE_COLUMNS"));
    ColumnList = new QListWidget(ColumnListPanel);
    ColumnList->setObjectName(QStringLiteral("ColumnList"));
    ColumnList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clp->addWidget(ColumnList, 1);
    clp->addWidget(upDownRow(ColumnListPanel, "btnColumnUp", "btnColumnDown", &btnColumnUp, &btnColumnDown));
}

void TTablePropForm::CreateGroupingSection(QWidget* vsplit)
{
    Panel2 = new QWidget(vsplit);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* p2 = bare(Panel2, false);
    const char* groupNames[4] = {"btnGroupRight", "btnGroupLeft", "btnGroupAllRight", "btnGroupAllLeft"};
    GroupToolPanel = toolPanel(Panel2, "GroupToolPanel", &btnGroupRight, &btnGroupLeft, &btnGroupAllRight,
                               &btnGroupAllLeft, groupNames);
    p2->addWidget(GroupToolPanel);
    FieldListPanel = new QWidget(Panel2);
    FieldListPanel->setObjectName(QStringLiteral("FieldListPanel"));
    auto* flp = bare(FieldListPanel, true, 2);
    labGroup = listCaption(FieldListPanel, "labGroup", "TNS_GROUPING_COLUMNS");
    flp->addWidget(labGroup);
    FieldList = new QListWidget(FieldListPanel);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    flp->addWidget(FieldList, 1);
    flp->addWidget(upDownRow(FieldListPanel, "btnGroupUp", "btnGroupDown", &btnGroupUp, &btnGroupDown));
    p2->addWidget(FieldListPanel, 1);
}

void TTablePropForm::CreateSortingSection(QWidget* vsplit)
{
    Panel3 = new QWidget(vsplit);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* p3 = bare(Panel3, false);
    const char* sortNames[4] = {"btnSortRight", "btnSortLeft", "btnSortAllRight", "btnSortAllLeft"};
    SortToolPanel = toolPanel(Panel3, "SortToolPanel", &btnSortRight, &btnSortLeft, &btnSortAllRight,
                              &btnSortAllLeft, sortNames);
    p3->addWidget(SortToolPanel);
    SortListPanel = new QWidget(Panel3);
    SortListPanel->setObjectName(QStringLiteral("SortListPanel"));
    auto* slp = bare(SortListPanel, true, 2);
    labSort = listCaption(SortListPanel, "labSort", "TNS_SORTING_COLUMNS");
    slp->addWidget(labSort);
    SortList = new QTableWidget(0, 2, SortListPanel);
    SortList->setObjectName(QStringLiteral("SortList"));
    SortList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SortList->setSelectionMode(QAbstractItemView::SingleSelection);
    SortList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SortList->verticalHeader()->hide();
    SortList->setColumnWidth(0, 150);
    SortList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    SortList->setHorizontalHeaderLabels({tr_("TNS_SORTING_COLUMN_1"), tr_("TNS_SORTING_COLUMN_2")});
    slp->addWidget(SortList, 1);
    slp->addWidget(upDownRow(SortListPanel, "btnSortUp", "btnSortDown", &btnSortUp, &btnSortDown));
    p3->addWidget(SortListPanel, 1);
}

void TTablePropForm::CreateButtonPanel()
{
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* bp = bare(ButtonPanel, false, 4);
    bp->addStretch(1);
    btnApply = new QPushButton(tr_("TNS_BUTTON_OK"), ButtonPanel);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnClose = new QPushButton(tr_("TNS_BUTTON_CANCEL"), ButtonPanel);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bp->addWidget(btnApply);
    bp->addSpacing(20);
    bp->addWidget(btnClose);
    bp->addSpacing(20);
}

void TTablePropForm::BindButtons()
{
    auto bind = [this](QAbstractButton* b, void (TTablePropForm::*h)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, h] { kit::runGuarded([this, h] { (this->*h)(); }); });
    };
    bind(btnColumnUp, &TTablePropForm::btnColumnUpClick);
    bind(btnColumnDown, &TTablePropForm::btnColumnDownClick);
    bind(btnGroupRight, &TTablePropForm::btnGroupRightClick);
    bind(btnGroupLeft, &TTablePropForm::btnGroupLeftClick);
    bind(btnGroupAllRight, &TTablePropForm::btnGroupAllRightClick);
    bind(btnGroupAllLeft, &TTablePropForm::btnGroupAllLeftClick);
    bind(btnGroupUp, &TTablePropForm::btnGroupUpClick);
    bind(btnGroupDown, &TTablePropForm::btnGroupDownClick);
    bind(btnSortRight, &TTablePropForm::btnSortRightClick);
    bind(btnSortLeft, &TTablePropForm::btnSortLeftClick);
    bind(btnSortAllRight, &TTablePropForm::btnSortAllRightClick);
    bind(btnSortAllLeft, &TTablePropForm::btnSortAllLeftClick);
    bind(btnSortUp, &TTablePropForm::btnSortUpClick);
    bind(btnSortDown, &TTablePropForm::btnSortDownClick);
    bind(btnApply, &TTablePropForm::btnApplyClick);
    bind(btnClose, &TTablePropForm::btnCloseClick);
}
