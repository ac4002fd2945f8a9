#pragma once
#include <QIcon>
#include <QString>

class QAction;
class QLineEdit;
class QWidget;

namespace kit {

// Buttons inside the right edge of an editor's line edit (the "..." that
// opens a reference window). Each is a QAction: its triggered() is the click.
class EditButtons {
public:
    // Adds a button to host (the editor's line edit); with no host the action
    // is only attached to owner, so it can still be triggered.
    static QAction* add(QWidget* owner, QLineEdit* host, const QIcon& icon, const QString& text);
    // An icon showing a short text such as "...", in the editor's font.
    static QIcon textIcon(const QString& text, const QWidget* styleFrom);
};

} // namespace kit
