#pragma once
// A tree view over a data set of a self-referencing table (ID, OwnerID, Type,
// State, Title): it loads every row as a node, keeps the data set's current
// row on the selected node and writes back renames, expanding and collapsing,
// moves by drag and drop, additions and deletions.

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTreeView>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;

namespace kit {
class DataSet;
}

// The record every node carries.
struct TNodeData {
    int ID = 0;       // the row's ID
    int NodeType = 0; // 0 folder, 1 record
    int OwnerID = 0;  // the parent's ID as loaded (or as last moved)
    int Spare1 = 0;   // not filled by the control; a negative value pins the node (no drag)
    int Spare2 = 0;   // not used by the control
};

// Which image of the image list a node shows.
struct TIconIndexes {
    int Root_ImageIndex = 0;
    int Folder_ImageIndex = 1;
    int Record_ImageIndex = 2;
};

class TmsDBTreeModel;

// One node of the tree. The control owns the nodes; a pointer stays valid
// until the tree is cleared or loaded again (a deleted node is no longer in
// the tree but its memory lasts until then).
class TmsTreeNode {
public:
    TNodeData Data;

    QString Text() const { return m_text; }
    // nullptr for a top-level node.
    TmsTreeNode* Parent() const { return m_parent && m_parent->m_parent ? m_parent : nullptr; }
    int Count() const { return int(m_children.size()); }
    TmsTreeNode* Item(int i) const { return m_children[size_t(i)]; }
    bool HasChildren() const { return !m_children.empty(); }
    int Index() const { return m_row; } // position among its siblings
    int Level() const;                  // 0 for a top-level node
    int ImageIndex() const { return m_imageIndex; }

private:
    friend class TmsDBTreeModel;
    void setText(const QString& t);

    QString m_text;
    QString m_key; // case-folded text, for sorting
    TmsTreeNode* m_parent = nullptr;
    std::vector<TmsTreeNode*> m_children; // owned by the model's pool
    int m_row = 0;
    int m_imageIndex = 0;
};

// The nodes as an item model (one column). Needs no widget, so the load can be
// measured and checked on its own.
class TmsDBTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TmsDBTreeModel(QObject* parent = nullptr);
    ~TmsDBTreeModel() override;

    // Replaces all nodes by the rows of ds (fields ID, OwnerID, Type, State,
    // Title), sorted. A row whose OwnerID names no row (or that would close a
    // loop) stays at the top level. Returns the folders whose State is 1.
    // Linear in the number of rows apart from the sort.
    std::vector<TmsTreeNode*> Load(const kit::DataSet& ds, const TIconIndexes& icons);
    void Clear();

    TmsTreeNode* AddNode(TmsTreeNode* parent, const QString& text, const TNodeData& data, int imageIndex);
    // Removes the node with its subtree.
    void RemoveNode(TmsTreeNode* node);
    // Makes node the last child of newParent (nullptr: the top level).
    void MoveNode(TmsTreeNode* node, TmsTreeNode* newParent);
    void SetNodeText(TmsTreeNode* node, const QString& text);
    // Sorts the children of parent (nullptr: the top level), or all levels.
    void Sort(TmsTreeNode* parent, bool recursive);
    // Folders before records, then by caption without regard to case.
    static bool LessThan(const TmsTreeNode* a, const TmsTreeNode* b);

    int TopCount() const { return m_root.Count(); }
    TmsTreeNode* TopItem(int i) const { return m_root.Item(i); }
    int NodeCount() const { return m_count; }
    TmsTreeNode* FindNode(int id) const { return m_byId.value(id, nullptr); }
    TmsTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TmsTreeNode* node) const;

    void SetImages(const QList<QIcon>& images);
    QList<QIcon> Images() const { return m_images; }
    void SetEditable(bool e) { m_editable = e; }
    // Identifies drags of the owning view in the mime data.
    void SetDragToken(const QByteArray& token) { m_dragToken = token; }
    static QString MimeType();

    // Called after the user's edit has changed a caption.
    std::function<void(TmsTreeNode*)> onCaptionEdited;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    void registerSubtree(TmsTreeNode* n);
    void unregisterSubtree(TmsTreeNode* n);
    static void renumber(TmsTreeNode* parent, int from = 0);
    void sortChildren(TmsTreeNode* parent, bool recursive);
    TmsTreeNode* owner(TmsTreeNode* parent) { return parent ? parent : &m_root; }
    TmsTreeNode* newNode();

    TmsTreeNode m_root; // invisible; its children are the top-level nodes
    // Every node lives here, allocated and freed in bulk: freeing ten
    // thousand scattered nodes one by one cost more than building them.
    std::deque<TmsTreeNode> m_pool;
    QHash<int, TmsTreeNode*> m_byId;
    int m_count = 0;
    QList<QIcon> m_images;
    bool m_editable = true;
    QByteArray m_dragToken;
};

