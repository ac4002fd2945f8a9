// The save command's file types and its progress bar: the sixth type
// writes an Excel 2007+ workbook, the five before it keep their places, and
// Cancel on a long export leaves the old file as it was.

#include "framework/GridExport.h"
#include "kit/grid/ExportTable.h"
#include "kit/grid/TableSource.h"
#include "kit/ui/Progress.h"
#include "shared/Translation.h"
#include "support/TestProgram.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Rows made on demand: a number and a text.
class Rows : public kit::TableSource {
public:
    // The count alone decides the size of the table, so 20000 rows cost no memory and no database.
    explicit Rows(int rows)
        : m_rows(rows)
    { }
    int columnCount() const override { return 2; }
    QString title(int c) const override { return c ? QStringLiteral("Текст") : QStringLiteral("N"); }
    kit::FieldType type(int c) const override { return c ? kit::FieldType::String : kit::FieldType::Integer; }
    int rowCount() const override { return m_rows; }
    // The number column gives a real integer here and its digits in text(), so an export can write
    // either a typed value or a string.
    QVariant value(int r, int c) const override { return c ? QVariant(text(r, c)) : QVariant(r); }
    QString text(int r, int c) const override
    {
        return c ? QStringLiteral("строка %1").arg(r) : QString::number(r);
    }

private:
    int m_rows;
};

// A file that can't be opened reads as empty, which then fails the comparisons instead of passing
// unnoticed.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The tests compare filters and labels with TranslateKey(), so the language has to be open
    // before the first of them.
    void initTestCase() { QVERIFY(openTestLanguage()); }

    void filtersKeepTheFiveAndAddTheWorkbook()
    {
        const QStringList filters = ExportFilters();
        QCOMPARE(filters.size(), 6);
        // The order is the point: the chosen type is passed on as a position counted from 1, so
        // moving an entry would make a number mean another format.
        const char* ends[] = {"|*.TXT", "|*.CSV", "|*.HTM", "|*.RTF", "|*.XLS", "|*.XLSX"};
        for (int i = 0; i < 6; ++i)
            QVERIFY2(filters[i].endsWith(QLatin1String(ends[i])), qPrintable(filters[i]));
        // The constant counts from 1 and the list from 0: type 6 is entry 5.
        QCOMPARE(filters[XlsxFilterIndex - 1], TranslateKey("TNS_EXPORT_FILTER_XLSX"));
        QVERIFY(filters[5].contains("(*.xlsx)"));
    }

    void fileNamesFollowTheChosenType_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("csv") << "report" << 2 << "report.csv";
        QTest::newRow("xls") << "report" << 5 << "report.xls";
        QTest::newRow("xlsx") << "report" << 6 << "report.xlsx";
        // An ending that already fits the type is kept, whatever its letter case.
        QTest::newRow("xlsx kept") << "Book.XLSX" << 6 << "Book.XLSX";
        // An ending of another type is not replaced but added to, so the name still tells what was
        // written.
        QTest::newRow("xls name with the xlsx type") << "old.xls" << 6 << "old.xls.xlsx";
        QTest::newRow("xlsx name with the xls type") << "new.xlsx" << 5 << "new.xlsx.xls";
    }
    void fileNamesFollowTheChosenType()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QCOMPARE(ExportFileNameFor(chosen, filter), written);
    }

    void exportShowsProgressAndCancelKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("cancelAt");
        QTest::addColumn<bool>("shown");
        // A cancelAt of -1 stands for no cancel. 1000 rows end without a progress task, 20000 get
        // one.
        QTest::newRow("few rows: no bar") << 2 << 1000 << qint64(-1) << false;
        QTest::newRow("csv, many rows") << 2 << 20000 << qint64(-1) << true;
        QTest::newRow("csv cancelled") << 2 << 20000 << qint64(5000) << true;
        QTest::newRow("xlsx, many rows") << 6 << 20000 << qint64(-1) << true;
        QTest::newRow("xlsx cancelled") << 6 << 20000 << qint64(10000) << true;
        QTest::newRow("html cancelled") << 3 << 20000 << qint64(7000) << true;
    }
    void exportShowsProgressAndCancelKeepsTheOldFile()
    {
        QFETCH(int, filter);
        QFETCH(int, rows);
        QFETCH(qint64, cancelAt);
        QFETCH(bool, shown);
        // The row's tag and type go into the name, so no case finds the output of another.
        const QString path =
            m_dir.filePath(QStringLiteral("out%1.%2").arg(QTest::currentDataTag()).arg(filter));
        {
            // The inner block closes the file before the export has to replace it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        kit::ScriptedProgress progress;
        progress.cancelAt = cancelAt;
        // The result tells whether the file was written: true without a cancel, false with one.
        const bool written = ExportTableToFile(Rows(rows), path, filter, QString());
        QCOMPARE(progress.tasks.size(), shown ? 1 : 0);
        QCOMPARE(written, cancelAt < 0);
        // More than 1000 bytes can't be the three bytes of "old", so the file was really replaced.
        if (cancelAt < 0)
            QVERIFY(readAll(path).size() > 1000);
        else
            QCOMPARE(readAll(path), QByteArray("old"));
        if (shown) {
            const kit::ScriptedProgress::Task& t = progress.tasks.first();
            QCOMPARE(t.label, TranslateKey("TNS_PROGRESS_EXPORT"));
            QCOMPARE(t.cancelText, TranslateKey("TNS_BUTTON_CANCEL"));
            QCOMPARE(t.total, qint64(rows));
            // Holds for cancelled exports too: the task must be ended on both ways out.
            QVERIFY(t.finished);
            // The cancel need not be noticed at the exact row, but before the end. For 5000 of
            // 20000 rows, the last reported count lies from 5000 to 19999.
            if (cancelAt >= 0)
                QVERIFY(t.lastDone >= cancelAt && t.lastDone < rows);
        }
    }

    void unknownTypeWritesNothing()
    {
        // 7 is one past the last type. Nothing may be created, not even an empty file.
        const QString path = m_dir.filePath("none.bin");
        QVERIFY(!ExportTableToFile(Rows(3), path, 7, QString()));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
