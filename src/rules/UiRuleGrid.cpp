/*
 * A read-only, single-column table view over the rule list model that turns user choices into
 * RowChosen and Ctrl+Delete into DeleteKeyPressed. A choice can arrive as a current-row change, as
 * an assistive tool's selection, as Enter, Return or Space, or as a left click, and each of these
 * goes through Choose. Choose stays silent while ShowRow moves the focus for the program, so a row
 * the program sets itself is not reported back as a user's choice.
 */
#include "rules/UiRuleGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "rules/UiRuleListModel.h"

RuleGrid::RuleGrid(DbDataSet& rules, QWidget* parent)
    : QTableView(parent), model_(new RuleListModel(rules, this))
{
    setModel(model_);
    setAccessibleName(QStringLiteral("规则列表"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    // Rows are the font height plus 8 pixels, so a font 17 pixels high gives rows 25 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    Choose(current.row());
            });
    // Assistive tools select a row without moving the focus to it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = selectionModel()->selectedRows();
        // A selection that also moved the current row was already reported by currentRowChanged,
        // so this only acts on a single selected row that is not the current one.
        if (rows.size() == 1 && rows.front().row() != currentIndex().row())
            Choose(rows.front().row());
    });
}

void RuleGrid::Choose(int listRow)
{
    if (!showing_)
        emit RowChosen(listRow);
}

void RuleGrid::ShowRow(int listRow)
{
    // Set before the selection moves, because setCurrentIndex emits currentRowChanged and
    // selectionChanged synchronously, and Choose must ignore both.
    showing_ = true;
    const QModelIndex row = model_->index(listRow, 0);
    if (row.isValid()) {
        selectionModel()->setCurrentIndex(row,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(row);
    } else {
        // An index that is not valid (-1, or past the last row) leaves nothing selected.
        selectionModel()->clear();
    }
    showing_ = false;
}

int RuleGrid::FocusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void RuleGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Delete key also carries KeypadModifier; it is masked off so that only Ctrl
    // decides.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        event->accept();
        emit DeleteKeyPressed();
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        event->modifiers() == Qt::NoModifier && FocusedRow() >= 0) {
        event->accept();
        Choose(FocusedRow());
        return;
    }
    QTableView::keyPressEvent(event);
}

void RuleGrid::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // A click on the row that has the focus already (the new-item row while nothing is being
    // entered, say) moves nothing, yet it is a choice.
    const QModelIndex clicked = indexAt(event->position().toPoint());
    if (clicked.isValid() && event->button() == Qt::LeftButton)
        Choose(clicked.row());
}
