// Dates on screen follow the system's locale, or the interface language's
// when the system has none of its own.
#include "shared/InterfaceLocale.h"

#include <QDate>
#include <QtTest>

// Feeds InterfaceLocaleFor a system locale and a language name, and judges the chosen locale by
// how it writes one fixed date.
class TestInterfaceLocale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("date"); // 20 December 2026, short format
        // A system locale of C counts as none, so the language name decides the format.
        QTest::newRow("C, Russian interface") << "C"
                                              << "Russian"
                                              << "20.12.2026";
        QTest::newRow("C, English interface") << "C"
                                              << "English"
                                              << "12/20/26";
        QTest::newRow("C, language section in another case") << "C"
                                                             << "russian"
                                                             << "20.12.2026";
        // A real system locale wins over the language: the year has two digits as in German, not
        // four as in the Russian row above.
        QTest::newRow("German system, Russian interface") << "de_DE"
                                                          << "Russian"
                                                          << "20.12.26";
        QTest::newRow("US system, Russian interface") << "en_US"
                                                      << "Russian"
                                                      << "12/20/26";
        // No locale matches the name, so the C format stays.
        QTest::newRow("C, unknown language") << "C"
                                             << "Elvish"
                                             << "20 Dec 2026";
    }
    void choice()
    {
        QFETCH(QString, system);
        QFETCH(QString, language);
        QFETCH(QString, date);
        const QLocale loc = InterfaceLocaleFor(QLocale(system), language);
        // Day 20 cannot be a month, so a swapped day and month would show at once.
        QCOMPARE(loc.toString(QDate(2026, 12, 20), QLocale::ShortFormat), date);
    }
};

QTEST_GUILESS_MAIN(TestInterfaceLocale)
#include "tst_interfacelocale.moc"
