#pragma once
// A tab of the job window that only shows: a read-only grid with a filter
// row over one view of every object, whatever object is selected. The tab
// builds and owns its widgets and its view; showing the tab opens the view,
// hiding it closes it (a view that cannot be opened is named in one message).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

class TJobContext;
class TZundADODataSet;
class TZundDBGrid;

namespace kit {
class Connection;
class DataSet;
class DataSource;
class TabSheet;
} // namespace kit

class TGridTab : public QObject {
    Q_OBJECT
public:
    // The object names of the tab's parts (the stored layouts know them).
    struct Names {
        QString box;       // fills the tab sheet
        QString gridPanel; // between the box and the grid; empty: none
        QString grid;
        QString view;
        QString viewSource;
    };

    // The view reads every row of viewName, with a line the filter row replaces.
    TGridTab(TJobContext& frame, kit::TabSheet* sheet, const Names& names, const char* viewName,
             QObject* parent);
    ~TGridTab() override = default;

    kit::TabSheet* sheet() const { return m_sheet; }
    kit::DataSet* view() const;
    virtual void Activate(bool shown);
    // The layout kept between runs, below the tab sheet's path.
    QStringList storedProperties() const;
    virtual void Translate();

protected:
    TZundDBGrid* grid() const { return m_grid; }
    kit::Connection* connection() const;
    // The view reads every row of source ("View" or "(select ...) as View").
    void setSource(const QString& source);
    // The view's column labels, as FieldLabels takes them.
    void setFieldLabels(const char* spec);

private:
    void ApplyLabels();

    kit::TabSheet* m_sheet;
    TZundADODataSet* m_view = nullptr;
    QWidget* m_box = nullptr;
    QWidget* m_gridPanel = nullptr;
    TZundDBGrid* m_grid = nullptr;
    QList<std::pair<QString, QString>> m_labels;
};
