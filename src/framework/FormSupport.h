#pragma once
// What the table windows share about their lists and the focus.

#include <QColor>

class QString;
class QWidget;

namespace kit {
class DataSet;
} // namespace kit

// The colour of money totals and of the current row of a focused grid.
inline const QColor MoneyGreen {192, 220, 192};

// True when w is container itself or lies inside it.
bool IsInside(const QWidget* w, const QWidget* container);

// Opens ds unless it is open already. An open that fails shows one error box
// naming what (the caption of the tab or list) with the reason and leaves ds
// closed, so the rest of the window goes on working; a cancelled busy wait
// says nothing more. A list that goes on failing is told once, then only
// logged, until it opens again. True when ds is open afterwards.
bool OpenList(kit::DataSet* ds, const QString& what);

// Closes ds; a failure is shown the same way (a close that fails loses
// nothing typed: the record was posted or cancelled before).
void CloseList(kit::DataSet* ds, const QString& what);
