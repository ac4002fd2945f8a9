/*
 * Checks the date-range dialog at two levels: the static conversion of two masked texts into a
 * filter condition, and the live dialog driven by simulated keys and clicks. The conversion is
 * table-driven, with resultForms_data filling rows that resultForms compares without building a
 * form. The dialog tests build their own forms, so no state passes between them; where they need
 * dates they use the shared typing helper, press a button and then read FilterText. Results are
 * compared as literal strings, so their spacing counts too.
 */
#include "framework/InputDateFrm.h"
#include "support/FindControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestInputDate : public QObject {
    Q_OBJECT

    // Types digits into a masked edit as the user would, from its start.
    static void type(QLineEdit* e, const QString& digits)
    {
        e->setFocus();
        // Emptying the edit first matters when new text is shorter than the old: typed with an
        // empty string, this helper is how okCancelAndCloseBox clears a date.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        // From position 0 the mask spreads the digits over its blanks, so "050305" reads 05.03.05.
        e->setCursorPosition(0);
        QTest::keyClicks(e, digits);
    }

private Q_SLOTS:
    void resultForms_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("result");
        // What an untouched mask reads: two blanks for each part, dots kept.
        // dialogIsBuiltAndTranslated checks that the real edit gives the same text.
        const QString empty = "  .  .  ";
        QTest::newRow("both empty") << empty << empty << "";
        QTest::newRow("only from") << "01.03.05" << empty << ">= '01.03.05'";
        QTest::newRow("only to") << empty << "01.03.05"
                                 << "<= '01.03.05'";
        QTest::newRow("same day") << "01.03.05"
                                  << "01.03.05"
                                  << "= '01.03.05'";
        // The two range forms differ by a space: dates in order give "<='", swapped ones "<= '".
        // Evening them out in the code breaks these rows.
        QTest::newRow("from before to") << "01.03.05"
                                        << "05.03.05"
                                        << ">= '01.03.05' and  <='05.03.05'";
        QTest::newRow("from after to") << "05.03.05"
                                       << "01.03.05"
                                       << ">= '01.03.05' and  <= '05.03.05'";
        // The comparison is by date, not by text: 99 is 1999 and 00 is 2000, so this pair is in
        // order although its first text sorts higher.
        QTest::newRow("across a century turn") << "31.12.99"
                                               << "01.01.00"
                                               << ">= '31.12.99' and  <='01.01.00'";
        QTest::newRow("a year apart, same day and month") << "01.03.06"
                                                          << "01.03.05"
                                                          << ">= '01.03.05' and  <= '01.03.06'";
        // A text that is no date stops the conversion: it and those after it are no date.
        QTest::newRow("impossible from stops before to") << "31.04.05"
                                                         << "01.03.05"
                                                         << "";
        QTest::newRow("impossible to") << "01.03.05"
                                       << "31.04.05"
                                       << ">= '01.03.05'";
        // The unfinished first text also discards the valid 05.03.05 after it, so no condition is
        // left.
        QTest::newRow("half-typed from") << "01.03.  "
                                         << "05.03.05"
                                         << "";
        QTest::newRow("half-typed to") << "01.03.05"
                                       << "05.  .  "
                                       << ">= '01.03.05'";
        QTest::newRow("month 13") << empty << "01.13.05"
                                  << "";
        // The blank inside the day is accepted, and the text goes into the condition unchanged,
        // not rewritten as 01.
        QTest::newRow("one-digit day kept as shown") << "1 .03.05" << empty << ">= '1 .03.05'";
    }
    void resultForms()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, result);
        QCOMPARE(TInputDateForm::MakeFilterText(from, to), result);
    }

    void twoDigitYearsStayNearToday()
    {
        QDate d;
        QVERIFY(TInputDateForm::TextToDate("01.03.05", &d));
        QCOMPARE(d, QDate(2005, 3, 1));
        const int yy = (QDate::currentDate().year() + 10) % 100;
        QVERIFY(TInputDateForm::TextToDate(QString("01.01.%1").arg(yy, 2, 10, QChar('0')), &d));
        QCOMPARE(d.year(), QDate::currentDate().year() + 10);
        // Sixty years back and forty ahead share their last two digits: in 2026 both 1966 and 2066
        // end in 66, and the later one must win.
        const int old = (QDate::currentDate().year() - 60) % 100;
        QVERIFY(TInputDateForm::TextToDate(QString("01.01.%1").arg(old, 2, 10, QChar('0')), &d));
        QCOMPARE(d.year(), QDate::currentDate().year() + 40);
        QVERIFY(!TInputDateForm::TextToDate("29.02.05", &d));
        QVERIFY(TInputDateForm::TextToDate("29.02.04", &d));
    }

    void dialogIsBuiltAndTranslated()
    {
        TInputDateForm form;
        QVERIFY(form.FilterText().isEmpty());
        QCOMPARE(form.windowTitle(), QString("TNS_INPUTDATE")); // no language file: the keys show
        QCOMPARE(the<QLabel>(&form, "lab1")->text(), QString("TNS_DATE_BETWEEN"));
        QCOMPARE(the<QLabel>(&form, "lab2")->text(), QString("TNS_DATE_AND"));
        QCOMPARE(the<QPushButton>(&form, "btnOk")->text(), QString("TNS_BUTTON_OK"));
        QCOMPARE(the<QPushButton>(&form, "btnCancel")->text(), QString("TNS_BUTTON_CANCEL"));
        QCOMPARE(form.size(), QSize(334, 153));
        auto* from = the<QLineEdit>(&form, "editFromDate");
        QVERIFY(the<QLineEdit>(&form, "editToDate"));
        QCOMPARE(TInputDateForm::EditText(from), QString("  .  .  "));
    }

    void okCancelAndCloseBox()
    {
        TInputDateForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* from = the<QLineEdit>(&form, "editFromDate");
        auto* to = the<QLineEdit>(&form, "editToDate");
        // The first date is the later one, so OK has to swap them in the result while the edits
        // keep what was typed.
        type(from, "050305");
        type(to, "010305");
        QCOMPARE(TInputDateForm::EditText(from), QString("05.03.05"));
        QTest::mouseClick(the<QPushButton>(&form, "btnOk"), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.FilterText(), QString(">= '01.03.05' and  <= '05.03.05'"));
        QVERIFY(!form.isVisible());

        // The close box keeps the last result; the edits keep their texts.
        form.show();
        QCOMPARE(TInputDateForm::EditText(to), QString("01.03.05"));
        form.close();
        QCOMPARE(form.FilterText(), QString(">= '01.03.05' and  <= '05.03.05'"));

        form.show();
        // Unlike the close box, Cancel clears the result kept from the earlier OK.
        QTest::mouseClick(the<QPushButton>(&form, "btnCancel"), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(form.FilterText().isEmpty());

        // Emptied edits and OK: the empty result.
        form.show();
        type(from, "");
        type(to, "");
        QTest::mouseClick(the<QPushButton>(&form, "btnOk"), Qt::LeftButton);
        QVERIFY(form.FilterText().isEmpty());
    }

    void enterMovesToTheNextControl()
    {
        TInputDateForm form;
        form.show();
        form.activateWindow();
        // A widget reports focus only in an active window, so the focus checks below have to wait
        // for this.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* from = the<QLineEdit>(&form, "editFromDate");
        auto* to = the<QLineEdit>(&form, "editToDate");
        QVERIFY(from->hasFocus());
        QTest::keyClick(from, Qt::Key_Return);
        QVERIFY(to->hasFocus());
        QVERIFY(form.isVisible()); // Enter in an edit does not close the dialog
        // Key_Enter is the keypad key and Key_Return the main one; both have to move the focus on.
        QTest::keyClick(to, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), the<QPushButton>(&form, "btnOk"));
    }
};

QTEST_MAIN(TestInputDate)
#include "tst_inputdate.moc"
