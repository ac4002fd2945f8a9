/*
 * Shows a folder of HTML pages in a browser window, with a page list that also serves as a search
 * across the pages, a find field for the current page, and printing. The constructor builds the
 * widgets, wires the signals and fills the list, but opens no page: that takes a showPage() call.
 * List choices run through pageChosen() to showPage() and links through openLink(); the browser's
 * signals then update the list selection and the history buttons. Titles are read at the start,
 * page texts when a search first needs them.
 */
#include "HelpViewer.h"

#include "DialogService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace kit {

namespace {

const QString kIndex = QStringLiteral("index.html");

// An unreadable file gives an empty string, so such a page is listed under its file name and
// matches no search word.
QString readUtf8(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QToolButton* button(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon,
                    bool withIcon = true)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    if (withIcon) {
        b->setIcon(parent->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The folder is made absolute at once, since file URLs are built from it and currentPage() works
// out names relative to it. m_external receives links that are not local files and starts as the
// desktop's URL handler.
HelpViewer::HelpViewer(const QString& folder, const Texts& texts, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_folder(QDir(folder).absolutePath())
    , m_texts(texts)
    , m_external([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(texts.caption);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    m_back = button(this, "helpBack", texts.back, QStyle::SP_ArrowBack);
    m_forward = button(this, "helpForward", texts.forward, QStyle::SP_ArrowForward);
    auto* home = button(this, "helpHome", texts.home, QStyle::SP_DirHomeIcon);
    auto* findLabel = new QLabel(texts.find, this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("helpFind"));
    m_find->setClearButtonEnabled(true);
    m_find->setMinimumWidth(140);
    findLabel->setBuddy(m_find);
    // Arrows only: the bar stays within a small screen's width.
    auto* previous = button(this, "helpFindPrevious", texts.findPrevious, QStyle::SP_ArrowUp);
    auto* next = button(this, "helpFindNext", texts.findNext, QStyle::SP_ArrowDown);
    for (QToolButton* b : {previous, next}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // An icon-only button draws no caption, so screen readers get the text this way.
        b->setAccessibleName(b->text());
    }
    auto* printButton = button(this, "helpPrint", texts.print, QStyle::SP_FileIcon, false);
    auto* previewButton = button(this, "helpPreview", texts.preview, QStyle::SP_FileIcon, false);
    auto* closeButton = button(this, "helpClose", texts.close, QStyle::SP_DialogCloseButton, false);
    for (QWidget* w : std::initializer_list<QWidget*> {m_back, m_forward, home})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(findLabel);
    bar->addWidget(m_find, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addSpacing(16);
    bar->addWidget(printButton);
    bar->addWidget(previewButton);
    bar->addWidget(closeButton);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 4, 0, 4);
    auto* searchLabel = new QLabel(texts.search, side);
    m_search = new QLineEdit(side);
    m_search->setObjectName(QStringLiteral("helpSearch"));
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);
    m_searchState = new QLabel(texts.pages, side);
    m_searchState->setObjectName(QStringLiteral("helpSearchState"));
    m_pageList = new QListWidget(side);
    m_pageList->setObjectName(QStringLiteral("helpPages"));
    m_pageList->setAccessibleName(texts.pages);
    // Long titles wrap instead of hiding behind a scroll bar.
    m_pageList->setWordWrap(true);
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setResizeMode(QListView::Adjust);
    sideLayout->addWidget(searchLabel);
    sideLayout->addWidget(m_search);
    sideLayout->addWidget(m_searchState);
    sideLayout->addWidget(m_pageList, 1);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // Every link is ours to route: pages of the folder here, the rest out.
    m_browser->setOpenLinks(false);
    m_browser->setSearchPaths({m_folder});
    m_browser->setAccessibleName(texts.caption);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("helpSplit"));
    split->addWidget(side);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 720});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { showPage(m_home); });
    connect(m_browser, &QTextBrowser::historyChanged, this, &HelpViewer::updateButtons);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::markListedPage);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::openLink);
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findInPage(m_find->text()); });
    // textEdited covers typing only, so the setText() in pageChosen() does not come through here.
    // A failed find loses its red frame at the next keystroke.
    connect(m_find, &QLineEdit::textEdited, this, [this] { markFind(true); });
    connect(next, &QToolButton::clicked, this, [this] { findInPage(m_find->text()); });
    connect(previous, &QToolButton::clicked, this, [this] { findInPage(m_find->text(), true); });
    connect(m_search, &QLineEdit::textChanged, this, &HelpViewer::runSearch);
    // Enter and a single click arrive through different signals. Where one action raises both,
    // pageChosen() runs twice with the same outcome, as the second run finds the page open and
    // searches from the top again.
    connect(m_pageList, &QListWidget::itemActivated, this, &HelpViewer::pageChosen);
    connect(m_pageList, &QListWidget::itemClicked, this, &HelpViewer::pageChosen);
    connect(printButton, &QToolButton::clicked, this, &HelpViewer::print);
    connect(previewButton, &QToolButton::clicked, this, &HelpViewer::preview);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    const auto shortcut = [this](const QKeySequence& keys, auto fn) {
        auto* s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, fn);
    };
    shortcut(QKeySequence::Find, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    shortcut(QKeySequence::FindNext, [this] { findInPage(m_find->text()); });
    shortcut(QKeySequence::FindPrevious, [this] { findInPage(m_find->text(), true); });
    shortcut(QKeySequence::Back, [this] { m_browser->backward(); });
    shortcut(QKeySequence::Forward, [this] { m_browser->forward(); });
    shortcut(QKeySequence::Print, [this] { print(); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { close(); });

    // Has to follow the creation of the widgets: filling the list also marks the current page,
    // which reads m_browser.
    buildPageList();
    updateButtons();
    resize(960, 680);
}

// Takes a file name with an optional anchor: "intro.html#part2" splits into the file "intro.html"
// and the fragment "part2". A bare "#part2" is refused by the isEmpty() test; without it the path
// would be the folder itself, which exists. On false the page on show stays.
bool HelpViewer::showPage(const QString& page)
{
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    const QString file = hash < 0 ? page : page.left(hash);
    const QString path = QDir(m_folder).filePath(file);
    if (file.isEmpty() || !QFile::exists(path))
        return false;
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    // The comparison includes the anchor. The same place again is only scrolled to, while another
    // anchor on the same page goes through setSource() and becomes a step in the history.
    if (url == m_browser->source())
        m_browser->scrollToAnchor(url.fragment());
    else
        m_browser->setSource(url);
    m_lastFound.clear();
    return true;
}

// Gives back the form showPage() takes, anchor included, or an empty string while no page is open.
QString HelpViewer::currentPage() const
{
    const QUrl url = m_browser->source();
    if (url.isEmpty())
        return {};
    QString page = QDir(m_folder).relativeFilePath(url.toLocalFile());
    if (url.hasFragment())
        page += QLatin1Char('#') + url.fragment();
    return page;
}

// Relative links are resolved against the page on show, so "#part2" on intro.html stays in that
// file. What is not a local file goes to m_external. A missing handler, a refusal or a file that
// does not exist only beeps and leaves the page as it is.
void HelpViewer::openLink(const QUrl& link)
{
    const QUrl url = m_browser->source().resolved(link);
    if (!url.isLocalFile()) {
        if (!m_external || !m_external(url))
            QApplication::beep();
        return;
    }
    if (!QFile::exists(url.toLocalFile())) {
        QApplication::beep();
        return;
    }
    m_browser->setSource(url);
}

// The search starts at the text cursor and a hit becomes the selection, so repeated calls move
// from hit to hit. No flag asks for matching case, which agrees with searchPages(). An empty text
// only clears the red frame.
bool HelpViewer::findInPage(const QString& text, bool backwards)
{
    if (text.isEmpty()) {
        markFind(true);
        return false;
    }
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = m_browser->find(text, flags);
    if (!found) {
        // Start over from the other end of the page.
        QTextCursor c = m_browser->textCursor();
        c.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
        m_browser->setTextCursor(c);
        found = m_browser->find(text, flags);
    }
    markFind(found);
    return found;
}

// Passing true also stands for "nothing searched yet": callers use it to reset the field when its
// text is edited or empty.
void HelpViewer::markFind(bool found)
{
    m_find->setStyleSheet(
        found ? QString() : QStringLiteral("QLineEdit { border: 1px solid #d00000; background: #ffe4e4; }"));
    m_find->setToolTip(found ? QString() : m_texts.notFound);
}

// Const, yet it fills m_plainTexts, so that a later search need not parse the page again. Working
// on plain text keeps a search for "table" from hitting the HTML tags.
QString HelpViewer::pageText(const QString& page) const
{
    auto it = m_plainTexts.constFind(page);
    if (it != m_plainTexts.constEnd())
        return *it;
    QTextDocument doc;
    doc.setHtml(readUtf8(QDir(m_folder).filePath(page)));
    return *m_plainTexts.insert(page, doc.toPlainText());
}

// A page is a hit when it contains every word, in any order and also inside longer words: "print
// page" finds a text with "Pages" and "printing". Without words the whole list comes back. Hits
// keep the order of m_pages.
QStringList HelpViewer::searchPages(const QString& text) const
{
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return m_pages;
    QStringList hits;
    for (const QString& page : m_pages) {
        const QString body = pageText(page);
        bool all = true;
        for (const QString& w : words)
            all = all && body.contains(w, Qt::CaseInsensitive);
        if (all)
            hits << page;
    }
    return hits;
}

QStringList HelpViewer::listedPages() const
{
    QStringList out;
    for (int i = 0; i < m_pageList->count(); ++i)
        out << m_pageList->item(i)->data(Qt::UserRole).toString();
    return out;
}

void HelpViewer::buildPageList()
{
    m_pages = QDir(m_folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // The lazy match stops at the first closing tag, and the dot option lets a title run over
    // several lines.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    for (const QString& page : std::as_const(m_pages)) {
        const QRegularExpressionMatch m = title.match(readUtf8(QDir(m_folder).filePath(page)));
        QTextDocument doc; // the title's entities as text
        doc.setHtml(m.hasMatch() ? m.captured(1) : page);
        m_titles.insert(page, doc.toPlainText().simplified());
    }
    // The contents first, the rest in the order of their titles.
    std::sort(m_pages.begin(), m_pages.end(), [this](const QString& a, const QString& b) {
        // True when exactly one of the two is the index page, which then wins whatever its title:
        // index.html called "Zeta" still comes before "Alpha". The titles must be filled in before
        // this sort.
        if ((a == kIndex) != (b == kIndex))
            return a == kIndex;
        return m_titles.value(a).localeAwareCompare(m_titles.value(b)) < 0;
    });
    listPages(m_pages);
}

void HelpViewer::listPages(const QStringList& pages)
{
    m_pageList->clear();
    for (const QString& page : pages) {
        auto* item = new QListWidgetItem(m_titles.value(page, page), m_pageList);
        item->setData(Qt::UserRole, page);
        item->setToolTip(item->text());
    }
    markListedPage();
}

// The anchor is cut off because the rows hold file names without one. A page the search has
// filtered out leaves the list without a selection.
void HelpViewer::markListedPage()
{
    const QString page = currentPage().section(QLatin1Char('#'), 0, 0);
    const QSignalBlocker quiet(m_pageList);
    m_pageList->clearSelection();
    for (int i = 0; i < m_pageList->count(); ++i)
        if (m_pageList->item(i)->data(Qt::UserRole).toString() == page)
            m_pageList->setCurrentRow(i);
}

void HelpViewer::runSearch()
{
    const QString text = m_search->text().simplified();
    const QStringList hits = searchPages(text);
    listPages(hits);
    // The not-found text appears only when words were typed and no page matched.
    m_searchState->setText(text.isEmpty() || !hits.isEmpty() ? m_texts.pages : m_texts.notFound);
}

void HelpViewer::pageChosen(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString page = item->data(Qt::UserRole).toString();
    if (!showPage(page))
        return;
    // A hit of the search is shown at its first place on the page.
    const QString words = m_search->text().simplified();
    if (!words.isEmpty()) {
        // Only the first word is looked for, because the words may stand far apart on the page:
        // "print page" looks for "print".
        const QString first = words.section(QLatin1Char(' '), 0, 0);
        // The find starts at the cursor, which may stand further down if the page was already
        // open.
        QTextCursor c = m_browser->textCursor();
        c.movePosition(QTextCursor::Start);
        m_browser->setTextCursor(c);
        m_find->setText(first);
        findInPage(first);
    }
}

void HelpViewer::updateButtons()
{
    m_back->setEnabled(m_browser->isBackwardAvailable());
    m_forward->setEnabled(m_browser->isForwardAvailable());
}

// Also handles the preview's paintRequested, so it can run several times for one preview, for
// example after a change of orientation.
void HelpViewer::printTo(QPrinter* printer) const
{
    m_browser->document()->print(printer);
}

void HelpViewer::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_browser->documentTitle());
    // The question goes through the service, so an installed replacement can answer it. Declining
    // prints nothing.
    if (DialogService::instance()->printDialog(printer))
        printTo(&printer);
}

void HelpViewer::preview()
{
    // Only one preview is open at a time. The dialog deletes itself on close, so m_preview has to
    // read as null afterwards for the next call to build a new one.
    if (m_preview) {
        m_preview->raise();
        m_preview->activateWindow();
        return;
    }
    m_preview = new QPrintPreviewDialog(this);
    m_preview->setObjectName(QStringLiteral("helpPrintPreview"));
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    m_preview->setWindowTitle(m_texts.preview);
    // Connected before show(), because the preview asks for its pages when it appears.
    connect(m_preview, &QPrintPreviewDialog::paintRequested, this, &HelpViewer::printTo);
    m_preview->resize(size());
    m_preview->show();
}

} // namespace kit
