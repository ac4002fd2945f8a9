#pragma once
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

class QListWidget;

namespace kit {

// One cell of the filter row: a line edit whose typing is committed after a
// short pause (or at once on Enter), with an optional drop-down list of
// values. An expression that cannot be read is marked red with the reason
// in its tool tip.
class FilterCell : public QLineEdit {
    Q_OBJECT
public:
    explicit FilterCell(int column, QWidget* parent = nullptr);

    int column() const { return m_column; }
    void setColumn(int c) { m_column = c; }

    // Sets the text without committing it.
    void setFilterText(const QString& text);

    void setValueList(const QStringList& values) { m_values = values; }
    QStringList valueList() const { return m_values; }
    // Asks the owner to fill the list (listRequested), then shows it when it
    // is not empty. Returns whether it shows.
    bool showValueList();
    QListWidget* popup() const { return m_popup; }
    // Puts a value of the list into the cell and commits it (as a click on it).
    void chooseValue(const QString& value);

    void setInvalid(bool invalid, const QString& reason = QString());
    bool isInvalid() const { return m_invalid; }
    // A column that takes no filter shows no cell (and leaves its narrow
    // section clear).
    void setOffered(bool offered) { m_offered = offered; }
    bool isOffered() const { return m_offered; }

    static constexpr int debounceMs = 200;

Q_SIGNALS:
    void committed(int column);
    void listRequested(int column);
    void tabPressed(int column, bool backwards);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_column;
    QTimer m_debounce;
    QStringList m_values;
    QListWidget* m_popup = nullptr;
    bool m_invalid = false;
    bool m_offered = true;
};

} // namespace kit
