/*
 * Checks how filter text typed for a column turns into an SQL condition or an error, and how
 * conditions and sort orders are put into the text of a statement. No database is involved: the
 * results are compared as text, blanks included. In the table-driven tests a slot ending in _data
 * fills the rows, and the slot with the same name without that ending runs once for each. The
 * conditions come from FilterCondition, while the sql functions edit the statement around a line
 * that starts with 1=1, or around its order clause.
 */
#include <kit/grid/FilterCondition.h>
#include <kit/grid/SqlRewrite.h>

#include <QtTest>

using namespace kit;

// Needed so that QTest::addColumn and QFETCH can carry these types in a QVariant. The macro has to
// stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(kit::FieldType)
Q_DECLARE_METATYPE(kit::FilterCondition::Error)

class TestFilterCondition : public QObject {
    Q_OBJECT

    static QStringList lines(const char* text) { return QString::fromUtf8(text).split('|'); }

private Q_SLOTS:
    void language_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("sql");

        const auto S = FieldType::String, I = FieldType::Integer, D = FieldType::Decimal,
                   T = FieldType::DateTime, B = FieldType::Boolean;
        // Blank text is valid and means no condition, not an error.
        QTest::newRow("blank") << "   " << S << "";
        // A value without an operator means equality. Strings compare under the usertext
        // collation, while the number rows below have none.
        QTest::newRow("plain string") << "alpha" << S << "F collate usertext = 'alpha'";
        QTest::newRow("string with blanks") << " New York " << S << "F collate usertext = 'New York'";
        QTest::newRow("apostrophe in bare value") << "O'Brien" << S << "F collate usertext = 'O''Brien'";
        QTest::newRow("quoted with doubled apostrophe")
            << "'O''Brien'" << S << "F collate usertext = 'O''Brien'";
        // The inner apostrophe is not doubled, yet it belongs to the value. In "'a' b" among the
        // errors, the one before the blank closes the value instead.
        QTest::newRow("value list form") << "'O'Brien'" << S << "F collate usertext = 'O''Brien'";
        QTest::newRow("quoted keeps and")
            << "'Smith and Sons'" << S << "F collate usertext = 'Smith and Sons'";
        // Unquoted text is split at the word or, and each side becomes a literal with its
        // apostrophes doubled. The typed 1=1 is therefore compared as text and never runs as SQL.
        QTest::newRow("injection stays literals")
            << "x' or 1=1 --" << S << "(F collate usertext = 'x''' or F collate usertext = '1=1 --')";
        QTest::newRow("quoted injection") << "'x'' or 1=1 --'" << S << "F collate usertext = 'x'' or 1=1 --'";
        QTest::newRow("cyrillic") << "Иванов" << S << "F collate usertext = 'Иванов'";
        // A star in a bare value switches from equality to like and is written as the SQL wildcard
        // %.
        QTest::newRow("star pattern") << "Ив*" << S << "F like 'Ив%' escape '\\'";
        QTest::newRow("percent pattern") << "%ov" << S << "F like '%ov' escape '\\'";
        // In like an underscore matches any one character, so it is escaped to stand for itself.
        // The C++ source doubles the backslash; the SQL holds a single one.
        QTest::newRow("underscore is literal in a pattern") << "a_b*" << S << "F like 'a\\_b%' escape '\\'";
        QTest::newRow("not like") << "<> a*" << S << "F not like 'a%' escape '\\'";
        // Quoting turns the pattern off, so a value with a real star can still be searched for.
        QTest::newRow("quoted star is exact") << "'a*'" << S << "F collate usertext = 'a*'";
        QTest::newRow("operator on string") << ">= m" << S << "F collate usertext >= 'm'";
        QTest::newRow("not equal bang") << "!= x" << S << "F collate usertext <> 'x'";
        QTest::newRow("null") << "null" << S << "F is null";
        QTest::newRow("NOT NULL upper") << "NOT NULL" << S << "F is not null";
        QTest::newRow("is not null") << "is not null" << I << "F is not null";
        QTest::newRow("= null") << "= null" << D << "F is null";
        // The word null counts only when it stands whole; a value that merely begins with it stays
        // text.
        QTest::newRow("word starting with null") << "nullable" << S << "F collate usertext = 'nullable'";
        QTest::newRow("or of strings")
            << "'a' or 'b'" << S << "(F collate usertext = 'a' or F collate usertext = 'b')";
        // The signs work like the words and need no blanks around them. No inner brackets are
        // added, since and binds tighter than or in SQL as well.
        QTest::newRow("|| and &&")
            << "a || b&&c" << S
            << "(F collate usertext = 'a' or F collate usertext = 'b' and F collate usertext = 'c')";
        QTest::newRow("integer") << "42" << I << "F = 42";
        // The decimal comma becomes a point, because a comma would not be part of a number in SQL.
        QTest::newRow("decimal comma") << ">= 10,5" << D << "F >= 10.5";
        // Joined conditions come out in brackets, so that an or inside them cannot spill over when
        // the result is appended to a statement after "and".
        QTest::newRow("range") << ">=10 and <=20" << I << "(F >= 10 and F <= 20)";
        QTest::newRow("negative") << "<-3.25" << D << "F < -3.25";
        QTest::newRow("boolean plus") << "+" << B << "F = 1";
        QTest::newRow("boolean false") << "false" << B << "F = 0";
        // A date without a time covers its whole day, from midnight up to but not including the
        // next midnight. A record of 01.03.2005 10:30 therefore matches.
        QTest::newRow("date equal is the whole day")
            << "01.03.2005" << T << "(F >= '2005-03-01' and F < '2005-03-02')";
        QTest::newRow("two-digit year") << "= 01.03.05" << T << "(F >= '2005-03-01' and F < '2005-03-02')";
        // The bound moves to the next midnight and the comparison becomes strict, which takes in
        // all of 31 March; here the month rolls over too.
        QTest::newRow("date <= takes the day") << "<= 31.03.2005" << T << "F < '2005-04-01'";
        // "After the day" starts at the next midnight, so later hours of 31 December do not match.
        QTest::newRow("date >") << "> 31.12.2004" << T << "F >= '2005-01-01'";
        QTest::newRow("date <>") << "<> 01.03.2005" << T << "(F < '2005-03-01' or F >= '2005-03-02')";
        // A value with a time is compared as that exact moment, with no shift to the next day.
        QTest::newRow("date with time") << ">= 01.03.2005 10:30:00" << T << "F >= '2005-03-01 10:30:00'";
        // What the date range dialog writes.
        QTest::newRow("date range dialog")
            << ">= '01.03.05' and  <='31.03.05'" << T << "(F >= '2005-03-01' and F < '2005-04-01')";
        QTest::newRow("date range dialog one day")
            << "= '01.02.05'" << T << "(F >= '2005-02-01' and F < '2005-02-02')";
    }
    void language()
    {
        QFETCH(QString, text);
        QFETCH(FieldType, type);
        QFETCH(QString, sql);
        FilterCondition c = FilterCondition::parse(text, QStringLiteral("F"), type);
        QVERIFY2(c.isValid(), qPrintable(c.errorText()));
        QCOMPARE(c.sql(), sql);
        // isEmpty() must agree with the SQL text; only the blank row expects true.
        QCOMPARE(c.isEmpty(), sql.isEmpty());
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<FilterCondition::Error>("error");
        using E = FilterCondition::Error;
        QTest::newRow("letters in a number") << "12abc" << FieldType::Integer << E::BadNumber;
        // Each part of a joined condition is checked, not just the first.
        QTest::newRow("second number bad") << "> 1 and < x" << FieldType::Decimal << E::BadNumber;
        // The form is right but February has no 31st, so the calendar is checked as well as the
        // pattern.
        QTest::newRow("impossible date") << "31.02.2005" << FieldType::DateTime << E::BadDate;
        QTest::newRow("not a date") << "yesterday" << FieldType::DateTime << E::BadDate;
        QTest::newRow("unclosed apostrophe") << "'abc" << FieldType::String << E::Unclosed;
        QTest::newRow("operator alone") << ">=" << FieldType::Integer << E::MissingValue;
        // A joining word needs a value after it, just as an operator does.
        QTest::newRow("dangling and") << "a and" << FieldType::String << E::MissingValue;
        QTest::newRow("pattern on number") << "1*" << FieldType::Integer << E::PatternNotText;
        QTest::newRow("bad boolean") << "maybe" << FieldType::Boolean << E::BadBoolean;
        QTest::newRow("text after quotes") << "'a' b" << FieldType::String << E::Syntax;
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(FieldType, type);
        QFETCH(FilterCondition::Error, error);
        FilterCondition c = FilterCondition::parse(text, QStringLiteral("F"), type);
        QVERIFY(!c.isValid());
        QCOMPARE(c.error(), error);
        // An invalid condition gives no SQL at all, so no half-built text can end up in a
        // statement.
        QVERIFY(c.sql().isEmpty());
        QVERIFY(!c.errorText().isEmpty());
    }

    void errorTextsComeFromTheProgram()
    {
        // The texts are set through static functions and are shared by the whole program, so the
        // old one is kept and put back at the end for the other tests.
        const QString old = FilterCondition::errorTemplate(FilterCondition::Error::BadNumber);
        FilterCondition::setErrorText(FilterCondition::Error::BadNumber, QStringLiteral("«%1» — не число"));
        FilterCondition c =
            FilterCondition::parse(QStringLiteral("x1"), QStringLiteral("F"), FieldType::Integer);
        // The %1 of the template is replaced by the part of the input that was not understood.
        QCOMPARE(c.errorText(), QStringLiteral("«x1» — не число"));
        FilterCondition::setErrorText(FilterCondition::Error::BadNumber, old);
    }

    void identifiersAndLiterals()
    {
        QCOMPARE(FilterCondition::sqlIdentifier("Name_Work"), QStringLiteral("Name_Work"));
        // A plain name passes unchanged; one with blanks or quotes is put in double quotes, and
        // the quotes inside it are doubled.
        QCOMPARE(FilterCondition::sqlIdentifier("odd \"name\""), QStringLiteral("\"odd \"\"name\"\"\""));
        // A line break inside a value must not break the statement's lines.
        QCOMPARE(FilterCondition::sqlString("a\nb"), QStringLiteral("'a' || char(10) || 'b'"));
        QVERIFY(!FilterCondition::sqlString("x\r\n").contains('\n'));
    }

    // The marker rule, on the statement shapes the table windows produce.
    void applyFilter_data()
    {
        // Statements are written with a bar for each line break and split by lines(), so two bars
        // in a row give an empty line.
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<bool>("found");
        // The base form's rewrite of "select * from UserView", "where", "1=1", ";".
        QTest::newRow("user view, filtered")
            << lines("select * from UserView|where|1=1||and |1=1;") << "Name = 'x'"
            << lines("select * from UserView|where|1=1 and Name = 'x'|;") << true;
        // The first line starting with 1=1 is the marker. In these rows everything after it gives
        // way to a single ";" line, so the second 1=1 and the "and " before it disappear. An empty
        // condition leaves the bare marker.
        QTest::newRow("user view, cleared") << lines("select * from UserView|where|1=1||and |1=1;") << ""
                                            << lines("select * from UserView|where|1=1|;") << true;
        // "select * from MaterialView", ";" rewritten to end with "where ", "1=1;".
        QTest::newRow("material view without where")
            << lines("select * from MaterialView||where |1=1;") << "(A = 1) AND (B = 'y')"
            << lines("select * from MaterialView||where |1=1 and (A = 1) AND (B = 'y')|;") << true;
        // "select * from WorkView", "where ID_Object = :ID;" rewritten.
        QTest::newRow("work view with a parameter")
            << lines("select * from WorkView|where ID_Object = :ID|and |1=1;") << "Sum > 5"
            << lines("select * from WorkView|where ID_Object = :ID|and |1=1 and Sum > 5|;") << true;
        QTest::newRow("descendant's own text")
            << lines("select * from WorkView where|1=1|;") << "X is null"
            << lines("select * from WorkView where|1=1 and X is null|;") << true;
        // The text after the marker is replaced and not added to, so changing a filter does not
        // pile up conditions.
        QTest::newRow("applied twice replaces the old condition")
            << lines("select * from WorkView where|1=1 and X is null|;") << "Y = 2"
            << lines("select * from WorkView where|1=1 and Y = 2|;") << true;
        // What follows the first three characters does not matter for finding the marker. The
        // order by line after it goes as well, so a sort order has to be set after the filter.
        QTest::newRow("marker compared case-blind on three characters")
            << lines("select * from T where|1=1 AND old|order by A;") << ""
            << lines("select * from T where|1=1|;") << true;
        // Without a marker the statement comes back unchanged and the flag is false, which tells
        // the caller that the filter was not applied.
        QTest::newRow("no marker line")
            << lines("select * from T;") << "A = 1" << lines("select * from T;") << false;
        QTest::newRow("indented marker is not a marker") << lines("select * from T where|  1=1|;") << "A = 1"
                                                         << lines("select * from T where|  1=1|;") << false;
    }
    void applyFilter()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, condition);
        QFETCH(QStringList, output);
        QFETCH(bool, found);
        // Starts as the opposite of the expected value, so the test fails if applyFilter() leaves
        // the flag untouched.
        bool f = !found;
        QCOMPARE(sql::applyFilter(input, condition, &f), output);
        QCOMPARE(f, found);
    }

    void splitLinesKeepsTheBaseFormsEmptyLine()
    {
        // BaseSQL ends with CR LF, the rewrite adds single CRs.
        const QString text = QStringLiteral("select * from UserView\r\nwhere\r\n1=1\r\n\rand \r1=1;");
        // CR LF counts as one break and a lone CR as another, so the CR LF CR after the first 1=1
        // yields the empty line.
        QCOMPARE(sql::splitLines(text), lines("select * from UserView|where|1=1||and |1=1;"));
        QCOMPARE(sql::lineBreakOf(QStringLiteral("a\rb")), QStringLiteral("\r"));
    }

    void orderClause_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("output");
        const QString cur = QStringLiteral("select * from [Currency] order by Name_Currency;");
        // The three click rows form a chain, each output being the next input. The old clause is
        // cut from the word order on and the blank before it stays; the new clause brings its own
        // blank, so the gap grows from one to two to three.
        QTest::newRow("click 1: ascending") << cur << "Name_Currency"
                                            << "select * from [Currency]  order by Name_Currency;";
        QTest::newRow("click 2: descending") << "select * from [Currency]  order by Name_Currency;"
                                             << "Name_Currency DESC "
                                             << "select * from [Currency]   order by Name_Currency DESC ;";
        QTest::newRow("click 3: none") << "select * from [Currency]   order by Name_Currency DESC ;"
                                       << ""
                                       << "select * from [Currency]   ;";
        // With no clause to replace, the new one goes in just before the closing semicolon.
        QTest::newRow("no clause yet") << "select * from WorkView where\n1=1\n;"
                                       << "A, B DESC "
                                       << "select * from WorkView where\n1=1\n order by A, B DESC ;";
        // The same words inside a quoted value must not be taken for the clause, or the cut would
        // destroy the filter.
        QTest::newRow("order inside a literal is data")
            << "select * from T where\n1=1 and N = 'order by x;'\n;"
            << "A"
            << "select * from T where\n1=1 and N = 'order by x;'\n order by A;";
        // Only an order clause outside brackets belongs to the statement itself.
        QTest::newRow("order of a sub-select stays")
            << "select * from (select * from T order by B) where\n1=1\n;"
            << "A"
            << "select * from (select * from T order by B) where\n1=1\n order by A;";
        // "Border by_x" contains the letters of the clause, so both words have to match whole.
        QTest::newRow("column named like the word") << "select Border by_x from T;"
                                                    << "A"
                                                    << "select Border by_x from T order by A;";
    }
    void orderClause()
    {
        QFETCH(QString, input);
        QFETCH(QString, order);
        QFETCH(QString, output);
        QCOMPARE(sql::replaceOrderClause(input, order), output);
    }

    // Unlike replaceOrderClause(), applyOrderBy() works on a list of lines and gives the clause a
    // line of its own, in capitals.
    void kitOrderBy_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("output");
        QTest::newRow("before the closing line") << lines("select * from T where|1=1|;") << "A DESC, B"
                                                 << lines("select * from T where|1=1|ORDER BY A DESC, B|;");
        QTest::newRow("replaces its line") << lines("select * from T where|1=1|ORDER BY A DESC, B|;") << "C"
                                           << lines("select * from T where|1=1|ORDER BY C|;");
        // The existing line is found whatever its case, and the semicolon at its end is carried
        // over to the new one.
        QTest::newRow("keeps the line's semicolon")
            << lines("select * from T|order by X;") << "C" << lines("select * from T|ORDER BY C;");
        // The semicolon moves from the marker line to the new last line; left where it was, it
        // would end the statement before the clause.
        QTest::newRow("last line with the semicolon")
            << lines("select * from T where|1=1;") << "C" << lines("select * from T where|1=1|ORDER BY C;");
        // An empty order removes the whole line and leaves no blank one behind.
        QTest::newRow("removed") << lines("select * from T where|1=1|ORDER BY A|;") << ""
                                 << lines("select * from T where|1=1|;");
    }
    void kitOrderBy()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, order);
        QFETCH(QStringList, output);
        QCOMPARE(sql::applyOrderBy(input, order), output);
    }
};

QTEST_MAIN(TestFilterCondition)
#include "tst_filtercondition.moc"
