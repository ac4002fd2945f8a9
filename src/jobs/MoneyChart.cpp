/*
 * Shows money by month as three bar series and a balance line, in one currency at a time. Refresh
 * reads the data and refills the currency box, and Draw builds the chart from what was read.
 * Choosing a currency therefore only redraws, while a change of scope needs new data and is
 * signalled to the owner. m_filling keeps the box quiet while Refresh fills it.
 */
#include "jobs/MoneyChart.h"

#include "framework/Currencies.h"
#include "shared/Globals.h"
#include "shared/InterfaceLocale.h"
#include "shared/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QString monthText(const QDate& month)
{
    const QLocale locale = InterfaceLocale();
    return locale.standaloneMonthName(month.month(), QLocale::ShortFormat) + QLatin1Char('\n') +
        QString::number(month.year());
}

} // namespace

TMoneyChart::TMoneyChart(QWidget* parent)
    : TChartPanel(QStringLiteral("MoneyChart"), parent)
{
    m_currencyLabel = new QLabel(this);
    m_currencyLabel->setObjectName(QStringLiteral("labChartCurrency"));
    m_currency = new QComboBox(this);
    m_currency->setObjectName(QStringLiteral("cbChartCurrency"));
    m_currency->setMinimumWidth(120);
    m_currencyLabel->setBuddy(m_currency);
    m_showAll = new QCheckBox(this);
    m_showAll->setObjectName(QStringLiteral("cbChartShowAll"));
    strip()->insertWidget(0, m_currencyLabel);
    strip()->insertWidget(1, m_currency);
    strip()->insertSpacing(2, 12);
    strip()->insertWidget(3, m_showAll);
    connect(m_currency, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Draw();
    });
    connect(m_showAll, &QCheckBox::toggled, this, [this] { Q_EMIT scopeChanged(); });
}

void TMoneyChart::Translate()
{
    TChartPanel::Translate();
    m_currencyLabel->setText(TranslateKey(QStringLiteral("TNS_CURRENCY")));
    m_showAll->setText(TranslateKey(QStringLiteral("TNS_CHART_ALL_OBJECTS")));
    Draw();
}

int TMoneyChart::currency() const
{
    return m_currency->currentData().toInt();
}

// An id that is not in the box is ignored and the present choice stays. A real change redraws
// through the box's own signal.
void TMoneyChart::setCurrency(int id)
{
    const int i = m_currency->findData(id);
    if (i >= 0)
        m_currency->setCurrentIndex(i);
}

void TMoneyChart::Refresh(kit::Connection* connection, qint64 objectId, const QString& objectTitle)
{
    // Without an object all objects are shown, even if the box is not checked; ReadObject is then
    // given 0.
    m_all = m_showAll->isChecked() || objectId <= 0;
    m_objectTitle = objectTitle;
    m_data.ReadObject(*connection, m_all ? 0 : objectId);
    // The box lists the currencies with amounts; the one chosen stays while it has any.
    const int was = m_currency->count() ? currency() : DefaultCurrencyId;
    QHash<int, QString> names;
    for (const CurrencyColumn& c : ReadCurrencyColumns(connection))
        names.insert(c.id, c.name);
    // Clearing and filling the box change its current index, and without the flag each change
    // would draw a half-filled chart.
    m_filling = true;
    m_currency->clear();
    for (int id : m_data.currencies())
        m_currency->addItem(names.value(id, QString::number(id)), id);
    // First the earlier choice, then the default, then the first entry: with 3 chosen before and
    // only 5 and 7 left, the default is taken if it is one of them, else 5. An empty box keeps no
    // choice, and currency() gives 0.
    int at = m_currency->findData(was);
    if (at < 0)
        at = m_currency->findData(DefaultCurrencyId);
    m_currency->setCurrentIndex(at < 0 ? 0 : at);
    m_filling = false;
    Draw();
}

void TMoneyChart::Draw()
{
    ChartContent c;
    const QString scope = m_all ? TranslateKey(QStringLiteral("TNS_CHART_ALL_OBJECTS")) : m_objectTitle;
    c.title = scope + (m_currency->count() ? QStringLiteral(", ") + m_currency->currentText() : QString());
    c.categoryTitle = TranslateKey(QStringLiteral("TNS_CHART_MONTH"));
    c.valueTitle = TranslateKey(QStringLiteral("TNS_SUMMA"));
    ChartSeries works {TranslateKey(QStringLiteral("TNS_CHART_WORKS")), {}};
    ChartSeries materials {TranslateKey(QStringLiteral("TNS_CHART_MATERIALS")), {}};
    ChartSeries income {TranslateKey(QStringLiteral("TNS_CHART_INCOME")), {}};
    c.line.name = TranslateKey(QStringLiteral("TNS_CHART_BALANCE"));
    // Each month adds one category and one value to every series, so equal positions belong to the
    // same month.
    for (const MoneyMonth& m : m_data.months(currency())) {
        c.categories << monthText(m.month);
        works.values << m.works;
        materials.values << m.materials;
        income.values << m.income;
        c.line.values << m.balance;
    }
    c.bars = {works, materials, income};
    SetContent(c);
}
