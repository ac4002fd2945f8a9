#pragma once
// The rights model: rights strings per role and target.

#include <QString>

class QWidget;

// Whether a rights string grants the letter (position test, case-sensitive).
bool RightsGrant(const QString& rights, const QString& letter);

// The current role's rights for a target: "READ" for roles 0 and 1000
// without asking the database; otherwise the one Oper row's CodeOper when it
// grants reading, else "". Runs without the rights check; never cached.
QString GetRights(int target);

// The decision of the shared query's rights hook, given the active child
// window (null when there is none): a table window (a TRightsHolder) decides
// by its rights, and a refusal where it may read shows TNS_NO_ACCESS; any
// other window, or none, leaves allow as it came.
void CheckAccessThroughWindow(QWidget* activeChild, const QString& state, bool& allow);
