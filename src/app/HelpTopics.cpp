/*
 * Finds the help page for the control in use and keeps one help window to show it in. The lookup
 * climbs from the control through its parents, comparing them with a fixed table of window classes
 * and tab names, and ends in a string such as "jobs.html#en-works" that ShowHelp can open. The
 * language is read anew at each lookup, so the anchors follow the interface.
 */
#include "app/HelpTopics.h"

#include "app/LinkLabel.h"
#include "kit/ui/HelpViewer.h"
#include "kit/ui/TabSheet.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

const QList<HelpTopic>& HelpTopics()
{
    // Windows are matched by exact class name and tabs by objectName, so renaming either in the
    // program without changing its row loses the page with no build error. A row with an empty tab
    // serves the whole window.
    static const QList<HelpTopic> topics = {
        {"TJobForm", "", "jobs.html", "jobs"},
        {"TJobForm", "TabSheet1", "jobs.html", "summary"},
        {"TJobForm", "TabSheetWork", "jobs.html", "works"},
        {"TJobForm", "TabSheetMaterial", "jobs.html", "materials"},
        {"TJobForm", "TabSheetSupply", "jobs.html", "supply"},
        {"TJobForm", "TabSheetRasMat", "jobs.html", "consumption"},
        {"TJobForm", "TabSheetMatNavar", "jobs.html", "profit"},
        {"TJobForm", "TabSheetMatRest", "jobs.html", "rest"},
        {"TJobForm", "TabSheetProblems", "jobs.html", "defects"},
        {"TJobForm", "TabSheetPersonal", "jobs.html", "people"},
        {"TJobForm", "TabSheetPersonalWork", "jobs.html", "people-work"},
        {"TJobForm", "TabSheetPersonalPay", "jobs.html", "pay"},
        {"TJobForm", "TabSheetTabel", "jobs.html", "timesheet"},
        {"TJobForm", "TabSheetIncom", "jobs.html", "income"},
        {"TMaterialForm", "", "index.html", "reference"},
        {"TAccessForm", "", "index.html", "admin"},
    };
    return topics;
}

QString HelpLanguage()
{
    return LanguageName == QLatin1String("Russian") ? QStringLiteral("ru") : QStringLiteral("en");
}

QString HelpPageOf(const HelpTopic& topic)
{
    return QLatin1String(topic.page) + QLatin1Char('#') + HelpLanguage() + QLatin1Char('-') +
        QLatin1String(topic.topic);
}

QString HelpContentsPage()
{
    return QStringLiteral("index.html#") + HelpLanguage() + QStringLiteral("-top");
}

QString HelpPageFor(const QWidget* focus)
{
    // The window first, then the innermost of its tabs that has a page.
    const QWidget* window = nullptr;
    // The first ancestor whose class stands in the table wins, the control itself included. A null
    // focus skips the loop and ends at the contents page.
    for (const QWidget* w = focus; w && !window; w = w->parentWidget())
        for (const HelpTopic& t : HelpTopics())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String(t.window))
                window = w;
    if (!window)
        return HelpContentsPage();
    const QString windowClass = QLatin1String(window->metaObject()->className());
    const HelpTopic* whole = nullptr;
    // The second climb looks for tabs. From a grid on TabSheetWork in a TJobForm it reaches the
    // sheet and returns the "works" topic; from a sheet without a row it goes on to the window and
    // falls back to the "jobs" topic noted in whole.
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        for (const HelpTopic& t : HelpTopics()) {
            if (windowClass != QLatin1String(t.window))
                continue;
            if (!*t.tab)
                whole = &t;
            else if (qobject_cast<const kit::TabSheet*>(w) && w->objectName() == QLatin1String(t.tab))
                return HelpPageOf(t);
        }
        // Checked after the rows, so the window itself still gets its turn but nothing outside it
        // counts.
        if (w == window)
            break;
    }
    return whole ? HelpPageOf(*whole) : HelpContentsPage();
}

kit::HelpViewer* ShowHelp(QWidget* owner, const QString& page)
{
    // The window deletes itself when closed; the QPointer then turns null and the next call builds
    // a new one.
    static QPointer<kit::HelpViewer> viewer;
    const QString folder = QFileInfo(HelpFilePath()).absolutePath();
    if (!QFileInfo::exists(HelpFilePath())) {
        ShowError(TranslateFormat(QStringLiteral("TNS_HELP_MISSING"), {QDir::toNativeSeparators(folder)}));
        return nullptr;
    }
    // An open viewer keeps the parent and folder it was made with, so a change of either means
    // replacing it.
    if (viewer && (viewer->parentWidget() != owner || viewer->folder() != QDir(folder).absolutePath()))
        delete viewer.data();
    if (!viewer) {
        const auto tr = [](const char* key) { return TranslateKey(QLatin1String(key)); };
        // The texts are translated only when the window is created; one that stays open keeps its
        // captions after a change of language.
        kit::HelpViewer::Texts texts;
        texts.caption = tr("TNS_HELP_CAPTION");
        texts.back = tr("TNS_HELP_BACK");
        texts.forward = tr("TNS_HELP_FORWARD");
        texts.home = tr("TNS_HELP_INDEX");
        texts.find = tr("TNS_HELP_FIND");
        texts.findNext = tr("TNS_HELP_FIND_NEXT");
        texts.findPrevious = tr("TNS_HELP_FIND_PREVIOUS");
        texts.search = tr("TNS_HELP_SEARCH");
        texts.pages = tr("TNS_HELP_PAGES");
        texts.notFound = tr("TNS_HELP_NOT_FOUND");
        texts.print = tr("TNS_HELP_PRINT");
        texts.preview = tr("TNS_PREVIEW");
        texts.close = tr("TNS_BUTTON_CLOSE");
        viewer = new kit::HelpViewer(folder, texts, owner);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setHomePage(HelpContentsPage());
        // Links out of the help go where the About window's link goes.
        viewer->setExternalOpener([](const QUrl& url) { return TLinkLabel::urlOpener()(url); });
    }
    // Shown first: the page is laid out, and its anchor found, at the
    // window's own width.
    viewer->show();
    if (!viewer->showPage(page))
        viewer->showPage(HelpContentsPage());
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
