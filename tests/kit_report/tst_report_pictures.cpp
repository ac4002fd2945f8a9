// Pictures after a report's bands: a page of their own each, as wide as the
// content and in proportion (or as high as the page allows), painted by
// their own drawing scaled into the box; the preview takes a report's option.
#include <kit/report/Report.h>
#include <kit/report/ReportFont.h>
#include <kit/report/ReportPreview.h>

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace kit;

class TestReportPictures : public QObject {
    Q_OBJECT

    static std::shared_ptr<const ReportPicture> picture(QSizeF size, QColor colour, int* draws = nullptr)
    {
        return std::make_shared<const ReportPicture>(
            ReportPicture {size, [size, colour, draws](QPainter& p) {
                               if (draws)
                                   ++*draws;
                               p.fillRect(QRectF(QPointF(0, 0), size), colour);
                           }});
    }

    static std::unique_ptr<Report> report()
    {
        auto r = std::make_unique<Report>();
        r->setPrintIfEmpty(true);
        ReportBand* title = r->addBand(BandKind::Title, QStringLiteral("Title"), 20);
        title->addLabel(QStringLiteral("labTitle"), QStringLiteral("Сводка"), 0, 0, reportFont(10));
        return r;
    }

private Q_SLOTS:
    // A wide picture takes the content's width; a tall one the page's height.
    void placedInProportion_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSizeF>("expectedMm");
        QTest::newRow("wide") << QSizeF(1000, 500) << QSizeF(190, 95);
        QTest::newRow("tall") << QSizeF(500, 2000) << QSizeF(277.0 / 4, 277);
    }
    void placedInProportion()
    {
        QFETCH(QSizeF, size);
        QFETCH(QSizeF, expectedMm);
        auto r = report();
        r->setEndPictures({picture(size, Qt::red), picture(size, Qt::blue), nullptr});
        QVERIFY(r->prepare());
        QCOMPARE(r->pageCount(), 3); // the bands' page, then a page per picture
        for (int page : {1, 2}) {
            const ReportPage& p = r->pages()[page];
            QCOMPARE(p.items.size(), 1);
            const PlacedItem& item = p.items[0];
            QCOMPARE(item.kind, PlacedItem::Kind::Picture);
            QCOMPARE(item.rect.topLeft(), QPointF(10, 10));
            QVERIFY(qAbs(item.rect.width() - expectedMm.width()) < 0.01);
            QVERIFY(qAbs(item.rect.height() - expectedMm.height()) < 0.01);
        }
        // None asked again: the bands' page alone.
        r->setEndPictures({});
        QVERIFY(r->prepare());
        QCOMPARE(r->pageCount(), 1);
    }

    // The drawing fills its box on the page and nothing outside it.
    void paintedIntoItsBox()
    {
        auto r = report();
        int draws = 0;
        r->setEndPictures({picture(QSizeF(400, 200), Qt::red, &draws)});
        QVERIFY(r->prepare());
        const double dpm = 2.0;
        QImage image(QSize(210 * dpm, 297 * dpm), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        Report::paintPage(p, r->pages().last(), dpm);
        p.end();
        QCOMPARE(draws, 1);
        QCOMPARE(image.pixelColor(int(100 * dpm), int(50 * dpm)),
                 QColor(Qt::red)); // inside 10..200 x 10..105
        QCOMPARE(image.pixelColor(int(100 * dpm), int(110 * dpm)), QColor(Qt::white)); // below it
        QCOMPARE(image.pixelColor(int(5 * dpm), int(50 * dpm)), QColor(Qt::white));    // in the margin
    }

    void previewTakesAnOption()
    {
        auto r = report();
        QVERIFY(r->prepare());
        ReportPreview preview(r.get());
        auto* box = new QCheckBox(QStringLiteral("option"));
        box->setObjectName(QStringLiteral("cbOption"));
        preview.addOption(box);
        QCOMPARE(preview.findChild<QCheckBox*>(QStringLiteral("cbOption")), box);
        QCOMPARE(box->parentWidget(), preview.findChild<QWidget*>(QStringLiteral("PreviewToolBar")));
    }
};

QTEST_MAIN(TestReportPictures)
#include "tst_report_pictures.moc"