class TmsDBTreeView : public QTreeView {
    Q_OBJECT
public:
    // Confirm starts true; a handler vetoes by setting it false.
    using TNodeAction = std::function<void(QObject* Sender, int _type, bool& Confirm)>;
    using TComponentAction = std::function<void(QObject* Sender)>;
    using TSelectNode = std::function<void(QObject* Sender, TmsTreeNode* Node)>;

    explicit TmsDBTreeView(QWidget* parent = nullptr);
    ~TmsDBTreeView() override;

    // --- binding ---------------------------------------------------------
    kit::DataSet* DataSet() const { return m_dataSet; }
    // Not owned; when the data set is destroyed the property becomes empty.
    virtual void SetDataSet(kit::DataSet* Value);
    TIconIndexes& IconIndexes() { return m_iconIndexes; }
    const TIconIndexes& IconIndexes() const { return m_iconIndexes; }
    // The image list; by default the style's drive, folder and file icons.
    void SetImages(const QList<QIcon>& images) { m_model->SetImages(images); }
    QList<QIcon> Images() const { return m_model->Images(); }
    // No caption editing when set.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool r);

    // --- state -----------------------------------------------------------
    bool Active() const { return m_active; }
    bool Loading() const { return m_loading; }
    bool SyncEnabled() const { return m_syncEnabled; }
    void SetSyncEnabled(bool on) { m_syncEnabled = on; }
    bool DeletingFromDB() const { return m_deletingFromDB; }
    int SelectedType() const { return m_selectedType; }

    // --- operations ------------------------------------------------------
    // Errors of the data set (kit::Abort of a refused right included) leave
    // these operations to the caller.
    virtual void SetActive(bool Value);
    virtual void Open() { SetActive(true); }
    virtual void Reopen()
    {
        SetActive(false);
        SetActive(true);
    }
    virtual void Close() { SetActive(false); }
    // A child row and node under the selected folder (or the selected
    // record's parent), then the caption editor on it.
    virtual void AddNode(int NodeType);
    // The selected node, its subtree and their rows.
    virtual void DeleteNode();

