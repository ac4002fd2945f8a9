/*
 * Puts the access question in front of a query's open, insert, edit and delete and, through
 * execSQL, in front of statements run directly. A refusal shows differently in the two: the hooks
 * throw kit::Abort, execSQL returns -1.
 */
#include "access/ZundADOQuery.h"

TZundADOQuery::TZundADOQuery(QObject* parent)
    : kit::Query(parent)
{ }

QString TZundADOQuery::OperationLetter(const QString& sql)
{
    // The order of the tests decides, not the order in the text: "insert into T select ..." asks
    // for A, and an update with a select in its where clause asks for E.
    const QString text = sql.toLower();
    if (text.contains(QLatin1String("insert")))
        return QStringLiteral("A");
    if (text.contains(QLatin1String("update")))
        return QStringLiteral("E");
    if (text.contains(QLatin1String("delete")))
        return QStringLiteral("D");
    if (text.contains(QLatin1String("select")))
        return QStringLiteral("R");
    return QStringLiteral("U");
}

int TZundADOQuery::execSQL()
{
    if (!checksSuspended() && !AskAccess(OnCheckAccess, this, OperationLetter(sql().join('\n'))))
        return -1;
    return execPlain();
}

void TZundADOQuery::doBeforeDelete()
{
    kit::Query::doBeforeDelete();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("D"));
}

void TZundADOQuery::doBeforeEdit()
{
    kit::Query::doBeforeEdit();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("E"));
}

void TZundADOQuery::doBeforeInsert()
{
    kit::Query::doBeforeInsert();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("A"));
}

void TZundADOQuery::doBeforeOpen()
{
    kit::Query::doBeforeOpen();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("R"));
}
