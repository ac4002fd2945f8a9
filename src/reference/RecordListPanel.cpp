/*
 * Stacks a list, a drag bar and a scrolling record form in one column and divides the height
 * between them. The height chosen for the list is kept apart from the height shown: Fit derives
 * the second from the first and the room left, so a list that had to shrink can grow back.
 * Dragging the bar changes the chosen height, and a resize of the form's viewport runs Fit again.
 * The grid, the record panel and its stacked rows have to be in place before Fit can measure them.
 */
#include "reference/RecordListPanel.h"

#include <kit/grid/DataGrid.h>

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The background of the record panels.
const QColor RecordPanelColour(240, 251, 255);

} // namespace

TRecordListPanel::TRecordListPanel(QWidget* holder, QVBoxLayout* layout, const QString& listName,
                                   int designHeight, QObject* owner)
    : QObject(owner)
    , m_holder(holder)
    , m_layout(layout)
    , m_chosenHeight(designHeight)
{
    m_list = new QWidget(holder);
    m_list->setObjectName(listName);
    m_list->setFixedHeight(designHeight);
    auto* listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void TRecordListPanel::AddRecordPanel(const QString& barName, const QString& recordName)
{
    QWidget* holder = m_holder;
    QVBoxLayout* layout = m_layout;
    auto* bar = new QFrame(holder);
    bar->setObjectName(barName);
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Raised);
    bar->setFixedHeight(6);
    bar->setCursor(Qt::SplitVCursor);
    bar->installEventFilter(this);
    m_bar = bar;
    layout->addWidget(m_bar);

    m_record = new QScrollArea(holder);
    m_record->setObjectName(recordName);
    m_record->setWidgetResizable(true);
    m_record->setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar, the owner has to match the editors to the viewport's width;
    // recordResized tells it when.
    m_record->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(recordName + QStringLiteral("Content"));
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, RecordPanelColour);
    content->setPalette(pal);
    // The height follows the rows (StackRows).
    content->setMinimumWidth(300);
    m_record->setWidget(content);
    m_record->viewport()->installEventFilter(this);
    // List and bar have fixed heights, so this stretch gives the record panel all the remaining
    // room.
    layout->addWidget(m_record, 1);
}

QWidget* TRecordListPanel::list() const
{
    return m_list;
}

QScrollArea* TRecordListPanel::record() const
{
    return m_record;
}

QWidget* TRecordListPanel::recordContent() const
{
    // Valid once AddRecordPanel has run; until then m_record is null.
    return m_record->widget();
}

void TRecordListPanel::setGrid(kit::DataGrid* grid)
{
    m_grid = grid;
    m_list->layout()->addWidget(grid);
}

QLabel* TRecordListPanel::NewLabel(QWidget* panel, const QString& name, const QString& designText, int left,
                                   int top)
{
    auto* l = new QLabel(designText, panel);
    l->setObjectName(name);
    l->move(left, top);
    return l;
}

void TRecordListPanel::PlaceEditor(QWidget* editor, const QString& name, int left, int top, int width,
                                   int height)
{
    editor->setObjectName(name);
    editor->setGeometry(left, top, width, height > 0 ? height : EditorHeight);
}

void TRecordListPanel::StackRows(const QList<Row>& rows)
{
    // A label sits just above its editor; the rows keep a little air between
    // them. Editors are as high as their font needs, never lower than designed.
    constexpr int top = 8, labelGap = 2, rowGap = 10;
    int y = top;
    for (const Row& row : rows) {
        int labelHeight = 0, editorHeight = 0;
        for (const Cell& c : row) {
            labelHeight = qMax(labelHeight, c.label->sizeHint().height());
            // A design height above 24 counts as two lines. With a line spacing of 16 such an
            // editor needs 2 * 16 + 10 = 42, so one designed at 41 grows to 42.
            const int lines = c.designHeight > EditorHeight ? 2 : 1;
            const int needed =
                lines == 1 ? c.editor->sizeHint().height() : 2 * c.editor->fontMetrics().lineSpacing() + 10;
            editorHeight = qMax(editorHeight, qMax(c.designHeight, needed));
        }
        // A second pass, because every cell of a row shares the largest label and editor height
        // found in the first.
        for (const Cell& c : row) {
            c.label->adjustSize();
            c.label->move(c.label->x(), y);
            c.editor->setGeometry(c.editor->x(), y + labelHeight + labelGap, c.editor->width(), editorHeight);
        }
        // With a label 16 high and an editor of 24, the first row starts at 8, its editor at 26,
        // and the next row at 60.
        y += labelHeight + labelGap + editorHeight + rowGap;
    }
    // Below this height the scroll area starts to scroll; Fit reads the same value as the room the
    // form needs.
    m_record->widget()->setMinimumHeight(y);
}

