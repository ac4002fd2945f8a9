#include <QSet>
#include <QTest>

#include "shared/Scramble.h"

class TestScramble : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void constants();
    void roundTrip_data();
    void roundTrip();
    void emptyText();
    void outsideAlphabet_data();
    void outsideAlphabet();
    void keyChangesWithPosition();
};

// Stored records depend on these; a slip in either would make them unreadable
// or the scrambler lose characters.
void TestScramble::constants()
{
    const QString& a = ScrambleAlphabet();
    QCOMPARE(a.size(), 151);
    QCOMPARE(QSet<QChar>(a.begin(), a.end()).size(), 151);

    const QString expected =
        QStringLiteral(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                       "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    for (QChar c : expected)
        QVERIFY2(a.contains(c), qPrintable(QString(c)));
    // What an Argon2id hash string is made of besides letters and digits.
    for (QChar c : QStringLiteral("$=,+/"))
        QVERIFY2(a.contains(c), qPrintable(QString(c)));

    const QString& k = ScrambleKey();
    QCOMPARE(k.size(), 3);
    for (QChar c : k) {
        QVERIFY(c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        QVERIFY(a.contains(c));
    }
}

void TestScramble::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    const QString& a = ScrambleAlphabet();
    QString reversed(a);
    std::reverse(reversed.begin(), reversed.end());
    QString doubled;
    for (QChar c : a)
        doubled += QString(3, c); // each character under every key letter
    QTest::newRow("whole alphabet") << a;
    QTest::newRow("alphabet reversed") << reversed;
    QTest::newRow("each character thrice") << doubled;
    QTest::newRow("one character") << QStringLiteral("a");
    QTest::newRow("record") << QStringLiteral(
        "Namep23АдминистраторPassp23$argon2id$v=19$m=65536,t=2,p=1$abc+/=");
}

void TestScramble::roundTrip()
{
    QFETCH(QString, text);
    QString scrambled;
    QVERIFY(ScrambleText(text, scrambled, ScrambleForward));
    QCOMPARE(scrambled.size(), text.size());
    if (text.size() > 3)
        QVERIFY(scrambled != text);
    QCOMPARE(CharsOutsideScrambleAlphabet(scrambled), QString());

    QString back;
    QVERIFY(ScrambleText(scrambled, back, ScrambleBackward));
    QCOMPARE(back, text);

    // And the other way round: scrambling undoes unscrambling.
    QString unscrambled, again;
    QVERIFY(ScrambleText(text, unscrambled, ScrambleBackward));
    QVERIFY(ScrambleText(unscrambled, again, ScrambleForward));
    QCOMPARE(again, text);
}

void TestScramble::emptyText()
{
    QString result = QStringLiteral("left over");
    QVERIFY(ScrambleText(QString(), result, ScrambleForward));
    QCOMPARE(result, QString());
    result = QStringLiteral("left over");
    QVERIFY(ScrambleText(QString(), result, ScrambleBackward));
    QCOMPARE(result, QString());
}

void TestScramble::outsideAlphabet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("outside");
    QTest::newRow("euro sign") << QStringLiteral("abc€") << QStringLiteral("€");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("\t");
    QTest::newRow("German letter") << QStringLiteral("Straße") << QStringLiteral("ß");
    QTest::newRow("tilde and backslash twice") << QStringLiteral("~a\\~\\") << QStringLiteral("~\\");
    QTest::newRow("Ukrainian letter") << QStringLiteral("Київ") << QStringLiteral("ї");
}

void TestScramble::outsideAlphabet()
{
    QFETCH(QString, text);
    QFETCH(QString, outside);
    QCOMPARE(CharsOutsideScrambleAlphabet(text), outside);
    for (int direction : {ScrambleForward, ScrambleBackward}) {
        QString result = QStringLiteral("left over");
        QVERIFY(!ScrambleText(text, result, direction));
        QCOMPARE(result, QString());
    }
}

// The key stream runs along the text: the same character at positions with
// different key letters scrambles differently, and the pattern repeats with
// the key's length.
void TestScramble::keyChangesWithPosition()
{
    QString scrambled;
    QVERIFY(ScrambleText(QStringLiteral("aaaaaa"), scrambled, ScrambleForward));
    QVERIFY(scrambled[0] != scrambled[1]);
    QVERIFY(scrambled[1] != scrambled[2]);
    QCOMPARE(scrambled.mid(3), scrambled.left(3));
    // A key letter scrambles to the alphabet's first character under itself.
    QString first;
    QVERIFY(ScrambleText(ScrambleKey(), first, ScrambleForward));
    QCOMPARE(first, QString(3, ScrambleAlphabet()[0]));
}

QTEST_MAIN(TestScramble)
#include "tst_scramble.moc"
