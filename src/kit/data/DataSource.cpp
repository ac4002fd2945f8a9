#include "DataSource.h"
#include "DataSet.h"

namespace kit {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(DataSet* ds, QObject* parent) : QObject(parent) { setDataSet(ds); }

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->detachSource(this);
}

void DataSource::setDataSet(DataSet* ds)
{
    if (m_dataSet == ds)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = ds;
    if (ds)
        ds->attachSource(this);
    Q_EMIT dataSetChanged();
    Q_EMIT dataReset();
    Q_EMIT scrolled();
}

} // namespace kit
