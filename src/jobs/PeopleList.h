#pragma once
// The people list of the personnel tab: the people beside the page control
// of the three personnel sub-tabs, with its tool panel (the person filter
// of the sub-tabs' grids and the person's card in the reference window).
// It tells the sub-tabs which person is chosen and when the filter is
// asked; showing the tab opens the person lookup of their record panels.

#include <QObject>
#include <QString>
#include <QVariant>

class QAction;
class QSplitter;
class QToolButton;
class QWidget;
class TJobContext;
class TZundADODataSet;
class TZundDBGrid;

namespace kit {
class DataSource;
class TabSheet;
} // namespace kit

// Toggles a grid's person filter: the filter-row value of the FIO column
// becomes value, or is cleared when it was value already.
void TogglePersonFilter(TZundDBGrid* grid, const QString& value);

class TPeopleList : public QObject {
    Q_OBJECT
public:
    TPeopleList(TJobContext& frame, kit::TabSheet* sheet, QObject* parent);

    // Where the frame puts the sub-tabs' page control.
    QWidget* pagesPanel() const { return m_pagesPanel; }
    // The people of the record panels' person editors.
    kit::DataSource* personSource() const { return m_personSource; }
    void Translate();
    // Sets the list aside for a page that needs the width (the splitter
    // keeps its sizes for when it comes back).
    void SetListShown(bool shown);
    // The filter-row value that stands for exactly this name.
    static QString FilterValue(const QString& fio);

signals:
    // The list moved to another person (null: none).
    void personChosen(const QVariant& person);
    // The sub-tabs' grids toggle their filter on this value.
    void filterAsked(const QString& value);

private:
    void BuildList();
    void Activate(bool shown);
    void AskFilter();
    void OpenCard();
    void TellPerson();
    void LabelPersons();

    TJobContext& m_frame;
    kit::TabSheet* m_sheet;
    QSplitter* m_split = nullptr;
    QWidget* m_listPanel = nullptr;
    QWidget* m_pagesPanel = nullptr;
    QWidget* m_tools = nullptr;
    TZundDBGrid* m_grid = nullptr;
    QAction* m_filter = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_cardButton = nullptr;
    TZundADODataSet* m_persons = nullptr;
    kit::DataSource* m_personSource = nullptr;
};
