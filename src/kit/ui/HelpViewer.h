#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPrinter;
class QPrintPreviewDialog;
class QTextBrowser;
class QToolButton;

namespace kit {

// A window of HTML help pages from one folder, needing no web browser: the
// pages with their links, back and forward, find in the page, a search over
// every page, print and print preview. Links that leave the folder (http,
// mailto) go to the external opener.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // Every text the window shows; the program gives them in its language.
    struct Texts {
        QString caption;
        QString back, forward, home;
        QString find, findNext, findPrevious;
        QString search, pages, notFound;
        QString print, preview, close;
    };

    HelpViewer(const QString& folder, const Texts& texts, QWidget* parent = nullptr);

    QString folder() const { return m_folder; }
    // Shows a page of the folder ("jobs.html#ru-works"); false, showing
    // nothing new, when the file is not there.
    bool showPage(const QString& page);
    // The shown page as a path in the folder with its anchor ("jobs.html#ru-works").
    QString currentPage() const;
    QTextBrowser* browser() const { return m_browser; }
    // The page of the Contents button ("index.html" until set).
    void setHomePage(const QString& page) { m_home = page; }

    // Finds text in the shown page from the cursor on (or back), starting
    // over at the other end; false and the find box marked when nowhere.
    bool findInPage(const QString& text, bool backwards = false);
    // The pages holding every word of text, case-blind, as file names in the
    // order of the page list.
    QStringList searchPages(const QString& text) const;
    // The page list as it stands: every page, or the search's hits.
    QStringList listedPages() const;

    // The shown page on the printer the dialog service sets up; print
    // preview in a window of its own.
    void print();
    void printTo(QPrinter* printer) const;
    void preview();

    // Where links out of the help go; by default the desktop's opener.
    void setExternalOpener(std::function<bool(const QUrl&)> opener) { m_external = std::move(opener); }

private:
    void buildPageList();
    void listPages(const QStringList& pages);
    void openLink(const QUrl& url);
    void pageChosen(QListWidgetItem* item);
    void runSearch();
    void updateButtons();
    void markListedPage(); // the shown page selected in the list
    void markFind(bool found);
    QString pageText(const QString& page) const;

    QString m_folder;
    Texts m_texts;
    QString m_home = QStringLiteral("index.html");
    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_searchState = nullptr;
    QListWidget* m_pageList = nullptr;
    QStringList m_pages; // file names, index.html first
    QHash<QString, QString> m_titles;
    mutable QHash<QString, QString> m_plainTexts; // read on the first search
    QString m_lastFound;
    QPointer<QPrintPreviewDialog> m_preview;
    std::function<bool(const QUrl&)> m_external;
};

} // namespace kit
