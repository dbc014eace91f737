/*
 * Shows a list of update failures in a read-only, sortable table, with a book filter above it and
 * copy and retry buttons below. SetEntries stores the list and rebuilds the filter, and Fill
 * rebuilds the rows from that list whenever the list or the filter changes. Each row's first cell
 * remembers the entry's index, so ShownEntries and CopyRows can map rows back to entries in
 * whatever order sorting left them. The retry button only emits the shown entries.
 */
#include "app/UpdateLogWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

#include "engine/UpdateTexts.h"
#include "toolkit/TextCodec.h"

namespace {

// Entries hold 8-bit text; this converts it for display and for comparing against the filter's
// text.
QString Text(const std::string& gb)
{
    return QString::fromStdString(GbToUtf8(gb));
}

// The row's place in the entries, kept on its first cell so that sorting does not lose it.
constexpr int kEntryRole = Qt::UserRole + 1;

}  // namespace

UpdateLogWindow::UpdateLogWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateLogWindow"));
    setWindowTitle(QStringLiteral("更新日志"));
    resize(860, 420);

    auto* filterLabel = new QLabel(QStringLiteral("书名(&B):"), this);
    bookFilter_ = new QComboBox(this);
    bookFilter_->setAccessibleName(QStringLiteral("书名"));
    filterLabel->setBuddy(bookFilter_);
    count_ = new QLabel(this);
    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(bookFilter_, 1);
    top->addWidget(count_);

    table_ = new QTableWidget(0, 5, this);
    table_->setAccessibleName(QStringLiteral("出错列表"));
    table_->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("书名"), QStringLiteral("章节"),
                                       QStringLiteral("地址"), QStringLiteral("出错原因")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSortingEnabled(true);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();

    copy_ = new QPushButton(QStringLiteral("复制"), this);
    retry_ = new QPushButton(QStringLiteral("重试失败项"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy_);
    buttons->addWidget(retry_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    connect(bookFilter_, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
    connect(copy_, &QPushButton::clicked, this, [this] { CopyRows(); });
    connect(retry_, &QPushButton::clicked, this, [this] { emit RetryRequested(ShownEntries()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void UpdateLogWindow::SetEntries(const UpdateLogEntries& entries)
{
    entries_ = entries;
    // The chosen book is remembered by its text because its index shifts when the list is rebuilt;
    // index 0 is 全部, which gives an empty string and means no filter.
    const QString chosen = bookFilter_->currentIndex() > 0 ? bookFilter_->currentText() : QString();
    // Blocks currentIndexChanged while the combo is cleared and refilled, so Fill runs once at the
    // end and not on every intermediate change.
    QSignalBlocker quiet(bookFilter_);
    bookFilter_->clear();
    bookFilter_->addItem(QStringLiteral("全部"));
    std::set<QString> seen;
    for (const UpdateLogEntry& entry : entries_) {
        const QString book = Text(entry.book);
        // Books without a name get no filter item, and the set keeps each name once, in the order
        // first seen.
        if (!book.isEmpty() && seen.insert(book).second)
            bookFilter_->addItem(book);
    }
    // findText gives -1 when the remembered book is gone from the new list; the filter then falls
    // back to 全部.
    const int index = chosen.isEmpty() ? 0 : bookFilter_->findText(chosen);
    bookFilter_->setCurrentIndex(index < 0 ? 0 : index);
    Fill();
}

void UpdateLogWindow::Fill()
{
    const QString book = bookFilter_->currentIndex() > 0 ? bookFilter_->currentText() : QString();
    // Sorting stays off while rows are added; otherwise the table could move a row as its first
    // cells arrive, and later setItem calls would land in the wrong row.
    table_->setSortingEnabled(false);
    table_->setRowCount(0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const UpdateLogEntry& entry = entries_[i];
        if (!book.isEmpty() && Text(entry.book) != book)
            continue;
        const int row = table_->rowCount();
        table_->insertRow(row);
        const std::string* fields[] = {&entry.time, &entry.book, &entry.chapter, &entry.address,
                                       &entry.reason};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(Text(*fields[column]));
            // Only the first cell carries the entry index, and ShownEntries reads it back through
            // item(row, 0).
            if (column == 0)
                item->setData(kEntryRole, static_cast<int>(i));
            table_->setItem(row, column, item);
        }
    }
    table_->setSortingEnabled(true);
    count_->setText(QStringLiteral("%1 处出错").arg(table_->rowCount()));
    retry_->setEnabled(table_->rowCount() > 0);
}

UpdateLogEntries UpdateLogWindow::ShownEntries() const
{
    UpdateLogEntries shown;
    for (int row = 0; row < table_->rowCount(); ++row)
        if (const QTableWidgetItem* item = table_->item(row, 0))
            shown.push_back(entries_.at(static_cast<size_t>(item->data(kEntryRole).toInt())));
    return shown;
}

void UpdateLogWindow::CopyRows()
{
    const UpdateLogEntries shown = ShownEntries();
    UpdateLogEntries chosen;
    // Selection is by whole rows, so checking column 0 is enough. Row n of the table is entry n of
    // `shown`, because both follow the table's current order.
    for (int row = 0; row < table_->rowCount(); ++row)
        if (table_->item(row, 0) && table_->item(row, 0)->isSelected())
            chosen.push_back(shown.at(static_cast<size_t>(row)));
    QApplication::clipboard()->setText(
        QString::fromStdString(GbToUtf8(FailuresAsText(chosen.empty() ? shown : chosen))));
}
