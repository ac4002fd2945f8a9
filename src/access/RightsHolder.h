#pragma once
// What a table window offers the rights check: the main window finds it on
// the active child window (dynamic_cast from the child's widget) and lets it
// judge the statements of the shared query.

#include <QString>

class TRightsHolder {
public:
    virtual ~TRightsHolder() = default;
    // Whether the rights of the tab shown contain the letter.
    virtual bool HasRight(const QString& letter) const = 0;
    // The rights string of the tab shown ("" none, "READ" all).
    virtual QString GetRightsString() const = 0;
};
