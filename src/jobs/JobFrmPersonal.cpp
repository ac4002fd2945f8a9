// The personnel tab: the people list with its tool panel (the person
// filter of the three sub-tabs' grids and the person's card in the
// reference window), and what the three sub-tabs share.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/FrameHost.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTable.h"
#include "reference/MaterialFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Application.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A funnel: the filter glyph of the tool bar (the frame's image list is not
// reachable from the windows).
QIcon funnelIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(1.5, 2.5);
    path.lineTo(14.5, 2.5);
    path.lineTo(9.5, 8.5);
    path.lineTo(9.5, 14.0);
    path.lineTo(6.5, 12.5);
    path.lineTo(6.5, 8.5);
    path.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(90, 140, 210));
    p.drawPath(path);
    return QIcon(pm);
}

} // namespace

// --- the widgets ----------------------------------------------------------------------------------

void TJobForm::CreatePersonnelPanels()
{
    CreatePeopleList();
    CreateWorkPersonPanel(ScrollBoxPersonalWorkForm->widget());
    CreatePayPanel(ScrollBoxPersonalPayForm->widget());
    CreateTabelPanel(ScrollBoxTabelForm->widget());
    kit::IdleUpdates::instance()->add(this, [this] { PersonnelIdleUpdate(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { PersonnelFocusChanged(old, now); });
}

void TJobForm::CreatePeopleList()
{
    // People are edited in the reference window, under its rights: here the
    // list only shows and selects.
    GridPersonal->setReadOnly(true);
    GridPersonal->addColumn(QStringLiteral("FIO"), QString(), 160);
    GridPersonal->addColumn(QStringLiteral("Name_PersonStatus"), QString(), 90);

    PanelPersonalTools = new QWidget(PanelGridPersonal);
    PanelPersonalTools->setObjectName(QStringLiteral("PanelPersonalTools"));
    auto* l = new QHBoxLayout(PanelPersonalTools);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);

    PersonFilter = new QAction(funnelIcon(), QString(), this);
    PersonFilter->setObjectName(QStringLiteral("PersonFilter"));
    connect(PersonFilter, &QAction::triggered, this,
            [this] { kit::runGuarded([this] { PersonFilterExecute(); }); });
    addAction(PersonFilter);

    btnPersonalFilter = new QToolButton(PanelPersonalTools);
    btnPersonalFilter->setObjectName(QStringLiteral("btnPersonalFilter"));
    btnPersonalFilter->setDefaultAction(PersonFilter);
    btnPersonalFilter->setAutoRaise(true);
    btnPersonalFilter->setFocusPolicy(Qt::NoFocus);
    btnPersonalFilter->setFixedSize(26, 26);
    l->addWidget(btnPersonalFilter);

    btnEditPerson = new QToolButton(PanelPersonalTools);
    btnEditPerson->setObjectName(QStringLiteral("btnEditPerson"));
    btnEditPerson->setText(QStringLiteral("+"));
    btnEditPerson->setAutoRaise(true);
    btnEditPerson->setFocusPolicy(Qt::NoFocus);
    btnEditPerson->setFixedSize(26, 26);
    {
        QFont f = btnEditPerson->font();
        f.setBold(true);
        btnEditPerson->setFont(f);
    }
    connect(btnEditPerson, &QToolButton::clicked, this,
            [this] { kit::runGuarded([this] { btnEditPersonClick(); }); });
    l->addWidget(btnEditPerson);
    l->addStretch(1);
    static_cast<QVBoxLayout*>(PanelGridPersonal->layout())->insertWidget(0, PanelPersonalTools);
}

void TJobForm::BindPersonnelTables()
{
    WorkPersonTable->firstEditor = editWorkPersonWork;
    WorkPersonTable->onDefaults = [this] { dsWorkPersonAfterInsert(); };
    PayTable->firstEditor = editPayName;
    PayTable->onDefaults = [this] { dsPayAfterInsert(); };

    dsTabelView->beforeOpen = [this](kit::DataSet&) {
        if (!m_closing)
            dsTabelViewBeforeOpen();
    };
    dsTabel->afterPost = [this](kit::DataSet&) { dsTabelAfterPost(); };
    // The cells only ever ask for rows of the month shown: reading every
    // month's rows would make opening the timesheet grow with its history.
    dsTabel->setCommandText(QStringLiteral("select * from Tabel where NDate >= :first and NDate < :next;"));
    dsTabel->beforeOpen = [this](kit::DataSet&) {
        if (!m_closing)
            SetTabelPeriod();
    };
    // The index of the Tabel rows is read again after each opening.
    connect(dsTabel, &kit::DataSet::opened, this, [this] { m_tabelIndexed = false; });
    connect(dsTabel, &kit::DataSet::closed, this, [this] {
        m_tabelIndexed = false;
        m_tabelRows.clear();
    });
    // The row of the cell is found once the cell has changed, never while
    // the grid paints: a post and a refresh there would re-enter its model.
    connect(gridTabel->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { QueueTabelCellRecord(); });
    connect(gridTabel, &kit::DataGrid::dblClicked, this, [this] { gridTabelDblClick(); });
    editTabelDate->onChange = [this] {
        if (!m_closing)
            editTabelDateChange();
    };
}

void TJobForm::TranslatePersonnelTexts()
{
    const std::pair<QLabel*, const char*> labels[] = {{labPersonalWorkWork, "TNS_WORK"},
                                                      {labPersonalWorkPerson, "TNS_PERFORMER"},
                                                      {labPersonalWorkCost, "TNS_PRICE"},
                                                      {labPersonalWorkAmount, "TNS_AMOUNT"},
                                                      {labPersonalWorkUnit, "TNS_UNIT"},
                                                      {labPersonalWorkSumma, "TNS_SUMMA"},
                                                      {labPersonalWorkCur, "TNS_CURRENCY"},
                                                      {labPersonalWorkComments, "TNS_COMMENTS"},
                                                      {labPayName, "TNS_PAY_NAME"},
                                                      {labPaySumma, "TNS_PAY_VALUE"},
                                                      {labPayFIO, "TNS_WHOM"},
                                                      {labPayCurrency, "TNS_CURRENCY"},
                                                      {labPayDate, "TNS_DATE"},
                                                      {labPayComments, "TNS_COMMENTS"},
                                                      {labTabelHours, "TNS_WORK_HOURS"},
                                                      {labTabelComments, "TNS_COMMENTS"}};
    for (const auto& [label, key] : labels) {
        label->setText(TranslateKey(QLatin1String(key)));
        label->adjustSize();
    }
    // Not translated; the card button says what it does.
    PersonFilter->setToolTip(QStringLiteral("Фильтровать"));
    btnEditPerson->setToolTip(TranslateKey(QStringLiteral("TNS_PERSON_CARD_HINT")));
}

// --- idle work and leaving the timesheet's panel --------------------------------------------------

void TJobForm::PersonnelIdleUpdate()
{
    if (!isVisible() || m_closing)
        return;
    PersonWorkDupUpdate();
    CountSumWorkPersonUpdate();
}

void TJobForm::PersonnelFocusChanged(QWidget* old, QWidget* now)
{
    if (!old || m_closing)
        return;
    if (IsInside(old, ScrollBoxTabelForm) && !IsInside(now, ScrollBoxTabelForm))
        kit::runGuarded([this] { ScrollBoxTabelFormExit(); });
}

// --- the person filter and the person's card -------------------------------------------------------

QString TJobForm::PersonFilterValue(const QString& fio)
{
    if (fio.isEmpty())
        return QStringLiteral("null");
    // One quoted value: an apostrophe of the name is doubled, so it cannot
    // end the value early.
    return QLatin1Char('\'') + QString(fio).replace(QLatin1Char('\''), QStringLiteral("''")) +
        QLatin1Char('\'');
}

void TJobForm::PersonFilterExecute()
{
    if (!dsPersonals->isActive() || dsPersonals->isEmpty())
        return;
    const QString value = PersonFilterValue(dsPersonals->fieldByName(QStringLiteral("FIO"))->asString());
    for (TZundDBGrid* grid : {gridWorkPerson, gridPersonPay, gridTabel}) {
        kit::GridColumn* column = grid->columnByField(QStringLiteral("FIO"));
        if (!column)
            continue;
        const int c = column->index();
        // Each grid toggles on its own: the same person again shows all rows.
        // A closed view takes the condition into its text for its next opening.
        grid->setFilterText(c, grid->filterText(c) == value ? QString() : value);
        grid->applyFilter();
    }
}

void TJobForm::btnEditPersonClick()
{
    if (!dsPersonals->isActive() || dsPersonals->isEmpty())
        return;
    const QVariant person = dsPersonals->fieldByName(QStringLiteral("ID_Person"))->value();
    // The frame's command opens the window (or brings it to the front)
    // under its own rights; a refused command leaves it alone.
    if (TFrameHost* host = FrameHost())
        if (!host->TriggerCommand(QStringLiteral("OpenMaterial")))
            return;
    if (auto* reference = qobject_cast<TMaterialForm*>(MaterialForm.data()))
        reference->ShowRecord(TMaterialForm::PagePerson, person);
}
