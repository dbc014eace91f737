/*
 * A table view over the chapter data set. It keeps its current row and the data set's record
 * number in step, in both directions. It keeps the selection and scroll position across model
 * resets by matching row keys: RememberSelection runs on modelAboutToBeReset and RestoreSelection
 * on modelReset. Some keys and right clicks become signals for the window. Only the first
 * kVisibleCount columns show, each sized by a fixed share of the width.
 */
#include "reader/ChapterGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <set>

#include "db/DbDataSet.h"
#include "reader/ChapterColumns.h"
#include "reader/ChapterTableModel.h"
#include "reader/RowIndicatorHeader.h"

namespace {

// Shares of the grid's width for "章节名", "下载时间", "原始地址".
constexpr int kColumnShares[ChapterColumn::kVisibleCount] = {46, 16, 38};

}  // namespace

ChapterGrid::ChapterGrid(DbDataSet& chapters, QWidget* parent)
    : QTableView(parent), chapters_(chapters), model_(new ChapterTableModel(chapters, this))
{
    setVerticalHeader(new RowIndicatorHeader(this));
    setModel(model_);
    // The columns past the visible ones hold data the commands read, but they stay hidden.
    for (int c = ChapterColumn::kVisibleCount; c < ChapterColumn::Count; ++c)
        setColumnHidden(c, true);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // Click focus only, so tabbing never lands in the grid.
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #C0C0C0; }"));

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsMovable(false);
    columns->setSectionsClickable(false);
    // Fixed sections: StretchColumns sets the widths, and the user cannot drag them.
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Row height follows the font with 6 px of padding, but is never below 18 px.
    verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 6));

    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &ChapterGrid::RememberSelection);
    connect(model_, &QAbstractItemModel::modelReset, this, &ChapterGrid::RestoreSelection);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Setting RecNo only when it differs stops the loop with FollowDataSet, which
                // would otherwise echo this change back; an inactive data set is left alone.
                if (current.isValid() && chapters_.Active() && chapters_.RecNo() != current.row())
                    chapters_.SetRecNo(current.row());
            });
    connect(&chapters_, &DbDataSet::CurrentRowChanged, this, &ChapterGrid::FollowDataSet);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit RowClicked(index.row());
    });
    StretchColumns();
}

std::vector<int> ChapterGrid::SelectedRows() const
{
    std::vector<int> rows;
    // selectedRows() comes in selection order, so sorting gives ascending rows however the user
    // picked them.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ChapterGrid::FocusRow(int row)
{
    // Out-of-range rows, -1 included, are ignored.
    if (row < 0 || row >= model_->rowCount())
        return;
    QModelIndex index = model_->index(row, 0);
    // The selection becomes exactly this row, now current, and currentRowChanged then moves the
    // data set's record to it.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

bool ChapterGrid::MoveFocus(int step)
{
    int rows = model_->rowCount();
    if (rows == 0)
        return false;
    // With no current index yet, the move starts from the data set's record; a negative RecNo
    // refuses the move.
    int from = currentIndex().isValid() ? currentIndex().row() : chapters_.RecNo();
    int to = from + step;
    // For example, with 10 rows, from 9 and step 1 gives 10, so the move is refused and false
    // returned.
    if (from < 0 || to < 0 || to >= rows)
        return false;
    FocusRow(to);
    return true;
}

void ChapterGrid::FollowDataSet(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // The row is already current, so nothing changes and the user's multi-row selection stays.
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    FocusRow(row);
}

void ChapterGrid::RememberSelection()
{
    selectedKeys_.clear();
    for (int row : SelectedRows())
        selectedKeys_.push_back(model_->RowKey(row));
    scrollBeforeReset_ = verticalScrollBar()->value();
}

void ChapterGrid::RestoreSelection()
{
    // NoUpdate makes the data set's row current without touching the selection, which is built
    // below.
    int current = chapters_.Active() ? chapters_.RecNo() : -1;
    if (current >= 0 && current < model_->rowCount())
        selectionModel()->setCurrentIndex(model_->index(current, 0), QItemSelectionModel::NoUpdate);
    // Rows read anew keep their selection when they are still there (marking many rows at once).
    std::set<std::string> keys(selectedKeys_.begin(), selectedKeys_.end());
    QItemSelection selection;
    if (!keys.empty()) {
        for (int row = 0; row < model_->rowCount(); ++row)
            if (keys.count(model_->RowKey(row)))
                selection.select(model_->index(row, 0), model_->index(row, 0));
    }
    // When no remembered key survives, the current row alone becomes the selection.
    if (selection.isEmpty() && current >= 0 && current < model_->rowCount())
        selection.select(model_->index(current, 0), model_->index(current, 0));
    // Rows widens each column-0 range to its whole row.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selectedKeys_.clear();
    // The rows read anew stay where the user had scrolled them (as far as they still reach).
    updateGeometries();
    verticalScrollBar()->setValue(scrollBeforeReset_);
}

void ChapterGrid::keyPressEvent(QKeyEvent* event)
{
    // Keypad arrows carry KeypadModifier, so they count as plain arrows; with Shift or Ctrl the
    // arrows keep the table's own behaviour.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left) {
            emit PriorKey();
            return;
        }
        if (event->key() == Qt::Key_Right) {
            emit NextKey();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void ChapterGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Acting on release and skipping auto-repeat makes a held Delete fire once.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        emit DeleteKeyReleased();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void ChapterGrid::mousePressEvent(QMouseEvent* event)
{
    // A right click never reaches QTableView, so the selection is left as it was and
    // TakeRowForMenu decides what the menu acts on; a click on empty space emits nothing.
    if (event->button() == Qt::RightButton) {
        QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            emit ChapterMenuWanted(index.row(), event->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(event);
}

void ChapterGrid::TakeRowForMenu(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // The menu acts on the selection; a row outside it becomes the selection first.
    if (!selectionModel()->isRowSelected(row, QModelIndex()))
        FocusRow(row);
    else
        selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

void ChapterGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Runs after the base class has resized the viewport, so the new width is used.
    StretchColumns();
}

void ChapterGrid::StretchColumns()
{
    int width = viewport()->width();
    int used = 0;
    for (int c = 0; c < ChapterColumn::kVisibleCount; ++c) {
        // The last column takes what is left, so rounding leaves no gap: at 501 px the widths are
        // 230, 80 and 191; each is shown at least 20 px wide.
        int w = c + 1 < ChapterColumn::kVisibleCount ? width * kColumnShares[c] / 100 : width - used;
        setColumnWidth(c, std::max(w, 20));
        used += w;
    }
}
