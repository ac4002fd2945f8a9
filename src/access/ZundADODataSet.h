#pragma once
// Data sets that ask for the right before they open, insert, edit or delete.

#include "kit/data/DataSet.h"

#include <QString>
#include <functional>

// sender: the data set that asks; state: the operation letter ("R", "A",
// "E", "D", "U"); allow: true on entry, set to false to refuse.
using TOnCheckAccess = std::function<void(QObject* sender, const QString& state, bool& allow)>;

// Asks handler (when set) for letter; false when refused.
bool AskAccess(const TOnCheckAccess& handler, QObject* sender, const QString& letter);
// As AskAccess, but a refusal raises the silent kit::Abort.
void RequireAccess(const TOnCheckAccess& handler, QObject* sender, const QString& letter);

class TZundADODataSet : public kit::DataSet {
    Q_OBJECT
public:
    explicit TZundADODataSet(QObject* parent = nullptr);

    // No handler: never refused.
    TOnCheckAccess OnCheckAccess;

protected:
    // The inherited hook first (it runs the data set's own before-event, so
    // its own checks come before the right), then the right.
    void doBeforeDelete() override;
    void doBeforeEdit() override;
    void doBeforeInsert() override;
    void doBeforeOpen() override;
};
