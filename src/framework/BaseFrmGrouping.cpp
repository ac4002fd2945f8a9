// Grouping of the main grid into a tree: one counting query per level, alive
// only while the tree is built; a node click filters the main data set on
// the node's values.
#include "framework/BaseFrm.h"

#include "framework/BaseGrid.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/TextCompare.h>
#include <kit/grid/GridColumn.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Gives the translated words used in group titles and node texts.
QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// A text column groups and matches case-blind in the user's alphabet, so
// "Кирпич" and "кирпич" make one node and the node's click (the client
// filter, which compares the same way) shows all its rows.
QString groupTerm(const kit::DataSet* ds, const QString& field)
{
    // Without a data set, or for a field it does not know, the plain name is returned, the same as
    // for a field that is not text.
    const kit::Field* f = ds ? ds->findField(field) : nullptr;
    return f && f->dataType() == kit::FieldType::String ? kit::text::collate(field) : field;
}

} // namespace

// Deletes each source together with its query, since both were made for one build and would
// otherwise live as long as the form. The query pointer is taken before it is detached, as the
// source no longer gives it afterwards. Clearing the list means a second call finds nothing to
// delete.
void TBaseForm::ClearGroupSources(QList<kit::DataSource*>& list)
{
    for (kit::DataSource* s : list) {
        if (!s)
            continue;
        kit::DataSet* q = s->dataSet();
        s->setDataSet(nullptr);
        delete q;
        delete s;
    }
    list.clear();
}

// Grouping is gridPasport's alone (it filters dsMain).
kit::GridColumn* TBaseForm::GroupingColumn() const
{
    return CommandGrid() == static_cast<kit::DataGrid*>(gridPasport) ? CurrentColumn() : nullptr;
}

// The order of GroupFields is the order of the levels: the new column becomes the innermost one. A
// column already grouped is ignored, so no field appears twice.
void TBaseForm::GroupColExecute()
{
    kit::GridColumn* c = GroupingColumn();
    if (!c || GroupFields.contains(c->fieldName()))
        return;
    GroupFields << c->fieldName();
    BuildGroupTree();
}

void TBaseForm::UngroupColExecute()
{
    kit::GridColumn* c = GroupingColumn();
    if (!c)
        return;
    GroupFields.removeAll(c->fieldName());
    BuildGroupTree();
}

void TBaseForm::GroupColUpdate()
{
    kit::GridColumn* c = GroupingColumn();
    GroupCol->setEnabled(c && !GroupFields.contains(c->fieldName()));
}

void TBaseForm::UngroupColUpdate()
{
    kit::GridColumn* c = GroupingColumn();
    UngroupCol->setEnabled(c && GroupFields.contains(c->fieldName()));
}

// Rebuilding with no fields empties the tree and gives the column titles their normal look back.
void TBaseForm::btnCloseGroupBoxClick()
{
    GroupFields.clear();
    BuildGroupTree();
}

