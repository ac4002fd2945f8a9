#pragma once
// The rules of the job window's object tree:
//  - every object's row holds its path (the titles below its top-level
//    ancestor, joined by "/"); a rename or a move writes the paths of the
//    whole subtree, refused when a title or a path gets too long;
//  - without the edit right an expanded folder is not stored;
//  - the tree's rights: expanding and collapsing never asks, the rest asks
//    the tab shown;
//  - deleting an object asks, refuses one that has sub-objects and deletes
//    its rows and its own row together.
// The rules own the hooks they set on the object data set and the tree;
// each is bound to them.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TJobContext;
class TmsDBTreeView;
class TmsTreeNode;
class TZundADODataSet;

class TObjectTreeRules : public QObject {
    Q_OBJECT
public:
    // refresh reads again what shows the objects' rows (after a post of the
    // tree or a deletion).
    TObjectTreeRules(QObject* parent, TZundADODataSet* objects, TmsDBTreeView* tree, TJobContext& context,
                     std::function<void()> refresh);

    // The tree's rights handler on the object data set; after the window's
    // BindCheckAccess, which gives every data set the window's own.
    void BindRights();

    // The path of a node: the titles below its top-level ancestor down to
    // the node itself, joined by "/"; empty for a top-level node.
    static QString ObjectPath(const TmsTreeNode* node);
    // Writes every node's path that differs from what its row holds.
    void RebuildObjectPaths();
    // Deletes the object's works with the work done on them, its
    // consumption rows, defects and incomes, and its own row, all in one
    // transaction; on any failure nothing is deleted and the error rises.
    void DeleteObjectRows(int objectId);

private:
    void CheckAccess(QObject* sender, const QString& letter, bool& allow);
    void BeforeEdit();
    void BeforePost();
    void AfterPost();
    void BeforeDelete(bool& confirm);
    // Stores the paths of the nodes (and of all below them) that differ
    // from what their rows hold, in one transaction.
    void WritePaths(const QList<TmsTreeNode*>& roots, bool descendants = true);

    TZundADODataSet* m_objects = nullptr;
    TmsDBTreeView* m_tree = nullptr;
    TJobContext& m_context;
    std::function<void()> m_refresh;
    bool m_writingPaths = false;
    // What the object's row held when its edit began (the tree writes one
    // column per post).
    struct RowBefore {
        int id = 0;
        QString title;
        qint64 ownerId = 0;
        qint64 state = 0;
    };
    RowBefore m_rowBefore;
    bool m_pathsOfSubtree = false; // the post renamed or moved a node
};
