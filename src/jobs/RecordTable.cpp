#include "jobs/RecordTable.h"

#include "shared/Functions.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DataGrid.h>

#include <QWidget>

TRecordTable::TRecordTable(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
    kit::DataSet* r = m_parts.record;
    r->beforeInsert = [this](kit::DataSet&) { BeforeInsert(); };
    r->afterInsert = [this](kit::DataSet&) { AfterInsert(); };
    r->afterPost = [this](kit::DataSet&) { AfterPost(); };
    r->afterCancel = [this](kit::DataSet&) { AfterCancel(); };
    r->afterDelete = [this](kit::DataSet&) { AfterDelete(); };
    // Another user's change refused the post: the list shows it too.
    r->afterConflict = [this](kit::DataSet&) { RefreshKeepPosition(m_parts.view, false); };
    m_parts.view->beforeClose = [this](kit::DataSet&) { ViewBeforeClose(); };
    m_parts.view->afterOpen = [this](kit::DataSet&) { ViewAfterOpen(); };
}

TRecordTable::~TRecordTable()
{
    // The data sets may outlive this object while the window is taken down.
    if (kit::DataSet* r = m_parts.record) {
        r->beforeInsert = nullptr;
        r->afterInsert = nullptr;
        r->afterPost = nullptr;
        r->afterCancel = nullptr;
        r->afterDelete = nullptr;
        r->afterConflict = nullptr;
    }
    if (kit::DataSet* v = m_parts.view) {
        v->beforeClose = nullptr;
        v->afterOpen = nullptr;
    }
}

bool TRecordTable::isAttached() const
{
    return m_parts.record->masterSource() != nullptr;
}

void TRecordTable::Attach()
{
    if (!isAttached())
        m_parts.record->setMasterSource(m_parts.viewSource);
}

void TRecordTable::Detach()
{
    m_parts.record->setMasterSource(nullptr);
}

QVariant TRecordTable::viewKey() const
{
    kit::DataSet* v = m_parts.view;
    if (!v->isActive() || v->isEmpty())
        return {};
    kit::Field* f = v->findField(m_parts.keyField);
    return f ? f->value() : QVariant();
}

QVariant TRecordTable::recordKey() const
{
    kit::DataSet* r = m_parts.record;
    if (!r->isActive() || r->isEmpty())
        return {};
    kit::Field* f = r->findField(m_parts.keyField);
    return f ? f->value() : QVariant();
}

// --- insert and post ---------------------------------------------------------------------------------

void TRecordTable::BeforeInsert()
{
    // The right is asked after this event: a refused insert must find the
    // record still on its view.
    if (!hasRight || hasRight(QStringLiteral("A")))
        Detach();
}

void TRecordTable::AfterInsert()
{
    kit::DataSet* r = m_parts.record;
    m_newKey = QVariant();
    try {
        if (onDefaults)
            onDefaults();
        r->post();
    } catch (...) {
        // Never left on its own with a row that was not stored.
        if (r->isEditing())
            r->cancel();
        Attach();
        throw;
    }
    LocateInView(m_newKey);
    if (firstEditor && firstEditor->isVisible())
        firstEditor->setFocus(Qt::OtherFocusReason);
}

void TRecordTable::AfterPost()
{
    if (isAttached()) {
        RefreshKeepPosition(m_parts.view, false);
        return;
    }
    // The new row's own key, read back from the insert: the largest key of
    // the table may be another user's row.
    m_newKey = recordKey();
    Attach();
    RefreshKeepPosition(m_parts.view, true);
}

void TRecordTable::AfterCancel()
{
    Attach();
}

void TRecordTable::AfterDelete()
{
    RefreshKeepPosition(m_parts.view, false);
}

void TRecordTable::PanelExit()
{
    PostPending();
}

void TRecordTable::PostPending()
{
    kit::DataSet* r = m_parts.record;
    if (r->isActive() && r->isEditing())
        r->post();
}

bool TRecordTable::LocateInView(const QVariant& key)
{
    kit::DataSet* v = m_parts.view;
    if (!v->isActive() || !key.isValid() || key.isNull())
        return false;
    if (v->locate(m_parts.keyField, key))
        return true;
    // A condition of the filter row (or a client filter) hides the new row:
    // the record panel would show another row than the one being typed into.
    bool cleared = false;
    if (m_parts.grid && !m_parts.grid->filterCondition().isEmpty()) {
        m_parts.grid->clearFilter(true);
        cleared = true;
    }
    if (v->isFiltered()) {
        v->setFiltered(false);
        cleared = true;
    }
    return cleared && v->isActive() && v->locate(m_parts.keyField, key);
}

// --- the view's row across closing and opening ---------------------------------------------------

void TRecordTable::ViewBeforeClose()
{
    m_savedKey = viewKey();
}

void TRecordTable::ViewAfterOpen()
{
    kit::DataSet* v = m_parts.view;
    if (v->isEmpty())
        return;
    try {
        if (m_savedKey.isValid() && !m_savedKey.isNull() && v->locate(m_parts.keyField, m_savedKey))
            return;
    } catch (...) {
        // A row that has gone leaves the view on its first row.
    }
}
