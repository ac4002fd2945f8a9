// The job window's data sets: the object tree, the views of
// the tabs with their record data sets, and the lookup lists.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "access/ZundADOQuery.h"
#include "database/DatabaseCreator.h"
#include "shared/Globals.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>

namespace {

// "1=1" on a line of its own: the filter row replaces that line.
QString withFilterLine(const char* head, const char* tail = ";")
{
    return QLatin1String(head) + QLatin1Char('\r') + QStringLiteral("1=1") + QLatin1Char('\r') +
        QLatin1String(tail);
}

// Name_Material ('' when null), then " ," and the mark when there is one.
void materialText(kit::DataSet& ds)
{
    kit::Field* name = ds.fieldByName(QStringLiteral("Name_Material"));
    kit::Field* mark = ds.fieldByName(QStringLiteral("Mark_Material"));
    QString text = name->asString();
    if (!mark->isNull())
        text += QStringLiteral(" ,") + mark->asString();
    ds.fieldByName(QStringLiteral("Mat"))->setValue(text);
}

} // namespace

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
    auto link = [](kit::DataSet* ds, kit::DataSource* master, const char* fields,
                   const char* index = nullptr) {
        ds->setMasterSource(master);
        ds->setMasterFields(QLatin1String(fields));
        if (index)
            ds->setIndexFieldNames(QLatin1String(index));
    };

    set(dsObjectTree, "dsObjectTree",
        QStringLiteral("select ID, ID as ID_Object, OwnerID, Type, State, Title, Path from ObjectTree;"));
    // Writes go to the table by its key; ID_Object is the same column read twice.
    dsObjectTree->setUpdateTable(QStringLiteral("ObjectTree"));
    dsObjectTree->setKeyField(QStringLiteral("ID"));
    source(srcObjectTree, "srcObjectTree", dsObjectTree);

    set(dsSupplyView, "dsSupplyView", withFilterLine("select * from SupplyView where"));
    source(srcSupplyView, "srcSupplyView", dsSupplyView);
    set(dsSupply, "dsSupply", QStringLiteral("select * from Supply where ID_Supply = :ID_Supply;"));
    source(srcSupply, "srcSupply", dsSupply);
    link(dsSupply, srcSupplyView, "ID_Supply");

    set(dsRasMatView, "dsRasMatView", QStringLiteral("select * from RasMatView where ID_Object = :ID;"));
    source(srcRasMatView, "srcRasMatView", dsRasMatView);
    link(dsRasMatView, srcObjectTree, "ID");
    set(dsRasMat, "dsRasMat", QStringLiteral("select * from RasMat where ID_RasMat = :ID_RasMat;"));
    source(srcRasMat, "srcRasMat", dsRasMat);
    link(dsRasMat, srcRasMatView, "ID_RasMat");

    set(dsPivotRasMat, "dsPivotRasMat", withFilterLine("select * from PivotRasMat where"));
    source(srcPivotRasMat, "srcPivotRasMat", dsPivotRasMat);
    set(dsMatRest, "dsMatRest", withFilterLine("select * from PivotMaterial where"));
    source(srcMatRest, "srcMatRest", dsMatRest);

    set(dsDefectView, "dsDefectView", withFilterLine("select * from DefectView where"));
    source(srcDefectView, "srcDefectView", dsDefectView);
    link(dsDefectView, srcObjectTree, "ID", "ID_Object");
    set(dsDefect, "dsDefect", QStringLiteral("select * from Defects where ID_Defect = :ID_Defect;"));
    source(srcDefect, "srcDefect", dsDefect);
    link(dsDefect, srcDefectView, "ID_Defect");

    set(dsPersonals, "dsPersonals", withFilterLine("select * from PersonView where"));
    source(srcPersonals, "srcPersonals", dsPersonals);
    set(dsPersonal, "dsPersonal", withFilterLine("select * from PersonView where"));
    source(srcPersonal, "srcPersonal", dsPersonal);

    set(dsWorkPersonView, "dsWorkPersonView", withFilterLine("select * from WorkPersonView where"));
    source(srcWorkPersonView, "srcWorkPersonView", dsWorkPersonView);
    set(dsWorkPerson, "dsWorkPerson",
        QStringLiteral("select * from WorkPerson where ID_WorkPerson = :ID_WorkPerson ;"));
    source(srcWorkPerson, "srcWorkPerson", dsWorkPerson);
    link(dsWorkPerson, srcWorkPersonView, "ID_WorkPerson", "ID_WorkPerson");

    set(dsPayView, "dsPayView", withFilterLine("select * from PayView where"));
    source(srcPayView, "srcPayView", dsPayView);
    set(dsPay, "dsPay", QStringLiteral("select * from Pays where ID_Pay = :ID_Pay;"));
    source(srcPay, "srcPay", dsPay);
    link(dsPay, srcPayView, "ID_Pay");

    set(dsTabelView, "dsTabelView", tabelViewSql());
    source(srcTabelView, "srcTabelView", dsTabelView);
    set(dsTabel, "dsTabel", QStringLiteral("select * from Tabel;"));
    source(srcTabel, "srcTabel", dsTabel);

    set(dsIncomView, "dsIncomView", withFilterLine("select * from IncomView where"));
    source(srcIncomView, "srcIncomView", dsIncomView);
    link(dsIncomView, srcObjectTree, "ID", "IObject");
    set(dsIncom, "dsIncom", QStringLiteral("select * from Incom where ID_Incom = :ID_Incom;"));
    source(srcIncom, "srcIncom", dsIncom);
    link(dsIncom, srcIncomView, "ID_Incom");

    set(dsCurrency, "dsCurrency", QStringLiteral("select * from [Currency] order by Name_Currency;"));
    source(srcCurrency, "srcCurrency", dsCurrency);
    set(dsRasMatState, "dsRasMatState", QStringLiteral("select * from SupplyState order by Name_State;"));
    source(srcRasMatState, "srcRasMatState", dsRasMatState);
    set(dsMaterial, "dsMaterial",
        QStringLiteral("select ID_Material, Name_Material, Mark_Material from Materials "
                       "order by Name_Material, Mark_Material;"));
    dsMaterial->addCalcField(QStringLiteral("Mat"), kit::FieldType::String, 255);
    dsMaterial->onCalcFields = [](kit::DataSet& ds) { materialText(ds); };
    source(srcMaterial, "srcMaterial", dsMaterial);
    set(dsSupplyView2, "dsSupplyView2",
        QStringLiteral("select ID_Supply, Name_Material, Mark_Material from SupplyView;"));
    dsSupplyView2->addCalcField(QStringLiteral("Mat"), kit::FieldType::String, 255);
    dsSupplyView2->onCalcFields = [](kit::DataSet& ds) { materialText(ds); };
    source(srcSupplyView2, "srcSupplyView2", dsSupplyView2);
    set(dsWorkView2, "dsWorkView2",
        withFilterLine(
            "select ID_Work, ID_Object, Title, Name_Work, UnitWhat, Name_Currency from WorkView where",
            "order by Name_Work;"));
    source(srcWorkView2, "srcWorkView2", dsWorkView2);

    // The views are read-only: their grids only show and select.
    for (kit::DataSet* v :
         {static_cast<kit::DataSet*>(dsSupplyView), static_cast<kit::DataSet*>(dsRasMatView),
          static_cast<kit::DataSet*>(dsPivotRasMat), static_cast<kit::DataSet*>(dsMatRest),
          static_cast<kit::DataSet*>(dsDefectView), static_cast<kit::DataSet*>(dsWorkPersonView),
          static_cast<kit::DataSet*>(dsPayView), static_cast<kit::DataSet*>(dsIncomView)})
        v->setReadOnly(true);

    // The column labels, set whenever a view opens (the fields exist from then on).
    for (kit::DataSet* ds : findChildren<kit::DataSet*>())
        connect(ds, &kit::DataSet::opened, this, [this, ds] { ApplyFieldLabels(ds); });
}