// Fields is changed in place when there is a master. With City grouped and master parameters A and
// B that are both columns, A goes to the front, then B before it, giving B, A, City. With no
// fields, only the clearing and the title reset take effect.
void TBaseForm::BuildGroupTree(QList<kit::DataSource*>& Sources, QStringList& Fields, QTreeWidget*& Tree)
{
    Tree->clear();
    ClearGroupSources(Sources);
    if (!dsMain || !Connection)
        return;

    // Grouping under a master: the master's parameters become the outer
    // levels, so deeper levels carry the master condition. Only names that
    // are columns of the main data set can be grouped on.
    if (!Fields.isEmpty() && dsMain->masterSource())
        for (const QString& p : dsMain->paramNames())
            if (!Fields.contains(p) && dsMain->findField(p))
                Fields.insert(0, p);

    for (int i = 0; i < Fields.size(); ++i) {
        auto* q = new kit::Query(this);
        // The name must differ from level to level, because AddGroupNodes finds the detail of a
        // query by its master's object name.
        q->setObjectName(QStringLiteral("qry") + QString::number(i));
        q->setConnection(Connection);
        auto* src = new kit::DataSource(q, this);
        Sources << src;

        const QString list = Fields.mid(0, i + 1).join(QLatin1Char(','));
        QStringList terms;
        for (const QString& g : Fields.mid(0, i + 1))
            terms << groupTerm(dsMain, g);
        const QString groupList = terms.join(QLatin1Char(','));
        const QString& f = Fields.at(i);
        QStringList conds;
        if (i == 0) {
            if (!WhereText.trimmed().isEmpty())
                conds << WhereText;
            if (dsMain->masterSource())
                q->setMasterSource(dsMain->masterSource());
        } else {
            // Each deeper level hangs on the one above it. That query selects all the outer fields
            // by plain name, so every ":field" parameter finds a column of the same name in the
            // master's current row.
            q->setMasterSource(Sources.at(i - 1));
            // "is" matches a null value as well, so a null node has children.
            for (int j = i - 1; j >= 0; --j)
                conds << groupTerm(dsMain, Fields.at(j)) + QStringLiteral(" is :") + Fields.at(j);
        }
        // For Year and Month, both numeric, the second level becomes "select
        // Year,Month,count(iif(Month is null, '<empty>', Month)) from T where Year is :Year group
        // by Year,Month order by Year,Month;". SQL's count skips nulls, so without the iif a group
        // of null values would show an amount of 0.
        QString sql = QStringLiteral("select ") + list + QStringLiteral(",count(iif(") + f +
            QStringLiteral(" is null, '<empty>', ") + f + QStringLiteral(")) from ") + TableName;
        if (!conds.isEmpty())
            sql += QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
        sql += QStringLiteral(" group by ") + groupList + QStringLiteral(" order by ") + groupList +
            QStringLiteral(";");
        q->setSql({sql});
    }
    // Opened from the outermost level inwards, so each master is already open when its detail
    // takes parameters from it.
    for (kit::DataSource* s : Sources)
        s->dataSet()->open();

    // Runs for every column on each build, so a column that is no longer grouped loses its mark.
    // The number shown is the level counted from 1: the second field gets "(2)" after its label.
    for (kit::GridColumn* c : gridPasport->columns()) {
        const int pos = int(Fields.indexOf(c->fieldName()));
        kit::Field* fld = dsMain->findField(c->fieldName());
        const QString label = fld ? fld->displayLabel() : c->fieldName();
        if (pos >= 0) {
            QFont font = gridPasport->horizontalHeader()->font();
            font.setUnderline(true);
            c->setTitleFont(font);
            c->setTitleColor(QColor(Qt::blue));
            c->setTitle(label + QStringLiteral("  ") + tr_("TNS_GROUP") + QStringLiteral("(") +
                        QString::number(pos + 1) + QStringLiteral(")"));
        } else {
            c->setTitleFont(std::nullopt);
            c->setTitleColor(std::nullopt);
            c->setTitle(QString());
        }
    }

    if (!Fields.isEmpty()) {
        Tree->setUpdatesEnabled(false);
        try {
            AddGroupNodes(Sources.first()->dataSet(), nullptr, Fields, Sources);
        } catch (...) {
            // The updates are switched on again before the exception goes on; otherwise the tree
            // would stay frozen on screen.
            Tree->setUpdatesEnabled(true);
            ClearGroupSources(Sources);
            throw;
        }
        Tree->setUpdatesEnabled(true);
        Tree->expandAll();
    }
    // The queries are no longer needed, because each node carries its own level and value.
    ClearGroupSources(Sources);
}

