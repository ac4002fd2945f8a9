#pragma once
// A query that asks for the right before it opens, inserts, edits, deletes
// or executes a statement.

#include "access/ZundADODataSet.h"

class TZundADOQuery : public kit::Query {
    Q_OBJECT
public:
    explicit TZundADOQuery(QObject* parent = nullptr);

    TOnCheckAccess OnCheckAccess;

    // Asks for the letter of the statement, then executes it; -1 without
    // executing (and without an error) when refused.
    int execSQL() override;
    int ExecSQL() { return execSQL(); }
    // Executes without asking.
    int execSQLUnchecked()
    {
        kit::ChecksSuspended plain(*this);
        return execSQL();
    }

    // The letter a statement asks for, by the first word found anywhere in
    // its lower-cased text: insert A, update E, delete D, select R, else U.
    static QString OperationLetter(const QString& sql);

protected:
    void doBeforeDelete() override;
    void doBeforeEdit() override;
    void doBeforeInsert() override;
    void doBeforeOpen() override;
};
