// A tervane.ini written by version 2.2 (every grid's column widths, the
// record panels' heights, the tree's width and the window's place, each set
// to a value of its own) opens unchanged in this build: every stored entry
// applies, so saving again writes back the same values.

#include "tst_jobform_fixture.h"

#include "reference/MaterialFrm.h"

#include <QSettings>

namespace {

QMap<QString, QVariant> section(const QString& path, const QString& name)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(name);
    QMap<QString, QVariant> out;
    for (const QString& key : ini.allKeys())
        out.insert(key, ini.value(key));
    return out;
}

} // namespace

class TestStoredLayout : public QObject {
    Q_OBJECT
    JobFormFixture f;

    static QString stored() { return QStringLiteral(TERVANE_SOURCE_DIR "/tests/app/data/layout-2.2.ini"); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void aStoredLayoutComesBackUnchanged_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("job window") << QStringLiteral("TJobForm");
        QTest::newRow("reference window") << QStringLiteral("TMaterialForm");
    }

    void aStoredLayoutComesBackUnchanged()
    {
        QFETCH(QString, window);
        const QMap<QString, QVariant> before = section(stored(), window);
        QVERIFY(before.size() > 5);
        QFile::remove(ProgramIniPath());
        QVERIFY(QFile::copy(stored(), ProgramIniPath()));
        QFile::setPermissions(ProgramIniPath(), QFile::ReadOwner | QFile::WriteOwner);

        QPointer<QWidget> w;
        if (window == QLatin1String("TJobForm"))
            w = f.open(QSize(900, 600));
        else {
            w = new TMaterialForm;
            w->resize(900, 600);
            w->show();
            JobFormFixture::idle();
        }
        // Every tab once, as a user looking around would.
        for (kit::TabSheet* sheet : w->findChildren<kit::TabSheet*>())
            f.show(sheet);
        w->close();
        JobFormFixture::idle();
        delete w.data();

        const QMap<QString, QVariant> after = section(ProgramIniPath(), window);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QVERIFY2(after.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(after.value(it.key()).toString(), it.value().toString());
        }
    }
};

QTEST_MAIN(TestStoredLayout)
#include "tst_storedlayout.moc"
