#pragma once
// Brings the database up to the schema this version needs. Every step is
// safe to repeat, so there are no per-version steps: all run every time.

#include <QDate>
#include <QString>

// Sets DatabaseUpgraded; first writes a checked copy of the database next to
// it (UpgradeCopyPath; no copy, no upgrade), then adds ObjectTree.Path when missing; re-creates
// PivotView with its labels in the current language; renames the currencies
// 2, 3 and 4. Every statement goes through the shared query with the rights
// check; engine errors (but those of the probe and the drop) propagate.
void UpgradeDatabase();

// The creation statement of PivotView, its labels translated now.
QString PivotViewSql();
