// The job window's data sets: the object tree, the views of
// the tabs with their record data sets, and the lookup lists.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "database/DatabaseCreator.h"
#include "jobs/MaterialLookup.h"
#include "shared/Globals.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>

void TJobForm::CreateDataSets()
{
    kit::Connection* c = MainConnection();
    auto set = [&](TZundADODataSet*& ds, const char* name, const QString& sql) {
        ds = new TZundADODataSet(this);
        ds->setObjectName(QLatin1String(name));
        ds->setConnection(c);
        ds->setCommandText(sql);
    };
    auto source = [&](kit::DataSource*& s, const char* name, kit::DataSet* ds) {
        s = new kit::DataSource(ds, this);
        s->setObjectName(QLatin1String(name));
    };

    set(m_lists.dsObjectTree, "dsObjectTree",
        QStringLiteral("select ID, ID as ID_Object, OwnerID, Type, State, Title, Path from ObjectTree;"));
    // Writes go to the table by its key; ID_Object is the same column read twice.
    m_lists.dsObjectTree->setUpdateTable(QStringLiteral("ObjectTree"));
    m_lists.dsObjectTree->setKeyField(QStringLiteral("ID"));
    source(m_lists.srcObjectTree, "srcObjectTree", m_lists.dsObjectTree);

    set(m_lists.dsPersonals, "dsPersonals", FilterLineSql(QStringLiteral("select * from PersonView where")));
    source(m_lists.srcPersonals, "srcPersonals", m_lists.dsPersonals);

    set(m_lists.dsCurrency, "dsCurrency", QStringLiteral("select * from [Currency] order by Name_Currency;"));
    source(m_lists.srcCurrency, "srcCurrency", m_lists.dsCurrency);
    set(m_lists.dsRasMatState, "dsRasMatState",
        QStringLiteral("select * from SupplyState order by Name_State;"));
    source(m_lists.srcRasMatState, "srcRasMatState", m_lists.dsRasMatState);
    set(m_lists.dsMaterial, "dsMaterial",
        QStringLiteral("select ID_Material, Name_Material, Mark_Material from Materials "
                       "order by Name_Material, Mark_Material;"));
    AddMaterialText(m_lists.dsMaterial);
    source(m_lists.srcMaterial, "srcMaterial", m_lists.dsMaterial);
    set(m_lists.dsWorkView2, "dsWorkView2",
        FilterLineSql(
            QStringLiteral(
                "select ID_Work, ID_Object, Title, Name_Work, UnitWhat, Name_Currency from WorkView where"),
            QStringLiteral("order by Name_Work;")));
    source(m_lists.srcWorkView2, "srcWorkView2", m_lists.dsWorkView2);

    // The column labels, set whenever a view opens (the fields exist from then on).
    for (kit::DataSet* ds : findChildren<kit::DataSet*>())
        connect(ds, &kit::DataSet::opened, this, [this, ds] { ApplyFieldLabels(ds); });
}
