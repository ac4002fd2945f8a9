/*
 * Passes the signals of a data source on to one editor as callbacks and asks the data set for edit
 * state on the editor's behalf. A new source or field name ends in rebind(), which reports both
 * data and state. A reset notes the bookmark of the row it showed, and the scroll that follows is
 * compared with it, so the row is not loaded twice. The data callback is muted while edit() runs.
 */
#include "kit/grid/FieldLink.h"

#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/data/Field.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"

#include <utility>

namespace kit {

FieldLink::FieldLink(QObject* parent)
    : QObject(parent)
{ }

FieldLink::~FieldLink()
{
    if (m_source)
        m_source->removeUpdateRecordHook(this);
}

void FieldLink::setDataSource(DataSource* source)
{
    if (m_source == source)
        return;
    // The old source has to be let go completely before the new one is stored: its connections are
    // cut here, and the hook, which is kept under this object's address, is taken out separately.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_source)
        m_source->removeUpdateRecordHook(this);
    m_source = source;
    if (source) {
        // Pending input is written before the record is posted or left; a
        // refusal (already shown to the user) stops the post or the move.
        source->addUpdateRecordHook(this, [this] {
            if (onUpdateRecord && !onUpdateRecord())
                kit::abort();
        });
        m_connections << connect(source, &DataSource::dataSetChanged, this, &FieldLink::rebind)
                      << connect(source, &DataSource::activeChanged, this, &FieldLink::rebind)
                      << connect(source, &DataSource::dataReset, this, &FieldLink::dataReset)
                      << connect(source, &DataSource::scrolled, this, &FieldLink::scrolled)
                      << connect(source, &DataSource::stateChanged, this, &FieldLink::stateChanged)
                      << connect(source, &DataSource::fieldChanged, this,
                                 [this](Field* f) {
                                     // A change of any field, not just this one, makes the
                                     // remembered row stale, so the next scroll reloads the
                                     // editor.
                                     m_shownAtReset = 0;
                                     if (f && f->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                                         dataChanged();
                                 })
                      << connect(source, &QObject::destroyed, this, [this] {
                             // QPointers to an object are cleared before destroyed() is emitted,
                             // so m_source is null by now and rebind() shows the editor as
                             // unbound.
                             m_connections.clear();
                             rebind();
                         });
    }
    rebind();
}

void FieldLink::setFieldName(const QString& name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    rebind();
}

DataSet* FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field* FieldLink::field() const
{
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldLink::isEditing() const
{
    DataSet* ds = dataSet();
    return ds && ds->isEditing();
}

bool FieldLink::canModify() const
{
    Field* f = field();
    if (!f || f->isReadOnly())
        return false;
    // field() found something, so both the source and the data set exist and need no null check.
    DataSet* ds = dataSet();
    return ds->canModify() && m_source->isEnabled();
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    DataSet* ds = dataSet();
    if (ds->isEditing())
        return true;
    // Only dataChanged() looks at this flag; state changes still reach the editor while the edit
    // starts.
    m_startingEdit = true;
    bool ok = false;
    try {
        ds->edit();
        ok = ds->isEditing();
    } catch (const Abort&) {
        ok = false;
    } catch (...) {
        // Cleared before the error is handled, so that data changes arriving meanwhile reach the
        // editor again.
        m_startingEdit = false;
        handleException(std::current_exception());
        return false;
    }
    m_startingEdit = false;
    return ok;
}

void FieldLink::rebind()
{
    m_shownAtReset = 0;
    dataChanged();
    stateChanged();
}

void FieldLink::dataChanged()
{
    if (!m_startingEdit && onDataChange)
        onDataChange();
}

void FieldLink::dataReset()
{
    DataSet* ds = dataSet();
    // 0 means that no row is remembered: with a closed data set, or with the callback muted by
    // edit(), the next scroll must get through. The bookmark is stored before the callback runs,
    // so a change set off by the callback can still clear it.
    m_shownAtReset = !m_startingEdit && ds && ds->isActive() ? ds->bookmark() : 0;
    m_showingReset = true;
    try {
        dataChanged();
    } catch (...) {
        m_showingReset = false;
        throw;
    }
    m_showingReset = false;
}

// A data set follows each reset with a scroll to the row it stands on: the
// editor shows that row already unless something came in between.
void FieldLink::scrolled()
{
    // Taking the value out makes it good for one scroll. After a reset at bookmark 7 the first
    // scroll at 7 is dropped and a second one at 7 reloads.
    const Bookmark shown = std::exchange(m_shownAtReset, 0);
    DataSet* ds = dataSet();
    if (shown && ds && ds->isActive() && ds->bookmark() == shown)
        return;
    dataChanged();
}

void FieldLink::stateChanged()
{
    m_shownAtReset = 0;
    if (onStateChange)
        onStateChange();
}

} // namespace kit
