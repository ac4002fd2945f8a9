#pragma once
// The object tree's tool panel at the tree's right: add and delete an
// object, copy the rows picked on a tab to the object selected in the tree,
// and hide the tree. The panel owns its buttons and actions; what copying
// and hiding do is the window's and reaches the panel as commands bound to
// the window.

#include <QObject>

#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QToolButton;
class QWidget;
class TmsDBTreeView;

class TObjectTreePanel : public QObject {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> copyToObject;
        std::function<bool()> canCopyToObject;
        std::function<void()> hideTree;
    };
    // The panel goes into treeBox beside tree; the actions are the window's
    // (window), so that their shortcuts work wherever the focus is in it.
    TObjectTreePanel(QWidget* window, QGroupBox* treeBox, TmsDBTreeView* tree, Commands commands);

    // The buttons' texts and hints in the program's language.
    void Translate();
    // The hide button at the panel's right edge.
    void PlaceHideButton();
    // The actions' states, at every idle point.
    void IdleUpdate();

private:
    QAction* NewAction(QWidget* window, const char* name, std::function<void()> run);
    QToolButton* NewButton(const char* name, QAction* action, int top);

    TmsDBTreeView* m_tree = nullptr;
    Commands m_commands;
    QFrame* m_toolPanel = nullptr;
    QAction* m_addObject = nullptr;
    QAction* m_deleteObject = nullptr;
    QAction* m_copyToObject = nullptr;
    QToolButton* m_hideTreeButton = nullptr;
    QToolButton* m_addObjectButton = nullptr;
    QToolButton* m_deleteObjectButton = nullptr;
    QToolButton* m_copyToObjectButton = nullptr;
};
