/*
 * Presents the rule data set as a one-column list, with the new-item row at row 0 and each rule
 * one row below its position in the data set. The name field's index is looked up at construction
 * and on every reset. Each rule's name is then read on demand and converted from 8-bit text for
 * display. A data-set reset becomes a model reset, and a single changed rule becomes dataChanged
 * on its list row.
 */
#include "rules/UiRuleListModel.h"

#include <QBrush>
#include <QFont>
#include <QPalette>

#include "db/DbDataSet.h"
#include "toolkit/TextCodec.h"

RuleListModel::RuleListModel(DbDataSet& rules, QObject* parent) : QAbstractTableModel(parent), rules_(rules)
{
    // The data set has already changed when it tells us; a reset is all the view needs.
    connect(&rules_, &DbDataSet::RowsReset, this, [this] {
        beginResetModel();
        // Re-read inside the reset bracket, so views never pair the new rows with an old field
        // index; an inactive set gives -1, and the names show blank.
        nameField_ = rules_.Active() ? rules_.FieldIndex("name") : -1;
        endResetModel();
    });
    connect(&rules_, &DbDataSet::RowChanged, this, [this](int rule) {
        const QModelIndex changed = index(ListRowOf(rule), 0);
        if (changed.isValid())
            emit dataChanged(changed, changed);
    });
    nameField_ = rules_.Active() ? rules_.FieldIndex("name") : -1;
}

int RuleListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // An inactive data set still yields one row, the new-item row.
    return 1 + (rules_.Active() ? rules_.RecordCount() : 0);
}

int RuleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RuleListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the count give nothing; with three rules rowCount is 4, so row 4 is empty and row
    // 1 maps to rule 0.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (index.row() == kNewItemRow) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return QStringLiteral("点击这里新增一项");
        case Qt::ForegroundRole: return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        default: return {};
        }
    }
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && nameField_ >= 0)
        return GbToQString(rules_.Value(RuleAt(index.row()), nameField_));
    return {};
}

QVariant RuleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QStringLiteral("规则名称");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RuleListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // the list never edits in place
}
