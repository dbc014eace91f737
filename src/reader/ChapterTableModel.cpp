/*
 * Presents the rows of a DbDataSet as a flat table model for the chapter grid. Each column maps to
 * a data set field index, looked up by the names in ChapterColumn::kFields, and cell text is
 * converted with GbToQString. The model keeps the key of every row it has reported to the view.
 * When the data set is read anew, FollowNewRows compares the new keys with the kept ones and
 * either adds rows and signals changed values, or resets the whole model. A single-row change in
 * the data set becomes dataChanged for that row, and rows whose read mark is below 1 get a bold
 * font.
 */
#include "reader/ChapterTableModel.h"

#include <algorithm>
#include <cstdlib>

#include "db/DbDataSet.h"
#include "toolkit/TextCodec.h"

namespace {

// Header texts for the first kVisibleCount columns. headerData titles any later column by its
// field name.
const char* const kCaptions[ChapterColumn::kVisibleCount] = {"章节名", "下载时间", "原始地址"};

}  // namespace

ChapterTableModel::ChapterTableModel(DbDataSet& chapters, QObject* parent)
    : QAbstractTableModel(parent), chapters_(chapters)
{
    unreadStyle_.setBold(true);
    // -1 means the column has no field until FollowNewRows looks the fields up, so data returns
    // nothing for it.
    fieldOf_.fill(-1);
    // The first call always resets, because shownKeys_ is still empty.
    FollowNewRows();
    connect(&chapters_, &DbDataSet::RowsReset, this, &ChapterTableModel::FollowNewRows);
    connect(&chapters_, &DbDataSet::RowChanged, this, [this](int row) {
        // A row outside the model's current count is dropped, so the view is never told of a row
        // it does not have.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, ChapterColumn::Count - 1));
    });
}

void ChapterTableModel::FollowNewRows()
{
    // When the data set is closed, every field index and the key field are -1 and no keys are
    // read, which forces a reset to an empty model.
    const bool active = chapters_.Active();
    std::array<int, ChapterColumn::Count> fields{};
    for (int c = 0; c < ChapterColumn::Count; ++c)
        fields[c] = active ? chapters_.FieldIndex(ChapterColumn::kFields[c]) : -1;
    const int keyField = active ? chapters_.FieldIndex("id") : -1;
    std::vector<std::string> keys;
    if (keyField >= 0) {
        keys.reserve(chapters_.RecordCount());
        for (int row = 0; row < chapters_.RecordCount(); ++row)
            keys.push_back(chapters_.Value(row, keyField));
    }

    // The data set has already changed when it tells us; the view may only be told now.
    const size_t known = shownKeys_.size();
    // Rows are added in place only when the field layout and key field are unchanged, at least one
    // row was known, and the old keys are an exact prefix of the new ones. For example, shown
    // {a,b} and new {a,b,c} adds row 2, while new {a,c,b} or {b} resets.
    const bool sameRowsFirst = keyField >= 0 && fields == fieldOf_ && keyField == keyField_ && known > 0 &&
                               keys.size() >= known &&
                               std::equal(shownKeys_.begin(), shownKeys_.end(), keys.begin());
    if (!sameRowsFirst) {
        beginResetModel();
        fieldOf_ = fields;
        keyField_ = keyField;
        shownKeys_ = std::move(keys);
        endResetModel();
        return;
    }
    // The old keys are a prefix of the new ones, so equal sizes mean there is nothing to insert.
    if (keys.size() > known) {
        beginInsertRows({}, static_cast<int>(known), static_cast<int>(keys.size()) - 1);
        shownKeys_ = std::move(keys);
        endInsertRows();
    }
    // Rows known before may carry new values, so all their cells are re-read. Rows just inserted
    // are read by the view anyway.
    emit dataChanged(index(0, 0), index(static_cast<int>(known) - 1, ChapterColumn::Count - 1));
}

int ChapterTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !chapters_.Active())
        return 0;
    // Without a key column every change is a reset, and the data set's count is the truth.
    if (keyField_ < 0)
        return chapters_.RecordCount();
    // The smaller count keeps the view within both the rows it has been told of and the rows the
    // data set still has, as in the moment between a data set change and FollowNewRows.
    return static_cast<int>(std::min<size_t>(shownKeys_.size(), chapters_.RecordCount()));
}

int ChapterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ChapterColumn::Count;
}

bool ChapterTableModel::IsUnread(int row) const
{
    int field = fieldOf_[ChapterColumn::ReadMark];
    if (field < 0 || row < 0 || row >= rowCount())
        return false;
    // atoi gives 0 for text that is not a number, so such a row counts as unread.
    return std::atoi(chapters_.Value(row, field).c_str()) < 1;
}

std::string ChapterTableModel::RowKey(int row) const
{
    // An empty string for a row out of range or a data set without a key column.
    if (keyField_ < 0 || row < 0 || row >= rowCount())
        return {};
    return chapters_.Value(row, keyField_);
}

QVariant ChapterTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The tooltip carries the same full text as the cell.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        int field = fieldOf_[index.column()];
        if (field < 0)
            return {};
        return GbToQString(chapters_.Value(index.row(), field));
    }
    if (role == Qt::FontRole && IsUnread(index.row()))
        return unreadStyle_;
    return {};
}

QVariant ChapterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers get empty text instead of Qt's default row numbers.
    if (orientation == Qt::Vertical)
        return QString();
    if (section >= 0 && section < ChapterColumn::kVisibleCount)
        return QString::fromUtf8(kCaptions[section]);
    if (section >= 0 && section < ChapterColumn::Count)
        return QString::fromLatin1(ChapterColumn::kFields[section]);
    return {};
}

Qt::ItemFlags ChapterTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // There is no ItemIsEditable flag, so cells cannot be edited in the grid.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
