#pragma once
#include <QAbstractTableModel>

namespace kit {

class DataGrid;
class DataSet;
class Field;

// The table model of a DataGrid: every answer comes from the data set at the
// moment it is asked (valueAt / displayTextAt), nothing is copied.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(DataGrid* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Resolves the columns' fields again and resets the views.
    void reset();
    // The same for rows read again. When the columns show the fields they
    // showed before, the titles are left as they are laid out (a reset would
    // lay them out again for nothing). True in that case.
    bool resetRows();
    // Rows came in at the end of a read going on after open.
    void rowsAppended();
    void rowChanged(int row);
    void headerChanged();
    int fieldIndexOf(int column) const;

private:
    DataSet* dataSet() const;
    void resolveFields();
    bool fieldsUnchanged() const;
    DataGrid* m_grid;
    QVector<int> m_fieldIndex; // per column; -1 when the field is missing
    // What the columns were resolved against: the open data set, the names
    // the columns gave and the fields found.
    DataSet* m_resolvedSet = nullptr;
    QVector<QString> m_resolvedNames;
    QVector<const Field*> m_resolvedFields;
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace kit
