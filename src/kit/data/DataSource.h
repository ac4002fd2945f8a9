#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace kit {

class DataSet;
class Field;

// Links a data set to the controls that show it. Controls connect to the
// signals; a data set may have several sources.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(DataSet* ds, QObject* parent = nullptr);
    ~DataSource() override;

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* ds);
    // Editing through controls is refused while the source is disabled.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }

    // Editors register a hook that writes their pending input into the
    // record; the data set runs the hooks before it posts or leaves the row,
    // and a hook that throws stops the post or the move.
    void addUpdateRecordHook(const void* owner, std::function<void()> hook);
    void removeUpdateRecordHook(const void* owner);
    void runUpdateRecordHooks();

Q_SIGNALS:
    void dataSetChanged();            // another data set was bound
    void activeChanged(bool active);  // opened or closed
    void dataReset();                 // rows changed as a whole (open, filter, sort, insert, delete...)
    void rowsAppended();              // rows came in after open, at the end; or the read ended
    void rowChanged(int row);         // values of one row (0-based view index) changed
    void fieldChanged(kit::Field* f); // one value of the current row changed
    void scrolled();                  // the current row moved
    void stateChanged();              // browse / edit / insert

private:
    friend class DataSet;
    QPointer<DataSet> m_dataSet;
    bool m_enabled = true;
    std::vector<std::pair<const void*, std::function<void()>>> m_updateHooks;
};

} // namespace kit
