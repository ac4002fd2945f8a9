// The real font dialog behind the dialog service, run modally offscreen and
// inspected from inside its own event loop.
#include "kit/ui/DialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QStringListModel>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace kit;

namespace {

// Recognises the size list by its content: the first string-list view whose entries all parse as
// integers. An empty list is ruled out at the start, because "all entries are numbers" would hold
// for it too. Returns nullptr if no view fits. The view belongs to the dialog and must not be used
// after it.
QListView* sizeListOf(QFontDialog* dialog)
{
    for (QListView* view : dialog->findChildren<QListView*>()) {
        // The cast gives null for a view on another kind of model, which then has no entries and
        // is passed over.
        auto* model = qobject_cast<QStringListModel*>(view->model());
        const QStringList entries = model ? model->stringList() : QStringList();
        bool numbers = !entries.isEmpty();
        for (const QString& e : entries) {
            bool ok = false;
            e.toInt(&ok);
            numbers = numbers && ok;
        }
        if (numbers)
            return view;
    }
    return nullptr;
}

// Reads the rows through the model, so entries scrolled out of view count too. Text that is no
// number would come out as 0.
QList<int> sizesOf(QListView* view)
{
    QList<int> sizes;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        sizes << view->model()->index(row, 0).data().toString().toInt();
    return sizes;
}

// Runs the service's real font dialog; inside its loop, inspect sees it and
// then accepts or rejects it.
bool runFontDialog(QFont& font, QColor* color, const std::function<bool(QFontDialog*)>& inspect)
{
    bool ran = false;
    // getFont blocks until the dialog closes, so the inspection is queued first. The zero timer
    // fires inside the dialog's own loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, qApp, [&] {
        auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        ran = true;
        if (inspect(dlg))
            dlg->accept();
        else
            dlg->reject();
    });
    // A service object of its own runs the real dialog, whatever instance() holds. The 12 is the
    // size limit that the tests below check against.
    DialogService service;
    const bool accepted = service.getFont(font, 12, QStringLiteral("Font"), color);
    if (!ran)
        qWarning("the font dialog was not found");
    // An accepted dialog that was never inspected does not count as success.
    return accepted && ran;
}

} // namespace

class TestFontDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizeListEndsAtTheLimit_data();
    void sizeListEndsAtTheLimit();
    void colourAndEffectsAreOffered();
    void withoutColourTheDialogOffersNone();
};

void TestFontDialog::sizeListEndsAtTheLimit_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("startSize");
    // Scalable families list 6..72 unless limited; start below and above.
    const QStringList families = QFontDatabase::families();
    QVERIFY(!families.isEmpty());
    // At most four families with two rows each, so up to eight rows; 8 starts below the limit of
    // 12 and 20 above it. qMin needs the explicit type because size() and the literal 4 differ in
    // theirs.
    for (qsizetype i = 0; i < qMin<qsizetype>(families.size(), 4); ++i) {
        const QString f = families.at(i);
        QTest::newRow(qPrintable(f + QLatin1String(" 8"))) << f << 8;
        QTest::newRow(qPrintable(f + QLatin1String(" 20"))) << f << 20;
    }
}

void TestFontDialog::sizeListEndsAtTheLimit()
{
    QFETCH(QString, family);
    QFETCH(int, startSize);
    QFont font(family, startSize);
    QList<int> shown, afterFamilyChange;
    const bool accepted = runFontDialog(font, nullptr, [&](QFontDialog* dlg) {
        // Without a size list the inspection returns false, the dialog is rejected and the test
        // stops at QVERIFY(accepted).
        QListView* sizes = sizeListOf(dlg);
        if (!sizes)
            return false;
        shown = sizesOf(sizes);
        // Another family refills the list: it stays limited.
        QListView* familyList = dlg->findChildren<QListView*>().value(0);
        if (familyList && familyList->model()->rowCount() > 1) {
            // The row has to differ from the current one, as choosing the same family again would
            // refill nothing: from row 0 go to 1, from any other row to 0.
            const int other = familyList->currentIndex().row() == 0 ? 1 : 0;
            familyList->setCurrentIndex(familyList->model()->index(other, 0));
            afterFamilyChange = sizesOf(sizes);
        }
        return true;
    });
    QVERIFY(accepted);
    QVERIFY2(!shown.isEmpty(), "no size list found");
    // A family need not list 12 itself; then its largest size must lie below the limit.
    // max_element may be dereferenced only because shown was found not to be empty just above.
    QVERIFY(shown.contains(12) || *std::max_element(shown.cbegin(), shown.cend()) <= 12);
    for (int s : shown + afterFamilyChange)
        QVERIFY2(s <= 12, qPrintable(QStringLiteral("size %1 offered").arg(s)));
    // For the rows that start at 20 this shows that accepting the dialog brings the font down to
    // the limit as well.
    QVERIFY(font.pointSize() <= 12);
}

void TestFontDialog::colourAndEffectsAreOffered()
{
    QFont font(QFontDatabase::families().value(0), 9);
    QColor color(Qt::black);
    bool effects = false;
    const bool accepted = runFontDialog(font, &color, [&](QFontDialog* dlg) {
        // Underline and strike-out are the dialog's own check boxes.
        effects = dlg->findChildren<QCheckBox*>().size() >= 2;
        // The box is found by its object name, so renaming it in the service breaks this test and
        // makes the next one pass without checking anything. A missing or hidden box rejects the
        // dialog.
        auto* box = dlg->findChild<QComboBox*>(QStringLiteral("fontColorBox"));
        if (!box || !box->isVisible())
            return false;
        // The entry is looked up by its stored colour, not by its label or position, so the test
        // does not depend on the wording or order of the list.
        box->setCurrentIndex(box->findData(QColor(128, 0, 0)));
        return true;
    });
    QVERIFY(accepted);
    QVERIFY(effects);
    QCOMPARE(color, QColor(128, 0, 0));
}

void TestFontDialog::withoutColourTheDialogOffersNone()
{
    QFont font(QFontDatabase::families().value(0), 9);
    // Starts as true, so the final check passes only if the inspection ran and found no box.
    bool hasBox = true;
    QVERIFY(runFontDialog(font, nullptr, [&](QFontDialog* dlg) {
        hasBox = dlg->findChild<QComboBox*>(QStringLiteral("fontColorBox")) != nullptr;
        return true;
    }));
    QVERIFY(!hasBox);
}

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
