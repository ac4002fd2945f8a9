#pragma once
// What the reference window's tabs share: callbacks that end with their
// owner, remembered rows, pending edits and list filters.

#include <QPointer>

#include <type_traits>
#include <utility>

class QString;

namespace kit {
class DataGrid;
class DataSet;
} // namespace kit

// fn as a callback of an object owner does not outlive: once owner is gone
// the callback does nothing (and answers a default value).
template<typename Owner, typename Fn>
auto WhileAlive(Owner* owner, Fn fn)
{
    return [guard = QPointer<Owner>(owner), fn](auto&&... args) {
        using Result = decltype(fn(std::forward<decltype(args)>(args)...));
        if (!guard) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result();
        }
        return fn(std::forward<decltype(args)>(args)...);
    };
}

// The current row of ds, by keyField (and, failing that, by its number),
// is found again after ds is closed and opened: a bookmark does not outlive
// the rows it was taken from.
void RememberCurrentRow(kit::DataSet* ds, const QString& keyField);

// Posts the record being edited.
void PostPending(kit::DataSet* ds);

// A new record is shown in its whole list, not hidden by a filter.
void ClearListFilter(kit::DataGrid* grid);
