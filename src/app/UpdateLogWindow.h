#pragma once
// "更新日志": the failures of the last updates in a table (time, book, chapter, address, what
// happened), sortable by any column, filtered by book, copied to the clipboard, and fetched
// again with "重试失败项".
#include <QDialog>

#include "engine/UpdateErrors.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class UpdateLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateLogWindow(QWidget* parent = nullptr);

    // Shows these failures (newest first); the book filter keeps its choice when it still fits.
    void SetEntries(const UpdateLogEntries& entries);
    // The failures the table shows now (the filter applied), in the table's order.
    UpdateLogEntries ShownEntries() const;
    // "复制": the selected rows, or every row shown when none is selected.
    void CopyRows();

    QTableWidget* Table() const { return table_; }
    QComboBox* BookFilter() const { return bookFilter_; }
    QPushButton* RetryButton() const { return retry_; }
    QPushButton* CopyButton() const { return copy_; }

signals:
    // "重试失败项" with the failures shown.
    void RetryRequested(const UpdateLogEntries& failures);

private:
    void Fill();

    UpdateLogEntries entries_;
    QComboBox* bookFilter_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* retry_ = nullptr;
};
