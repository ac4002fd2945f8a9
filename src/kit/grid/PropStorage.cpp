/*
 * Saves and restores chosen properties of a window and its child objects in one QSettings group,
 * driven by a list of path strings. save() and restore() walk the same list: resolve() splits a
 * path into the object it names and the property text after the marker. A "Columns." prefix on
 * that text sends it to readColumns or writeColumns, anything else to readProperty or
 * writeProperty. Values are applied in list order, so the window's own size belongs before the
 * sizes of panels inside it.
 */
#include "PropStorage.h"
#include "StoredColumns.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLayout>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSplitter>

#include <algorithm>

namespace kit {

namespace {

const QString kP = QStringLiteral("<P>");
const QString kAll = QStringLiteral("<ForAllItems>");

// An MDI child is placed by its QMdiSubWindow; the widget's own pos() is just its offset inside
// that frame. Reading and writing must use the same frame, or a stored position would not match
// the restored one.
QWidget* frameOf(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return sub;
    return w;
}

QRect normalRect(QWidget* f)
{
    // In these states the present size does not tell where the window returns to, so the normal
    // geometry is taken. If Qt has none recorded, the current rectangle serves instead.
    if (f->isMaximized() || f->isMinimized() || f->isFullScreen())
        return f->normalGeometry().isValid() ? f->normalGeometry() : QRect(f->pos(), f->size());
    return QRect(f->pos(), f->size());
}

// Width or height of a widget that lives in a splitter is the splitter's business.
bool setSplitterExtent(QWidget* w, bool width, int value)
{
    auto* sp = qobject_cast<QSplitter*>(w->parentWidget());
    if (!sp || (sp->orientation() == Qt::Horizontal) != width)
        return false;
    int i = sp->indexOf(w);
    QList<int> sizes = sp->sizes();
    if (i < 0 || i >= sizes.size())
        return false;
    // The neighbour pays for the change, so the total stays the same: sizes 200 and 600 with value
    // 300 give 300 and 500. The last pane borrows from the one before it, and a lone pane has no
    // neighbour to adjust.
    const int delta = value - sizes[i];
    sizes[i] = value;
    int other = i + 1 < sizes.size() ? i + 1 : i - 1;
    if (other >= 0 && other != i)
        sizes[other] = qMax(0, sizes[other] - delta);
    sp->setSizes(sizes);
    // So that a window fitting its splitters by itself leaves this one as stored.
    w->setProperty(PropStorage::RestoredExtent, true);
    return true;
}

// The least extent worth restoring: a stored zero (a panel never laid out
// when it was saved) or a sliver would hide its list for good. A panel with
// a list must show its head and three rows.
int usableExtent(QWidget* w, bool width)
{
    const QSize hint = w->minimumSizeHint();
    int least = std::max(width ? hint.width() : hint.height(), 8);
    if (!width) {
        QAbstractItemView* view = qobject_cast<QAbstractItemView*>(w);
        if (!view)
            view = w->findChild<QAbstractItemView*>();
        if (view) {
            const int line = view->fontMetrics().height() + 6;
            // One line for the head and three for rows. With a font height of 16 and a frame of 1,
            // line is 22 and the least height 4 * 22 + 2 = 90, so writeProperty ignores a stored
            // height of 60.
            least = std::max(least, 4 * line + 2 * view->frameWidth());
        }
    }
    return least;
}

// Goes through text because an INI file gives numbers back as strings, while a value not yet
// reloaded may still be an int. Both end as the same decimal text.
int toInt(const QVariant& v, bool* ok)
{
    return v.toString().toInt(ok);
}

// A plain string converts to a list of one entry, so a value that comes back as a single string is
// parsed like a longer list.
QStringList keyValues(const QVariant& v)
{
    return v.toStringList();
}

} // namespace

PropStorage::PropStorage(QWidget* window, const QString& section, QSettings* settings)
    : m_window(window)
    , m_section(section)
    , m_settings(settings)
{
    // Windows of one class share a section unless the caller names one. "a::b::Form" becomes
    // "Form". The class name is read here, so inside a base class constructor it would still be
    // the base's name.
    if (m_section.isEmpty() && window) {
        m_section = QString::fromLatin1(window->metaObject()->className());
        int colon = int(m_section.lastIndexOf(':'));
        if (colon >= 0)
            m_section = m_section.mid(colon + 1);
    }
}

// A path without the marker, or a window already destroyed, gives a null object, which save() and
// restore() skip. "TreePanel.<P>.Width" yields the name "TreePanel" and the rest "Width"; the dots
// on both sides of the marker are cut off.
PropStorage::Target PropStorage::resolve(const QString& path) const
{
    Target t;
    if (!m_window)
        return t;
    const int p = int(path.indexOf(kP));
    if (p < 0)
        return t;
    QString names = path.left(p);
    if (names.endsWith('.'))
        names.chop(1);
    t.rest = path.mid(p + kP.size());
    if (t.rest.startsWith('.'))
        t.rest.remove(0, 1);
    if (names.isEmpty()) {
        t.object = m_window;
        return t;
    }
    const QStringList parts = names.split('.');
    const QString last = parts.last();
    // Prefer a widget whose named ancestors match the path; any one with
    // the name otherwise.
    const QList<QObject*> found = m_window->findChildren<QObject*>(last);
    QObject* best = nullptr;
    for (QObject* o : found) {
        // Ancestors are matched from the innermost name outwards, passing over those that differ,
        // so containers missing from the path do no harm. For "FormPanel.TabSheet1.GridPanel" k
        // starts at 1 (TabSheet1), goes to 0 (FormPanel) and ends at -1 when both were met. A
        // single name starts at -1 and takes the first hit.
        int k = int(parts.size()) - 2;
        for (QObject* a = o->parent(); a && a != m_window && k >= 0; a = a->parent())
            if (a->objectName() == parts[k])
                --k;
        if (k < 0) {
            best = o;
            break;
        }
        if (!best)
            best = o;
    }
    t.object = best;
    return t;
}

QVariant PropStorage::readProperty(QObject* o, const QString& name) const
{
    const QString n = name.toLower();
    auto* w = qobject_cast<QWidget*>(o);
    if (w && o == m_window) {
        QWidget* f = frameOf(w);
        // A valid rectangle from the callback overrides the frame for all four place values, so
        // they stay consistent with each other. Names not handled in this block, such as Font,
        // fall through to the general widget code below.
        const QRect given = windowPlace ? windowPlace() : QRect();
        const QRect r = given.isValid() ? given : normalRect(f);
        if (n == "left")
            return r.x();
        if (n == "top")
            return r.y();
        if (n == "width")
            return r.width();
        if (n == "height")
            return r.height();
        // Being active is a matter of focus at the time of saving, not of layout, so that bit is
        // dropped.
        if (n == "windowstate")
            return int(f->windowState() & ~Qt::WindowActive);
        if (n == "pixelsperinch")
            return w->logicalDpiY();
        if (n == "activecontrol") {
            QWidget* fw = w->focusWidget();
            return fw && w->isAncestorOf(fw) ? fw->objectName() : QString();
        }
    }
    if (w) {
        if (n == "left")
            return w->x();
        if (n == "top")
            return w->y();
        if (n == "width")
            return w->width();
        if (n == "height")
            return w->height();
        // isVisible() would be false for a widget on a tab page that is not showing. isHidden()
        // tells whether the widget itself was hidden.
        if (n == "visible")
            return !w->isHidden();
        if (n == "font")
            return w->font().toString();
    }
    QString qtName = name;
    if (!qtName.isEmpty())
        qtName[0] = qtName[0].toLower();
    // An unknown name gives an invalid QVariant, which save() does not write.
    const QVariant v = o->property(qtName.toLatin1().constData());
    return v;
}

void PropStorage::writeProperty(QObject* o, const QString& name, const QVariant& v)
{
    const QString n = name.toLower();
    auto* w = qobject_cast<QWidget*>(o);
    bool ok = false;
    if (w && o == m_window) {
        QWidget* f = frameOf(w);
        if (n == "left" || n == "top") {
            int x = toInt(v, &ok);
            // Left and Top are separate paths, so each moves along one axis and keeps the other
            // coordinate as it is now.
            if (ok)
                f->move(n == "left" ? x : f->x(), n == "top" ? x : f->y());
            return;
        }
        if (n == "width" || n == "height") {
            int x = toInt(v, &ok);
            if (ok && x > 0) {
                f->resize(n == "width" ? x : f->width(), n == "height" ? x : f->height());
                // Panels restored next are measured inside the new size.
                if (w->layout())
                    w->layout()->activate();
            }
            return;
        }
        if (n == "windowstate") {
            int s = toInt(v, &ok);
            if (ok)
                f->setWindowState(Qt::WindowStates(s) &
                                  (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
            return;
        }
        if (n == "pixelsperinch")
            return; // Qt scales by itself; kept only so the section is complete
        if (n == "activecontrol") {
            // An empty name is stored when no named child had the focus. Without the test for it,
            // findChild could return a child nobody chose.
            if (auto* target = w->findChild<QWidget*>(v.toString()); target && !v.toString().isEmpty())
                target->setFocus();
            return;
        }
    }
    if (w) {
        if (n == "left" || n == "top") {
            int x = toInt(v, &ok);
            if (ok)
                w->move(n == "left" ? x : w->x(), n == "top" ? x : w->y());
            return;
        }
        if (n == "width" || n == "height") {
            const bool isWidth = n == "width";
            int x = toInt(v, &ok);
            if (!ok || x < usableExtent(w, isWidth))
                return;
            if (setSplitterExtent(w, isWidth, x))
                return;
            if (isWidth) {
                // Equal minimum and maximum mean a fixed width, and resize() would be held to the
                // old one. Setting a new fixed width changes the value and keeps the widget fixed.
                if (w->minimumWidth() == w->maximumWidth())
                    w->setFixedWidth(x);
                else
                    w->resize(x, w->height());
            } else {
                if (w->minimumHeight() == w->maximumHeight())
                    w->setFixedHeight(x);
                else
                    w->resize(w->width(), x);
            }
            return;
        }
        if (n == "visible") {
            const QString t = v.toString().toLower();
            // A stored bool reads back as "true" or "false". Text other than "true" or "1" hides
            // the widget.
            w->setVisible(t == "true" || t == "1");
            return;
        }
        if (n == "font") {
            QFont f;
            if (f.fromString(v.toString()))
                w->setFont(f);
            return;
        }
    }
    QString qtName = name;
    if (!qtName.isEmpty())
        qtName[0] = qtName[0].toLower();
    const QByteArray key = qtName.toLatin1();
    // setProperty() with an undeclared name would quietly create a dynamic property, so names the
    // class does not declare are dropped.
    if (o->metaObject()->indexOfProperty(key.constData()) >= 0)
        o->setProperty(key.constData(), v);
}

// rest: "Columns.<ForAllItems>.Width", "Columns.<Item4>.Visible", "Columns.<Item4>"
QVariant PropStorage::readColumns(QObject* o, const QString& rest) const
{
    // StoredColumns is reached by a cross-cast from QObject, so an object that does not implement
    // it simply has no columns to store.
    auto* cols = dynamic_cast<StoredColumns*>(o);
    if (!cols)
        return {};
    const QStringList parts = rest.split('.');
    if (parts.size() < 2)
        return {};
    const QString item = parts[1];
    const QString prop = parts.mid(2).join('.');
    const QStringList props = prop.isEmpty() ? StoredColumns::allColumnProperties() : QStringList {prop};
    if (item == kAll) {
        QStringList out;
        for (int i = 0; i < cols->storedColumnCount(); ++i)
            for (const QString& p : props) {
                // Each entry carries the column's key rather than its number, so it still finds
                // its column after the order changes. With a property in the path an entry reads
                // "KEY=120"; without one the name is added, as in "KEY|Width=120".
                QVariant v = cols->storedColumnProperty(i, p);
                if (v.isValid())
                    out << cols->storedColumnKey(i) + (prop.isEmpty() ? '|' + p : QString()) + '=' +
                            v.toString();
            }
        return out;
    }
    static const QRegularExpression itemRe(QStringLiteral("^<Item(\\d+)>$"));
    auto m = itemRe.match(item);
    if (!m.hasMatch())
        return {};
    const int i = m.captured(1).toInt();
    if (i < 0 || i >= cols->storedColumnCount())
        return {};
    if (!prop.isEmpty())
        return cols->storedColumnProperty(i, prop);
    QStringList out;
    for (const QString& p : props) {
        QVariant v = cols->storedColumnProperty(i, p);
        // The column is already fixed by the path, so the entries need no key: "Width=120".
        if (v.isValid())
            out << p + '=' + v.toString();
    }
    return out;
}

void PropStorage::writeColumns(QObject* o, const QString& rest, const QVariant& v)
{
    auto* cols = dynamic_cast<StoredColumns*>(o);
    if (!cols)
        return;
    const QStringList parts = rest.split('.');
    if (parts.size() < 2)
        return;
    const QString item = parts[1];
    const QString prop = parts.mid(2).join('.');

    struct Entry {
        int column;
        QString prop;
        QString value;
    };
    // Entries are collected first and applied in one pass at the end, because they must be sorted
    // before the first column is touched.
    QList<Entry> entries;
    if (item == kAll) {
        for (const QString& kv : keyValues(v)) {
            // The first "=" ends the key, so a value such as a title may itself contain "=".
            int eq = int(kv.indexOf('='));
            if (eq < 0)
                continue;
            QString key = kv.left(eq), p = prop;
            if (prop.isEmpty()) {
                // The last "|" separates the property, so a key may contain that character too.
                int bar = int(key.lastIndexOf('|'));
                if (bar < 0)
                    continue;
                p = key.mid(bar + 1);
                key = key.left(bar);
            }
            // The first column whose key matches takes the value. An entry for a column that no
            // longer exists matches none and is dropped.
            for (int i = 0; i < cols->storedColumnCount(); ++i)
                if (cols->storedColumnKey(i).compare(key, Qt::CaseInsensitive) == 0) {
                    entries << Entry {i, p, kv.mid(eq + 1)};
                    break;
                }
        }
    } else {
        static const QRegularExpression itemRe(QStringLiteral("^<Item(\\d+)>$"));
        auto m = itemRe.match(item);
        if (!m.hasMatch())
            return;
        const int i = m.captured(1).toInt();
        if (i < 0 || i >= cols->storedColumnCount())
            return;
        if (!prop.isEmpty()) {
            entries << Entry {i, prop, v.toString()};
        } else {
            for (const QString& kv : keyValues(v)) {
                int eq = int(kv.indexOf('='));
                if (eq > 0)
                    entries << Entry {i, kv.left(eq), kv.mid(eq + 1)};
            }
        }
    }
    // Places on screen go in ascending order so that each lands where it was.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const bool ai = a.prop.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0;
        const bool bi = b.prop.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0;
        // Index entries go before all others and are compared as numbers, since as text "10" would
        // come before "9". Values 2, 0 and 1 are applied as 0, 1, 2. The remaining entries compare
        // equal, and the stable sort keeps them in stored order.
        if (ai != bi)
            return ai;
        if (ai)
            return a.value.toInt() < b.value.toInt();
        return false;
    });
    for (const Entry& e : entries)
        cols->setStoredColumnProperty(e.column, e.prop, e.value);
}

void PropStorage::save()
{
    // m_window is a QPointer and turns null when the window is destroyed. m_settings is a raw
    // pointer, so the settings object must outlive its use here.
    if (!m_settings || !m_window)
        return;
    m_settings->beginGroup(m_section);
    // The size of a part never shown in this run is no measure: it keeps
    // the value it had (or none, on a first run).
    QHash<QString, QVariant> kept;
    // The old values must be read before the section is cleared below, or there would be nothing
    // to fall back on.
    for (const QString& path : m_props)
        if (m_settings->contains(path))
            kept.insert(path, m_settings->value(path));
    // An empty key removes everything in the current group, so entries for paths no longer in the
    // list do not linger.
    m_settings->remove(QString());
    for (const QString& path : m_props) {
        Target t = resolve(path);
        if (!t.object || t.rest.isEmpty())
            continue;
        QVariant v;
        auto* w = qobject_cast<QWidget*>(t.object);
        const QString n = t.rest.toLower();
        const bool extent = n == QLatin1String("width") || n == QLatin1String("height");
        // Qt polishes a widget before it is first shown, so an unpolished one still has a size no
        // layout settled. The window itself is exempt and is always measured.
        if (extent && w && w != m_window && !w->testAttribute(Qt::WA_WState_Polished))
            v = kept.value(path);
        else
            v = t.rest.startsWith(QLatin1String("Columns.")) ? readColumns(t.object, t.rest)
                                                             : readProperty(t.object, t.rest);
        if (v.isValid())
            m_settings->setValue(path, v);
    }
    m_settings->endGroup();
    m_settings->sync();
}

void PropStorage::restore()
{
    if (!m_settings || !m_window)
        return;
    m_settings->beginGroup(m_section);
    for (const QString& path : m_props) {
        // A path with no stored value is passed over, which leaves the widget as designed on a
        // first run.
        if (!m_settings->contains(path))
            continue;
        Target t = resolve(path);
        if (!t.object || t.rest.isEmpty())
            continue;
        const QVariant v = m_settings->value(path);
        if (t.rest.startsWith(QLatin1String("Columns.")))
            writeColumns(t.object, t.rest, v);
        else
            writeProperty(t.object, t.rest, v);
    }
    m_settings->endGroup();
    // Runs after endGroup(), so the callback can read the settings from outside this section. It
    // also runs when nothing was stored, but not when the early return above was taken.
    if (afterLoadProps)
        afterLoadProps();
}

} // namespace kit
