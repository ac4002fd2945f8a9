#pragma once
// What the tests of the program's whole start share: each test a new folder
// where the program looks for its files, the message boxes answered OK, and
// the main window the test makes; all gone at the test's end.
//
//     class TestSomething : public TestStartFolder {
//         Q_OBJECT
//     private Q_SLOTS:
//         void init() { makeFolder(); }
//         void cleanup() { removeFolder(); }
//     };

#include "app/MainForm.h"
#include "kit/ui/ScriptedDialogs.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestStartFolder : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kit::ScriptedDialogs> m_dialogs;
    std::unique_ptr<TMainForm> m_form;

    QString file(const QString& name) const;
    // A new folder as the program's own; the boxes answered OK.
    void makeFolder();
    // The window, the answers and the folder gone; the program's folder its own again.
    void removeFolder();
    // The source tree's Lang.ini in the folder; englishFirst: its English
    // section first, as a file edited by hand may have it.
    void copyLanguage(bool englishFirst = false);
};
