#include "jobs/PeopleList.h"

#include "access/ZundADODataSet.h"
#include "framework/FormSupport.h"
#include "framework/FrameHost.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTab.h"
#include "reference/MaterialFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Application.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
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

QToolButton* toolButton(QWidget* panel, const char* name)
{
    auto* b = new QToolButton(panel);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(26, 26);
    panel->layout()->addWidget(b);
    return b;
}

} // namespace

void TogglePersonFilter(TZundDBGrid* grid, const QString& value)
{
    kit::GridColumn* column = grid->columnByField(QStringLiteral("FIO"));
    if (!column)
        return;
    const int c = column->index();
    // Each grid toggles on its own: the same person again shows all rows.
    // A closed view takes the condition into its text for its next opening.
    grid->setFilterText(c, grid->filterText(c) == value ? QString() : value);
    grid->applyFilter();
}

TPeopleList::TPeopleList(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : QObject(parent)
    , m_frame(frame)
    , m_sheet(sheet)
{
    setObjectName(sheet->objectName() + QStringLiteral("People"));
    // The people of the sub-tabs' person editors, read while the tab shows.
    m_persons = NewTabDataSet(this, frame.JobConnection(), QStringLiteral("dsPersonal"),
                              FilterLineSql("select * from PersonView where"));
    m_personSource = NewTabSource(m_persons, QStringLiteral("srcPersonal"), this);
    connect(m_persons, &kit::DataSet::opened, this, [this] { LabelPersons(); });

    // The people list beside the personnel's page control.
    m_split = new QSplitter(Qt::Horizontal, sheet);
    m_split->setObjectName(QStringLiteral("PanelPersonal"));
    m_split->setChildrenCollapsible(false);
    BareColumn(sheet)->addWidget(m_split);
    m_listPanel = new QWidget(m_split);
    m_listPanel->setObjectName(QStringLiteral("PanelGridPersonal"));
    BareColumn(m_listPanel);
    m_pagesPanel = new QWidget(m_split);
    m_pagesPanel->setObjectName(QStringLiteral("PanelTabPersonal"));
    m_split->addWidget(m_listPanel);
    m_split->addWidget(m_pagesPanel);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({260, 700});
    BuildList();

    sheet->onShow = kit::bound(this, [this] { Activate(true); });
    sheet->onHide = kit::bound(this, [this] { Activate(false); });
    // The sub-tabs take the person of a new row from here.
    kit::DataSource* people = frame.PeopleSource();
    connect(people, &kit::DataSource::activeChanged, this, [this] { TellPerson(); });
    connect(people, &kit::DataSource::dataReset, this, [this] { TellPerson(); });
    connect(people, &kit::DataSource::scrolled, this, [this] { TellPerson(); });
}

void TPeopleList::BuildList()
{
    m_tools = new QWidget(m_listPanel);
    m_tools->setObjectName(QStringLiteral("PanelPersonalTools"));
    auto* l = new QHBoxLayout(m_tools);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    m_listPanel->layout()->addWidget(m_tools);

    m_filter = new QAction(funnelIcon(), QString(), this);
    m_filter->setObjectName(QStringLiteral("PersonFilter"));
    connect(m_filter, &QAction::triggered, this, [this] { kit::runGuarded([this] { AskFilter(); }); });
    m_listPanel->addAction(m_filter);
    m_filterButton = toolButton(m_tools, "btnPersonalFilter");
    m_filterButton->setDefaultAction(m_filter);

    m_cardButton = toolButton(m_tools, "btnEditPerson");
    m_cardButton->setText(QStringLiteral("+"));
    QFont bold = m_cardButton->font();
    bold.setBold(true);
    m_cardButton->setFont(bold);
    connect(m_cardButton, &QToolButton::clicked, this, [this] { kit::runGuarded([this] { OpenCard(); }); });
    l->addStretch(1);

    // People are edited in the reference window, under its rights: here the
    // list only shows and selects.
    m_grid = NewViewGrid(m_listPanel, QStringLiteral("GridPersonal"), m_frame.PeopleSource(), false);
    m_grid->setMultiSelect(false);
    m_grid->setFilterRowVisible(true);
    m_grid->addColumn(QStringLiteral("FIO"), QString(), 160);
    m_grid->addColumn(QStringLiteral("Name_PersonStatus"), QString(), 90);
}

void TPeopleList::Translate()
{
    // For screen readers: nothing on screen names the grid beside the nested tabs.
    m_grid->setAccessibleName(TranslateKey(QStringLiteral("TNS_PERSONAL")));
    m_filter->setToolTip(TranslateKey(QStringLiteral("TNS_PERSON_FILTER_HINT")));
    m_cardButton->setToolTip(TranslateKey(QStringLiteral("TNS_PERSON_CARD_HINT")));
    LabelPersons();
}

void TPeopleList::LabelPersons()
{
    if (m_persons->fieldCount() == 0)
        return;
    const std::pair<const char*, const char*> labels[] = {{"Name_PersonStatus", "TNS_STATUS"},
                                                          {"FIO", "TNS_FIO"},
                                                          {"Phone", "TNS_PHONE"},
                                                          {"Address", "TNS_ADDRESS"}};
    for (const auto& [field, key] : labels)
        if (kit::Field* f = m_persons->findField(QLatin1String(field)))
            f->setDisplayLabel(TranslateKey(QLatin1String(key)));
}

void TPeopleList::SetListShown(bool shown)
{
    m_listPanel->setVisible(shown);
}

void TPeopleList::Activate(bool shown)
{
    if (shown)
        OpenList(m_persons, m_sheet->caption());
    else
        CloseList(m_persons, m_sheet->caption());
}

void TPeopleList::TellPerson()
{
    kit::DataSet* people = m_frame.PeopleSource()->dataSet();
    const bool known = people && people->isActive() && !people->isEmpty();
    emit personChosen(known ? people->fieldByName(QStringLiteral("ID_Person"))->value() : QVariant());
}

// --- the person filter and the person's card -------------------------------------------------------

QString TPeopleList::FilterValue(const QString& fio)
{
    if (fio.isEmpty())
        return QStringLiteral("null");
    // One quoted value: an apostrophe of the name is doubled, so it cannot
    // end the value early.
    return QLatin1Char('\'') + QString(fio).replace(QLatin1Char('\''), QStringLiteral("''")) +
        QLatin1Char('\'');
}

void TPeopleList::AskFilter()
{
    kit::DataSet* people = m_frame.PeopleSource()->dataSet();
    if (!people->isActive() || people->isEmpty())
        return;
    emit filterAsked(FilterValue(people->fieldByName(QStringLiteral("FIO"))->asString()));
}

void TPeopleList::OpenCard()
{
    kit::DataSet* people = m_frame.PeopleSource()->dataSet();
    if (!people->isActive() || people->isEmpty())
        return;
    const QVariant person = people->fieldByName(QStringLiteral("ID_Person"))->value();
    // The frame's command opens the window (or brings it to the front)
    // under its own rights; a refused command leaves it alone.
    if (TFrameHost* host = FrameHost())
        if (!host->TriggerCommand(QStringLiteral("OpenMaterial")))
            return;
    if (auto* reference = qobject_cast<TMaterialForm*>(MaterialForm.data()))
        reference->ShowRecord(TMaterialForm::PagePerson, person);
}
