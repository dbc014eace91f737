#pragma once
// The rule list: read-only rows over the rule data set, the new-item row on top. It reports
// the row a user chooses (click, arrow keys, Enter or Space, an assistive tool's selection)
// and its delete key combination, Ctrl+Delete.
#include <QTableView>

class DbDataSet;
class RuleListModel;

class RuleGrid : public QTableView {
    Q_OBJECT
public:
    explicit RuleGrid(DbDataSet& rules, QWidget* parent = nullptr);

    RuleListModel* RuleModel() const { return model_; }
    // Focuses and selects this list row (none for -1) without reporting it as chosen.
    void ShowRow(int listRow);
    int FocusedRow() const;

signals:
    void RowChosen(int listRow);
    void DeleteKeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Choose(int listRow);

    RuleListModel* model_;
    bool showing_ = false;  // the program moves the focus; nothing is chosen
};
