#pragma once
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kit {

class DataSet;

// A column the find dialog can search: its title in the "find in" list and
// the field it reads.
struct FindColumn {
    QString title;
    QString fieldName;
};

// Positions of the two choice lists; the dialog works on these, never on the
// (translated) texts.
enum class FindDirection { Up = 0, Down = 1, All = 2 };
enum class FindMatch { AnyPart = 0, WholeField = 1, FromBeginning = 2 };

// Every text the dialog shows, given by the program in its language.
struct FindDialogTexts {
    QString caption;
    QString textToFind;     // label of the text box
    QString findIn;         // label of the column list
    QString allColumns;     // the list's item for every column
    QString direction;      // label
    QStringList directions; // Up, Down, All, in that order
    QString matching;       // label
    QStringList matchTypes; // any part of field, whole field, from the beginning
    QString caseSensitive;
    QString formatSensitive;
    QString findNext;
    QString cancel;
    QString notFound; // message when nothing (more) is found
};

// The text find dialog of the grids: one non-modal instance for the program.
// It searches the rows of a data set in the order shown (filter and sort
// applied) and moves the data set's cursor to the row found.
//
// Find next starts from the row after the current one (before it, going up);
// "All" goes down to the end and then on from the first row, the current row
// last. Searching every column, the columns of a row are tried in order from
// the one after the column last found. "Format sensitive" compares the text
// shown (two decimals of money, the date format, display hooks); otherwise the
// raw value's text.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);
    ~FindDialog() override;

    // The last one created and still alive.
    static FindDialog* instance();

    void setTexts(const FindDialogTexts& texts);
    FindDialogTexts texts() const { return m_texts; }

    // What to search. currentColumn indexes columns (-1 = all columns); it is
    // selected in the "find in" list.
    void setTarget(DataSet* dataSet, const QList<FindColumn>& columns, int currentColumn);
    DataSet* target() const { return m_dataSet; }
    QList<FindColumn> columns() const { return m_columns; }
    // setTarget, the text to find, then shows the dialog on top, not modal.
    void showFor(DataSet* dataSet, const QList<FindColumn>& columns, int currentColumn, const QString& text);

    QString findText() const;
    void setFindText(const QString& text);
    // -1 = all columns.
    int searchColumn() const;
    void setSearchColumn(int column);
    FindDirection direction() const;
    void setDirection(FindDirection d);
    FindMatch matchType() const;
    void setMatchType(FindMatch m);
    bool isCaseSensitive() const;
    void setCaseSensitive(bool on);
    bool isFormatSensitive() const;
    void setFormatSensitive(bool on);

    // Searches once, as the Find next button does. True when a row was found
    // (the data set stands on it); otherwise the not-found message is shown.
    bool findNext();

    // Told of each find: the view row (0-based) and the column index found, so
    // that a grid can move its cell cursor there.
    std::function<void(int row, int column)> onFound;

    // Whether text matches the find text by the current settings.
    bool matches(const QString& text) const;

    QLineEdit* findEdit() const { return m_edit; }
    QPushButton* findNextButton() const { return m_next; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QString cellText(int row, int fieldIndex) const;
    void applyTexts();

    FindDialogTexts m_texts;
    QPointer<DataSet> m_dataSet;
    QList<FindColumn> m_columns;
    int m_lastColumn = -1; // index into m_columns of the column last found / current
    int m_lastRow = -1;

    QLabel* m_textLabel = nullptr;
    QLabel* m_inLabel = nullptr;
    QLabel* m_directionLabel = nullptr;
    QLabel* m_matchLabel = nullptr;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_in = nullptr;
    QComboBox* m_direction = nullptr;
    QComboBox* m_match = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_format = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace kit
