/*
 * Keeps a statement both as a list of lines and as the joined text in DataSet; each setter updates
 * the two together so they agree.
 */
#include "DataSet.h"

namespace kit {

// --- Query -----------------------------------------------------------------------

Query::Query(QObject* parent)
    : DataSet(parent)
{ }

void Query::setSql(const QStringList& lines)
{
    m_lines = lines;
    DataSet::setCommandText(lines.join('\n'));
}

void Query::addSql(const QString& line)
{
    m_lines << line;
    // Joins the whole list again, so a newline stands between lines and none follows the last.
    DataSet::setCommandText(m_lines.join('\n'));
}

void Query::clearSql()
{
    m_lines.clear();
    DataSet::setCommandText(QString());
}

void Query::setCommandText(const QString& sql)
{
    m_lines = sql.split('\n');
    DataSet::setCommandText(sql);
}

int Query::execSQL()
{
    return execPlain();
}

int Query::execPlain()
{
    m_rowsAffected = connection()->exec(commandText(), params());
    return m_rowsAffected;
}

} // namespace kit
