// A hand-placed record panel in a scroll area narrower than its design.

#include <kit/ui/NarrowPanel.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

class TestNarrowPanel : public QObject {
    Q_OBJECT

    // Two bands of four columns (label over editor), then one editor across
    // the whole width: 16 + 4 * 164 + 3 * 16 + 16 = 736 wide.
    struct Panel {
        // The area owns the content widget given to setWidget(), and with it the labels and
        // editors, so the lists below hold plain pointers that must not be deleted.
        QScrollArea area;
        QList<QWidget*> editors;
        QList<QLabel*> labels;
        // Geometry of each child as placed by hand, which the tests compare with after the panel
        // has been narrowed and widened.
        QHash<QWidget*, QRect> designed;
        kit::NarrowPanel* narrow = nullptr;
        Panel()
        {
            auto* content = new QWidget;
            area.setWidgetResizable(true);
            area.setWidget(content);
            for (int band = 0; band < 2; ++band)
                for (int col = 0; col < 4; ++col) {
                    auto* l = new QLabel(QStringLiteral("Label %1.%2").arg(band).arg(col), content);
                    // Columns are 180 apart, 164 of editor and 16 of gap, and bands 54 apart. The
                    // label sits 18 above its editor, at 8 and 26 in the first band.
                    l->move(16 + col * 180, 8 + band * 54);
                    auto* e = new QLineEdit(content);
                    e->setGeometry(16 + col * 180, 26 + band * 54, 164, 24);
                    // Both lists fill in the same order, so index band * 4 + col names a label and
                    // its editor: editors[2] is the third of the first band, editors[4] the first
                    // of the second.
                    labels << l;
                    editors << e;
                }
            auto* wide = new QLineEdit(content);
            wide->setGeometry(16, 134, 704, 24);
            editors << wide;
            content->setMinimumSize(736, 170);
            // Taken before the NarrowPanel is made, since that may move the widgets.
            for (QWidget* w : content->findChildren<QWidget*>())
                designed[w] = w->geometry();
            narrow = new kit::NarrowPanel(&area);
        }
        void show(int width)
        {
            area.resize(width, 400);
            area.show();
            // Handles the pending show and resize events, so the layout is up to date when the
            // checks read it.
            QApplication::processEvents();
        }
    };

