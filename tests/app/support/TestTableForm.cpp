/*
 * Gives the tests a small working form on top of TBaseForm that records the calls made to it. The
 * constructor takes its connection from MainConnection(), so that must be registered before the
 * form is made. Showing the tab then hands the form its data set, its rights and the sources for
 * insert and delete.
 */
#include "support/TestTableForm.h"

#include "access/ZundADODataSet.h"
#include "shared/Globals.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QScrollArea>
#include <QToolButton>

TTestTableForm::TTestTableForm(const QString& sql, const QStringList& storedProps, QWidget* parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Test table"));
    for (const QString& p : storedProps)
        PropStorageEh1->addStoredProp(p);
    dsTest = new TZundADODataSet(this);
    dsTest->setObjectName(QStringLiteral("dsTest"));
    dsTest->setConnection(MainConnection());
    dsTest->setCommandText(sql);
    // Set before FormCreate, so the main data set is in place when that runs.
    dsMain = dsTest;
    FormCreate();

    TabSheet1->setTag(21);
    TabSheet1->setCaption(QStringLiteral("Rows"));
    BindCheckAccess();
    editFirst = new kit::DbEdit(ScrollBox1->widget());
    editFirst->setObjectName(QStringLiteral("editFirst"));
    // A statement that yields no fields leaves the editor unbound, as there is no first field to
    // name.
    if (dsTest->fieldCount() > 0)
        editFirst->bind(srcMain, dsTest->field(0)->fieldName());
    editFirst->setGeometry(24, 24, 300, editFirst->sizeHint().height());
    TabSheet1->onShow = [this] { TabSheet1Show(); };
}

void TTestTableForm::TabSheet1Show()
{
    ++tabShows;
    srcMain->setDataSet(dsTest);
    // Read at each show, so a changed TabRights reaches the form only when this runs again.
    Rights = TabRights;
    AttachShirma(TabSheet1);
    InsertSource = srcMain;
    DeleteSource = srcMain;
    btnInsert->setDefaultAction(Insert);
    ButtonsArranged = false;
}

void TTestTableForm::EditField(const QString& FieldName)
{
    editedFields << FieldName;
}

void TTestTableForm::RefreshLookups()
{
    ++refreshLookupsCalls;
}
