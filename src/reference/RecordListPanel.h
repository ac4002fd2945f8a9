#pragma once
// A list of fixed height over a record panel, with a bar between them that
// changes the list's height when dragged. The list keeps the height chosen
// for it (the designed one, the stored one, or dragged) while the tab has
// room; on a lower tab it gives way, down to a few rows, before the record
// panel has to scroll. The chosen height is what the layout stores.

#include <QList>
#include <QObject>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kit {
class DataGrid;
} // namespace kit

class TRecordListPanel : public QObject {
    Q_OBJECT
public:
    // Builds the list panel into holder's layout; the grid, then the bar and
    // the record panel follow it, in that order (the focus goes so too).
    TRecordListPanel(QWidget* holder, QVBoxLayout* layout, const QString& listName, int designHeight,
                     QObject* owner);
    void setGrid(kit::DataGrid* grid);
    void AddRecordPanel(const QString& barName, const QString& recordName);

    // The list panel (holding grid) and the record panel's content.
    QWidget* list() const;
    QScrollArea* record() const;
    QWidget* recordContent() const;

    // Height of the list as the tab's room allows.
    void Fit();
    // The list at its chosen height (the layout is stored or read with it).
    void ShowChosenHeight();
    // The height the list has now is the chosen one (after a stored layout).
    void TakeShownHeight();

    // Building blocks of the record panels.
    static constexpr int EditorHeight = 24;
    static QLabel* NewLabel(QWidget* panel, const QString& name, const QString& designText, int left,
                            int top);
    static void PlaceEditor(QWidget* editor, const QString& name, int left, int top, int width,
                            int height = 0);

    // The record panel's rows, top to bottom: labels over their editors, the
    // rows as high as the font needs, so a panel shows whole where it can.
    struct Cell {
        QLabel* label;
        QWidget* editor;
        int designHeight;
    };
    using Row = QList<Cell>;
    void StackRows(const QList<Row>& rows);

Q_SIGNALS:
    // The record panel's viewport changed its size.
    void recordResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BarEvent(QEvent* event);

    QWidget* m_holder;
    QVBoxLayout* m_layout;
    QWidget* m_list;
    QWidget* m_bar = nullptr;
    QScrollArea* m_record = nullptr;
    kit::DataGrid* m_grid = nullptr;
    int m_chosenHeight;
    int m_dragStartY = -1;
    int m_dragStartHeight = 0;
};
