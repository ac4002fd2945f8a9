#pragma once
#include <QString>
#include <QVariant>

namespace kit {

// What the property storage reads and writes of a widget with columns
// ("grid.<P>.Columns.<ForAllItems>.Width"). Property names: "Width",
// "Visible", "Index" (place on screen), "Title", "SortMarker" (0 none,
// 1 down, 2 up), "SortIndex".
class StoredColumns {
public:
    virtual ~StoredColumns() = default;
    virtual int storedColumnCount() const = 0;
    // A name that finds the same column again after a restart (its field).
    virtual QString storedColumnKey(int column) const = 0;
    // An invalid QVariant: no such property.
    virtual QVariant storedColumnProperty(int column, const QString& property) const = 0;
    virtual bool setStoredColumnProperty(int column, const QString& property, const QVariant& value) = 0;
    // Property names a whole item ("<Item4>" alone) stands for.
    static QStringList allColumnProperties()
    {
        return {QStringLiteral("Index"), QStringLiteral("Visible"),    QStringLiteral("Width"),
                QStringLiteral("Title"), QStringLiteral("SortMarker"), QStringLiteral("SortIndex")};
    }
};

} // namespace kit