// Adds a node per row of q and, below each, the rows of the next level by calling itself. It moves
// q's cursor, and the detail query follows that cursor.
void TBaseForm::AddGroupNodes(kit::DataSet* q, QTreeWidgetItem* parent, const QStringList& fields,
                              const QList<kit::DataSource*>& sources)
{
    // The count is the last column and this level's own field stands just before it. On the second
    // level there are three columns, so the value is at 1 and the count at 2.
    const int valueIndex = q->fieldCount() - 2;
    const int countIndex = q->fieldCount() - 1;
    const QString valueField = q->field(valueIndex)->fieldName();
    kit::Field* mainField = dsMain->findField(valueField);
    const QString label = mainField ? mainField->displayLabel() : valueField;
    const int level = qMax(0, int(fields.indexOf(valueField)));

    q->first();
    const int n = q->recordCount();
    for (int r = 0; r < n; ++r) {
        const QVariant value = q->field(valueIndex)->value();
        QString valueText;
        // Null and the empty string are told apart first, as both would otherwise give a node
        // without a visible value.
        if (value.isNull())
            valueText = tr_("TNS_NULL");
        else if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            valueText = tr_("TNS_EMPTY");
        else if (mainField) {
            bool ok = false;
            const QVariant typed = mainField->convert(value, &ok);
            valueText = ok ? mainField->textOf(typed) : value.toString();
        } else
            valueText = value.toString();
        const QString text = label + QStringLiteral(": ") + valueText + QStringLiteral(" (") +
            tr_("TNS_AMOUNT") + QStringLiteral("=") + q->field(countIndex)->asString() + QStringLiteral(")");
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(GroupTree);
        node->setText(0, text);
        // GroupFilterText builds the filter from these two, so the shown text may change freely.
        node->setData(0, NodeLevelRole, level);
        node->setData(0, NodeValueRole, value);

        // The children must be added before q->next(), while the detail query still holds the rows
        // that belong to this node.
        for (kit::DataSource* s : sources) {
            kit::DataSet* detail = s->dataSet();
            if (detail && detail->masterSource() && detail->masterSource()->dataSet() &&
                detail->masterSource()->dataSet()->objectName() == q->objectName())
                AddGroupNodes(detail, node, fields, sources);
        }
        q->next();
    }
}

// The node's own values, never re-read from its text: a label or a value
// that holds the amount text cannot mislead it.
QString TBaseForm::GroupFilterText(QTreeWidgetItem* node) const
{
    // Climbs from the node to the root, so the innermost condition comes first. For Rome under
    // Italy the text is "City = 'Rome' and Country = 'Italy' and ", and the last four characters
    // are cut at the end.
    QString text;
    for (QTreeWidgetItem* n = node; n; n = n->parent()) {
        const int level = n->data(0, NodeLevelRole).toInt();
        // The level is an index into GroupFields, so one outside the list adds no condition.
        if (level < 0 || level >= GroupFields.size())
            continue;
        const QString& f = GroupFields.at(level);
        const QVariant value = n->data(0, NodeValueRole);
        kit::Field* fld = dsMain ? dsMain->findField(f) : nullptr;
        if (value.isNull())
            text += f + QStringLiteral(" = NULL and ");
        else if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            text += f + QStringLiteral(" = '' and ");
        else if (!fld || fld->dataType() == kit::FieldType::String ||
                 fld->dataType() == kit::FieldType::DateTime) {
            QString v = value.toString();
            // A quote inside the value is doubled so that it does not end the literal: O'Neil
            // becomes 'O''Neil'.
            v.replace(QLatin1Char('\''), QStringLiteral("''"));
            text += f + QStringLiteral(" = '") + v + QStringLiteral("' and ");
        } else {
            // Other types are written without quotes, as a number if the value converts to one and
            // as its own text if not.
            bool ok = false;
            const double d = value.toDouble(&ok);
            text += f + QStringLiteral(" = ") + (ok ? kit::format::numberToText(d) : value.toString()) +
                QStringLiteral(" and ");
        }
    }
    text.chop(4);
    return text;
}

void TBaseForm::ApplyGroupFilter(QTreeWidgetItem* node)
{
    // Without a node the filter in force is left as it is.
    if (!node || !dsMain)
        return;
    dsMain->setFilter(GroupFilterText(node));
    dsMain->setFiltered(true);
}

void TBaseForm::GroupTreeClick()
{
    // currentItem() is null in a tree without a current node, which ApplyGroupFilter ignores.
    ApplyGroupFilter(GroupTree->currentItem());
}

void TBaseForm::GroupTreeKeyPress()
{
    ApplyGroupFilter(GroupTree->currentItem());
}
