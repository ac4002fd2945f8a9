#pragma once
#include <QList>
#include <QString>

class QWidget;

namespace kit {

// Names for screen readers and for tests that drive the program over the
// accessibility bus. Qt names a control by its own text, its buddy label or
// the group box it sits in; our windows mostly place a label beside or above
// an editor without making it the buddy, put text-less buttons into line
// edits and grids under no label at all. So every control that takes input
// is named from what a sighted user reads next to it, and every window in
// the frame's working area by its caption.
//
// The first of these that gives a text names a control:
//   - the line edit or list of a combo box or spin box: the box's name;
//   - a button: a real text of its own, else its action's tip or text;
//     an edit button inside an editor whose tip is only a sign ("..."):
//     the editor's name followed by the sign;
//   - its buddy label; the label of its form layout row; the label just
//     before it in its box or grid layout; a label beside it on the left on
//     the same line, else just above it (windows that place by coordinates);
//   - the title of the group box where it is the only control of its kind
//     to name (grids, lists and trees one kind, the other controls another);
//   - a grid, list or tree: the caption of the page, else of the window,
//     where it is the only one;
//   - its placeholder text, its tool tip, its status tip.
// A window inside the working area (an MDI child) is named by its caption.
// Returns an empty text when nothing names the control (or it needs no name).
QString accessibleNameFor(const QWidget* w);

// Gives w the name the rule finds, unless w carries a name set elsewhere.
// A name the rule gave earlier is brought up to date.
void nameAccessibly(QWidget* w);
// The same for many widgets at once (the siblings of each parent are looked
// at once for all of them).
void nameAccessibly(const QList<QWidget*>& widgets);

// Names every widget of the application as it shows (and again as it takes
// the focus), and a child window again when its caption changes; combo boxes
// read their name as the name and their text as the value. The kit's
// application object calls it; calling it again does nothing.
void installAccessibleNames();

} // namespace kit
