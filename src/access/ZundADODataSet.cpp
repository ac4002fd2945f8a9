/*
 * Puts a question to OnCheckAccess into the hooks that run before an open, insert, edit or delete.
 * The handler may clear a flag, and a cleared flag becomes kit::Abort, which leaves the hook as an
 * exception. While checksSuspended() holds the question is skipped, but the inherited hook still
 * runs.
 */
#include "access/ZundADODataSet.h"

#include "kit/ui/Abort.h"

bool AskAccess(const TOnCheckAccess& handler, QObject* sender, const QString& letter)
{
    // Starts as granted, so a handler that leaves allow alone has said yes.
    bool allow = true;
    if (handler)
        handler(sender, letter, allow);
    return allow;
}

void RequireAccess(const TOnCheckAccess& handler, QObject* sender, const QString& letter)
{
    if (!AskAccess(handler, sender, letter))
        throw kit::Abort();
}

TZundADODataSet::TZundADODataSet(QObject* parent)
    : kit::DataSet(parent)
{ }

void TZundADODataSet::doBeforeDelete()
{
    kit::DataSet::doBeforeDelete();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("D"));
}

void TZundADODataSet::doBeforeEdit()
{
    kit::DataSet::doBeforeEdit();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("E"));
}

void TZundADODataSet::doBeforeInsert()
{
    kit::DataSet::doBeforeInsert();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("A"));
}

void TZundADODataSet::doBeforeOpen()
{
    kit::DataSet::doBeforeOpen();
    if (!checksSuspended())
        RequireAccess(OnCheckAccess, this, QStringLiteral("R"));
}
