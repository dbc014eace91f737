#pragma once
// The rule list as a table of one column, "规则名称": row 0 is the new-item row
// "点击这里新增一项", row r the rule at position r - 1 of the data set.
#include <QAbstractTableModel>

class DbDataSet;

class RuleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kNewItemRow = 0;

    explicit RuleListModel(DbDataSet& rules, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows of the list and of the data set.
    static int RuleAt(int listRow) { return listRow - 1; }
    static int ListRowOf(int rule) { return rule + 1; }

private:
    DbDataSet& rules_;
    int nameField_ = -1;
};