    // --- nodes -----------------------------------------------------------
    TmsTreeNode* Selected() const;
    // Selects node (nullptr clears); moves the data set when synchronising.
    void SetSelected(TmsTreeNode* node);
    TmsTreeNode* FirstNode() const { return m_model->TopCount() ? m_model->TopItem(0) : nullptr; }
    int TopCount() const { return m_model->TopCount(); }
    TmsTreeNode* TopItem(int i) const { return m_model->TopItem(i); }
    int NodeCount() const { return m_model->NodeCount(); }
    // Every node in tree order (a parent before its children).
    QList<TmsTreeNode*> Nodes() const;
    TmsTreeNode* FindNode(int id) const { return m_model->FindNode(id); }
    TmsTreeNode* NodeAt(const QModelIndex& index) const { return m_model->NodeOf(index); }
    QModelIndex IndexOfNode(const TmsTreeNode* node) const { return m_model->IndexOf(node); }
    bool IsExpanded(const TmsTreeNode* node) const;
    // As the user's expand and collapse: a folder stores its State.
    void ExpandNode(TmsTreeNode* node);
    void CollapseNode(TmsTreeNode* node);
    // A node without a row, for trees that are not bound (lists of pages).
    // imageIndex: a picture of SetImages' list for this entry; by default
    // the one of its kind (root, folder, record).
    TmsTreeNode* AddItem(TmsTreeNode* parent, const QString& text, const TNodeData& nodeData = {},
                         int imageIndex = -1);
    // Removes every node without touching rows.
    void ClearItems();
    // The icon rule: root for OwnerID 0, else folder or record by type.
    int ImageIndexOf(const TNodeData& data) const;

    // --- captions ------------------------------------------------------------
    void EditCaption(TmsTreeNode* node);
    bool IsEditingCaption() const { return state() == QAbstractItemView::EditingState; }
    // Longest caption the editor takes: the size of the Title field, if any.
    int CaptionMaxLength() const;

    // Empty for a node inside a collapsed folder, as Qt's, but found without
    // searching every shown row for it (a move between objects asks for the
    // old and the new node's rectangle several times).
    QRect visualRect(const QModelIndex& index) const override;

    // --- drag and drop ---------------------------------------------------------
    // Whether the selected node may be dropped on target.
    bool CanDropOn(const TmsTreeNode* target) const;
    // The end of an accepted drag onto target.
    void DropOn(TmsTreeNode* target);
    // What a drag of the selected node carries (the caller owns it).
    QMimeData* DragMimeData() const;
    bool IsOwnDrag(const QMimeData* mime) const;

    // --- events ------------------------------------------------------------------
    TNodeAction OnBeforeAddNode;
    TNodeAction OnBeforeDelNode;
    TComponentAction OnBeforeOpen;
    TComponentAction OnAfterClose;
    // After the data set has moved to the selected node's row.
    TSelectNode OnSelectNode;

protected:
    virtual void DoBeforeAddNode(int _type, bool& Confirm);
    virtual void DoBeforeDelNode(int _type, bool& Confirm);
    virtual void DoBeforeOpen();
    virtual void DoAfterClose();
    virtual void DoSelectNode(TmsTreeNode* node);

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Scrolls to a node only when it shows: opening its folders here would
    // bypass the State they store.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void nodeSelected(TmsTreeNode* node);
    void selectInternal(TmsTreeNode* node);
    void expandedChanged(TmsTreeNode* node, bool expanded);
    void setExpandedInternal(TmsTreeNode* node, bool expanded);
    bool moveToNode(const TmsTreeNode* node);
    void updateField(const QString& name, const QVariant& value);
    void disableOwn();
    void enableOwn();
    bool isRootNode(const TmsTreeNode* node) const;
    // Whether the children of parent are rows of the view: it and every
    // folder above it are expanded (the invisible root always is).
    bool childrenShown(const QModelIndex& parent) const;
    bool acceptsDrag(const QMimeData* mime, const QPoint& pos) const;
    // Runs an event's work; an error is shown (Abort silently) instead of
    // leaving through the event loop.
    template<class F>
    void guarded(F&& f);

    TmsDBTreeModel* m_model = nullptr;
    QPointer<kit::DataSet> m_dataSet;
    TIconIndexes m_iconIndexes;
    bool m_active = false;
    bool m_loading = false;
    bool m_syncEnabled = true;
    bool m_deletingFromDB = false;
    int m_selectedType = 0;
    bool m_readOnly = false;
    bool m_ownDisabled = false; // the data set's controls are disabled by this control
    int m_quiet = 0;            // selection and expansion signals of our own doing
    TmsTreeNode* m_editedNode = nullptr;
    QByteArray m_dragToken;
};
