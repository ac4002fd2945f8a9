#pragma once
// The help: which page belongs to the window or tab in use, and the
// program's help window over the pages next to the program.

#include <QList>
#include <QString>

class QWidget;
namespace kit {
class HelpViewer;
}

struct HelpTopic {
    const char* window; // the window's class, such as "TJobForm"
    const char* tab;    // a tab sheet's objectName; empty for the whole window
    const char* page;   // a file of the help folder
    const char* topic;  // its anchor without the language, such as "works"
};

// Every window and tab that has a page of its own.
const QList<HelpTopic>& HelpTopics();

// "ru" while the interface is Russian, else "en": the pages hold both
// languages, each topic's anchor starting with the language's one.
QString HelpLanguage();
// The page with its anchor for a topic, in the interface's language
// ("jobs.html#ru-works").
QString HelpPageOf(const HelpTopic& topic);
// The page of the control that has the focus: the innermost tab around it
// that has a topic, else its window's topic, else the contents.
QString HelpPageFor(const QWidget* focus);
QString HelpContentsPage();

// Opens the help window of owner (one for the program) at page, or at the
// contents when page is not there. Null, with a message naming the folder,
// when the help is not next to the program.
kit::HelpViewer* ShowHelp(QWidget* owner, const QString& page);
