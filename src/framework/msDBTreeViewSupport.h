#pragma once
// What the units of the tree view share; not for use outside them.
#include "framework/msDBTreeView.h"

#include "kit/ui/Application.h"

#include <QString>

namespace dbtree {

// The fields of the tree's table.
inline const QString kID = QStringLiteral("ID");
inline const QString kOwnerID = QStringLiteral("OwnerID");
inline const QString kType = QStringLiteral("Type");
inline const QString kState = QStringLiteral("State");
inline const QString kTitle = QStringLiteral("Title");

// Counts our own selection and expansion changes, so the slots leave them alone.
struct Quiet {
    int& n;
    explicit Quiet(int& c)
        : n(c)
    {
        ++n;
    }
    ~Quiet() { --n; }
};

} // namespace dbtree

template<class F>
void TmsDBTreeView::guarded(F&& f)
{
    try {
        f();
    } catch (...) {
        kit::handleException(std::current_exception());
    }
}