void TRecordListPanel::Fit()
{
    if (!m_grid || m_chosenHeight <= 0)
        return;
    // At least the titles, the filter row and a few rows of the list.
    const int rows = 3 * m_grid->verticalHeader()->defaultSectionSize();
    // Capped by the chosen height so that the lower bound of qBound below cannot pass the upper
    // one.
    const int least = qMin(m_chosenHeight,
                           m_grid->horizontalHeader()->sizeHint().height() + rows + 2 * m_grid->frameWidth() +
                               m_grid->horizontalScrollBar()->sizeHint().height());
    // With a holder of 600, a bar of 6 and a form of 340, the room is 254, so a list chosen at 300
    // shows at 254. A room of 400 gives back 300; a room below the least height gives the least,
    // and the form scrolls.
    const int room = m_holder->height() - m_bar->height() - m_record->widget()->minimumHeight();
    const int h = qBound(least, room, m_chosenHeight);
    // Fit runs from a resize event and may cause another one; leaving an unchanged height alone
    // ends that round.
    if (m_list->minimumHeight() != h || m_list->maximumHeight() != h)
        m_list->setFixedHeight(h);
}

void TRecordListPanel::ShowChosenHeight()
{
    // Ignores the room there is; a later Fit shrinks the list again where needed.
    if (m_chosenHeight > 0)
        m_list->setFixedHeight(m_chosenHeight);
}

void TRecordListPanel::TakeShownHeight()
{
    // For a fixed height the minimum is the value that was set, even if the layout has not applied
    // it yet.
    m_chosenHeight = m_list->minimumHeight();
}

bool TRecordListPanel::BarEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (me->button() != Qt::LeftButton)
            return false;
        // Measured on the screen, since the bar moves with the list and positions relative to it
        // would shift during the drag.
        m_dragStartY = int(me->globalPosition().y());
        m_dragStartHeight = m_list->height();
        return true;
    case QEvent::MouseMove: {
        if (m_dragStartY < 0)
            return false;
        // The record panel below keeps a little room.
        const int room = qMax(60, m_bar->parentWidget()->height() - m_bar->height() - 40);
        const int h = m_dragStartHeight + int(me->globalPosition().y()) - m_dragStartY;
        // In a parent 500 high with a bar of 6, the limit is 454: dragging a list of 300 down by
        // 200 stops there. The 60 above keeps the limit over the minimum of 40.
        m_chosenHeight = qBound(40, h, room);
        // This also resizes the record viewport, and the Fit that follows may show the list lower
        // than the height just chosen.
        m_list->setFixedHeight(m_chosenHeight);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A negative start means no drag, so later moves over the bar are ignored.
        m_dragStartY = -1;
        return true;
    default:
        return false;
    }
}

bool TRecordListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar && BarEvent(event))
        return true;
    // The record panel changes with its tab (the list above it keeps its
    // height): the list may have to give way, or may take its height back.
    if (watched == m_record->viewport() && event->type() == QEvent::Resize) {
        // Listeners adjust their editors before Fit divides the height. The event itself is passed
        // on, so the scroll area still handles its resize.
        Q_EMIT recordResized();
        Fit();
    }
    return QObject::eventFilter(watched, event);
}
