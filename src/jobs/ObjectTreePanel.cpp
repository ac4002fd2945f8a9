/*
 * Builds a narrow strip of tool buttons beside the object tree and ties them to the tree and to
 * commands handed in by the window. Adding and deleting go straight to the tree, while copying and
 * hiding call the commands; each runs through kit::runGuarded. Three buttons mirror actions, so
 * their enabled state is set on the action in IdleUpdate and reaches the button from there. The
 * hide button has no action and is wired and labelled by itself.
 */
#include "jobs/ObjectTreePanel.h"

#include "framework/msDBTreeView.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>

#include <kit/ui/Application.h>

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

// treeBox must already have a layout, as the strip is added to it. All three commands must be set:
// canCopyToObject is called at each idle update with no check, and calling an empty std::function
// throws.
TObjectTreePanel::TObjectTreePanel(QWidget* window, QGroupBox* treeBox, TmsDBTreeView* tree,
                                   Commands commands)
    : QObject(window)
    , m_tree(tree)
    , m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("ObjectTreePanel"));
    m_toolPanel = new QFrame(treeBox);
    m_toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    m_toolPanel->setFrameShape(QFrame::Panel);
    m_toolPanel->setFrameShadow(QFrame::Sunken);
    m_toolPanel->setFixedWidth(32);
    treeBox->layout()->addWidget(m_toolPanel);

    m_addObject = NewAction(window, "AddNode", [this] { m_tree->AddNode(0); });
    m_deleteObject = NewAction(window, "DelNode", [this] { m_tree->DeleteNode(); });
    m_copyToObject = NewAction(window, "CopyToNode", [this] { m_commands.copyToObject(); });
    // Pictures say what the bare signs did not; the signs stay the actions' texts.
    QStyle* style = window->style();
    m_addObject->setIcon(style->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_deleteObject->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    m_copyToObject->setIcon(style->standardIcon(QStyle::SP_ArrowBack));

    // Without an action the button gets its own click handler, picture and texts; the smaller size
    // replaces the 26 by 26 that NewButton sets.
    m_hideTreeButton = NewButton("btnCloseTreePanel", nullptr, 2);
    m_hideTreeButton->setFixedSize(16, 16);
    m_hideTreeButton->setIcon(window->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_hideTreeButton->setIconSize(QSize(12, 12));
    connect(m_hideTreeButton, &QToolButton::clicked, this, [this] { kit::runGuarded(m_commands.hideTree); });
    m_addObjectButton = NewButton("btnAddNode", m_addObject, 24);
    m_deleteObjectButton = NewButton("btnDelNode", m_deleteObject, 54);
    m_copyToObjectButton = NewButton("SpeedButton2", m_copyToObject, 84);
    // Comes last because it writes to every action and button made above.
    Translate();
}

QAction* TObjectTreePanel::NewAction(QWidget* window, const char* name, std::function<void()> run)
{
    auto* a = new QAction(window);
    a->setObjectName(QLatin1String(name));
    // The panel is the connection's context, so the handler, which captures the panel, is dropped
    // when the panel goes, even if the window's action lives on.
    connect(a, &QAction::triggered, this, [run = std::move(run)] { kit::runGuarded(run); });
    window->addAction(a);
    return a;
}

QToolButton* TObjectTreePanel::NewButton(const char* name, QAction* action, int top)
{
    auto* b = new QToolButton(m_toolPanel);
    b->setObjectName(QLatin1String(name));
    // The button takes text, icon, hint and enabled state from its action and follows later
    // changes.
    if (action)
        b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Placed by hand, without a layout: 3 + 26 leaves 3 pixels at the right of the 32 wide strip,
    // and tops of 24, 54 and 84 leave gaps of 4.
    b->setGeometry(3, top, 26, 26);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIconSize(QSize(18, 18));
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

void TObjectTreePanel::Translate()
{
    // Hints are set before the accessible names below, which are copied from them and do not
    // follow later changes by themselves.
    m_addObject->setText(TranslateKey(QStringLiteral("TNS_TREE_ADD")));
    m_addObject->setToolTip(TranslateKey(QStringLiteral("TNS_TREE_ADD_HINT")));
    m_deleteObject->setText(TranslateKey(QStringLiteral("TNS_TREE_DELETE")));
    m_deleteObject->setToolTip(TranslateKey(QStringLiteral("TNS_TREE_DELETE_HINT")));
    m_copyToObject->setText(TranslateKey(QStringLiteral("TNS_TREE_COPY_TO")));
    m_copyToObject->setToolTip(TranslateKey(QStringLiteral("TNS_TREE_COPY_TO_HINT")));
    m_hideTreeButton->setText(TranslateKey(QStringLiteral("TNS_TREE_HIDE")));
    m_hideTreeButton->setToolTip(TranslateKey(QStringLiteral("TNS_BTN_CLOSEKIT_HINT")));
    // Read out by their meaning, not by their sign.
    for (QToolButton* b : {m_addObjectButton, m_deleteObjectButton, m_copyToObjectButton})
        b->setAccessibleName(b->defaultAction()->toolTip());
    m_hideTreeButton->setAccessibleName(m_hideTreeButton->toolTip());
}

void TObjectTreePanel::PlaceHideButton()
{
    // With the widths set in the constructor this gives x = 32 - 16 - 4 = 12.
    m_hideTreeButton->move(m_toolPanel->width() - m_hideTreeButton->width() - 4, 2);
}

void TObjectTreePanel::IdleUpdate()
{
    // The last remaining node cannot be deleted through this action.
    m_deleteObject->setEnabled(m_tree->NodeCount() > 1);
    m_copyToObject->setEnabled(m_commands.canCopyToObject());
}