    static bool overlapping(const QList<QWidget*>& ws)
    {
        // Compares each widget with the others. Rectangles that only touch share no pixel and do
        // not count as overlapping.
        for (QWidget* a : ws)
            for (QWidget* b : ws)
                if (a != b && a->geometry().intersects(b->geometry()))
                    return true;
        return false;
    }

private Q_SLOTS:
    void closesUpThenFolds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("folded");
        QTest::newRow("wider than designed") << 900 << false;
        // 96 short of the designed 736: narrower gaps and editors are enough here, and the columns
        // stay side by side.
        QTest::newRow("a little narrower") << 640 << false;
        QTest::newRow("too narrow to close up") << 420 << true;
        QTest::newRow("narrowest") << 300 << true;
    }
    void closesUpThenFolds()
    {
        QFETCH(int, width);
        QFETCH(bool, folded);
        Panel p;
        p.show(width);
        QCOMPARE(p.narrow->folded(), folded);
        // A maximum of 0 means there is nothing to scroll sideways.
        QCOMPARE(p.area.horizontalScrollBar()->maximum(), 0);
        QVERIFY(!overlapping(p.editors));
        // right() is the last pixel inside, x + width - 1, so it has to be less than the
        // viewport's width and not equal to it.
        for (QWidget* e : p.editors)
            QVERIFY2(e->geometry().right() < p.area.viewport()->width(),
                     qPrintable(QString::number(e->geometry().right())));
        // Each label stays over its own editor.
        for (int i = 0; i < p.labels.size(); ++i) {
            QCOMPARE(p.labels[i]->x(), p.editors[i]->x());
            QCOMPARE(p.labels[i]->y() + 18, p.editors[i]->y());
        }
        // With room for the whole design the panel must not stretch or move anything. Of the rows,
        // only 900 gets here.
        if (width >= 736)
            for (QWidget* e : p.editors)
                QCOMPARE(e->geometry(), p.designed[e]);
        if (folded) {
            // The right half of the first band under its left half, above
            // the second band.
            QVERIFY(p.editors[2]->y() > p.editors[0]->y());
            QVERIFY(p.editors[2]->y() < p.editors[4]->y());
            QCOMPARE(p.editors[2]->x(), p.editors[0]->x());
            // The content must grow with the fold, or the last editor could not be reached by
            // scrolling down.
            QVERIFY(p.area.widget()->height() >= p.editors.last()->geometry().bottom());
        }
    }

    // A sum with its calculate button: the sum keeps room for an amount,
    // the button its caption while it fits, its short one when not.
    void aButtonBesideAnEditorKeepsBoth()
    {
        QScrollArea area;
        auto* content = new QWidget;
        area.setWidgetResizable(true);
        area.setWidget(content);
        auto* sum = new QLineEdit(content);
        auto* button = new QToolButton(content);
        button->setText(QStringLiteral("Рассчитать"));
        button->setProperty("shortText", QStringLiteral("="));
        const int buttonWidth = button->sizeHint().width();
        // Sum and button share one column of 164 with a gap of 4. With a button 80 wide, the sum
        // takes 16 to 95 and the button starts at 100.
        sum->setGeometry(16, 26, 164 - buttonWidth - 4, 24);
        button->setGeometry(16 + 164 - buttonWidth, 26, buttonWidth, 24);
        for (int col = 1; col < 4; ++col)
            (new QLineEdit(content))->setGeometry(16 + col * 180, 26, 164, 24);
        content->setMinimumSize(736, 60);
        new kit::NarrowPanel(&area, 0.5);
        // Narrows step by step and then returns to 800, where the full caption must come back.
        for (int width : {800, 600, 460, 800}) {
            area.resize(width, 200);
            area.show();
            QApplication::processEvents();
            const QString at = QStringLiteral("at %1").arg(width);
            QVERIFY2(sum->width() >= 64, qPrintable(at));
            QVERIFY2(!sum->geometry().intersects(button->geometry()), qPrintable(at));
            // The size hint follows the caption shown at that moment, so the short one needs less
            // room.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(at));
            if (width == 800)
                QCOMPARE(button->text(), QStringLiteral("Рассчитать"));
        }
        area.resize(460, 200);
        QApplication::processEvents();
        QCOMPARE(button->text(), QStringLiteral("="));
        // Shown through an action, the short caption outlives the action's changes.
        auto* action = new QAction(QStringLiteral("Рассчитать"), button);
        button->setDefaultAction(action);
        // Setting the default action put the action's full text on the button, so another resize
        // is needed for the panel to fit it again.
        area.resize(470, 200);
        QApplication::processEvents();
        // A change of the action makes a tool button take over its text once more; the short
        // caption has to survive that.
        action->setEnabled(false);
        QCOMPARE(button->text(), QStringLiteral("="));
        // Only the button is shortened. The action keeps its text for menus and other places that
        // show it.
        QCOMPARE(action->text(), QStringLiteral("Рассчитать"));
    }

    void comesBackWhenWidened()
    {
        Panel p;
        p.show(320);
        QVERIFY(p.narrow->folded());
        p.show(800);
        QVERIFY(!p.narrow->folded());
        // Labels and editors must both return to their places, but only the editors are compared
        // by size.
        for (QWidget* w : p.designed.keys())
            QCOMPARE(w->pos(), p.designed[w].topLeft());
        for (QWidget* e : p.editors)
            QCOMPARE(e->size(), p.designed[e].size());
    }
};

QTEST_MAIN(TestNarrowPanel)
#include "tst_narrowpanel.moc"
