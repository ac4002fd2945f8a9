#pragma once
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace kit {

// Keeps chosen properties of a window and of the widgets inside it in an ini
// file, one section per window class. Each stored property is a path:
//   "<P>.Width"                                    the window itself
//   "TreePanel.<P>.Width"                          a widget found by objectName
//   "FormPanel.TabSheet1.GridPanel.<P>.Height"     (the names before the last
//                                                   one only describe nesting)
//   "grid.<P>.Columns.<ForAllItems>.Width"         that property of every column
//   "grid.<P>.Columns.<Item4>.Visible"             of column 4 (from 0)
//   "grid.<P>.Columns.<Item4>"                     every stored property of column 4
// Window properties: Left, Top, Width, Height, WindowState, Font,
// PixelsPerInch (stored, not applied), ActiveControl (the focused widget's
// name). Other widgets: Left, Top, Width, Height, Visible, Font, Text, or any
// Qt property of that name (first letter lower-cased). Columns go through
// the StoredColumns interface: Width, Visible, Index, Title, SortMarker,
// SortIndex. Paths whose widget or property is missing are skipped; values
// that do not read back leave the widget as designed.
class PropStorage {
public:
    // section empty: the window's class name (metaObject) without namespace.
    PropStorage(QWidget* window, const QString& section, QSettings* settings);

    QWidget* window() const { return m_window; }
    QString section() const { return m_section; }
    void setSection(const QString& s) { m_section = s; }
    QSettings* settings() const { return m_settings; }
    void setSettings(QSettings* s) { m_settings = s; }

    QStringList storedProps() const { return m_props; }
    void setStoredProps(const QStringList& props) { m_props = props; }
    void addStoredProp(const QString& path) { m_props << path; }

    // Writes every stored property (the section's old entries are replaced).
    void save();
    // Reads them back; a missing section changes nothing. Runs afterLoadProps.
    void restore();

    std::function<void()> afterLoadProps;
    // The window's place to store (its frame's position and size) when it
    // is not where it now shows; unset or invalid: the frame's own place.
    std::function<QRect()> windowPlace;

    // The dynamic property (true) of a widget in a splitter whose extent was
    // read back from the file.
    static constexpr const char* RestoredExtent = "kitRestoredExtent";

    // The widget a path names (nullptr when absent) and what follows "<P>.".
    struct Target {
        QObject* object = nullptr;
        QString rest; // "Width", "Columns.<ForAllItems>.Width", ...
    };
    Target resolve(const QString& path) const;

private:
    QVariant readProperty(QObject* o, const QString& name) const;
    void writeProperty(QObject* o, const QString& name, const QVariant& v);
    QVariant readColumns(QObject* o, const QString& rest) const;
    void writeColumns(QObject* o, const QString& rest, const QVariant& v);

    QPointer<QWidget> m_window;
    QString m_section;
    QSettings* m_settings;
    QStringList m_props;
};

} // namespace kit
