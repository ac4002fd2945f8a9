/*
 * Ties a data set to the controls showing it: binding attaches the source to the data set, and
 * rebinding or destruction detaches it.
 */
#include "DataSource.h"
#include "DataSet.h"

namespace kit {

DataSource::DataSource(QObject* parent)
    : QObject(parent)
{ }

DataSource::DataSource(DataSet* ds, QObject* parent)
    : QObject(parent)
{
    setDataSet(ds);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->detachSource(this);
}

void DataSource::setDataSet(DataSet* ds)
{
    if (m_dataSet == ds)
        return;
    // The old data set is detached before the pointer changes, and the signals come last, so
    // listeners already see the new binding.
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = ds;
    if (ds)
        ds->attachSource(this);
    Q_EMIT dataSetChanged();
    Q_EMIT dataReset();
    Q_EMIT scrolled();
}

void DataSource::addUpdateRecordHook(const void* owner, std::function<void()> hook)
{
    // One hook per owner: registering again replaces the earlier one.
    removeUpdateRecordHook(owner);
    m_updateHooks.emplace_back(owner, std::move(hook));
}

void DataSource::removeUpdateRecordHook(const void* owner)
{
    for (auto it = m_updateHooks.begin(); it != m_updateHooks.end();)
        it = it->first == owner ? m_updateHooks.erase(it) : it + 1;
}

void DataSource::runUpdateRecordHooks()
{
    // A copy: a hook may unbind an editor.
    auto hooks = m_updateHooks;
    for (auto& h : hooks)
        if (h.second)
            h.second();
}

} // namespace kit
