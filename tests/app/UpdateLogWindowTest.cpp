// The update log's window on its own: filter by book, sort, copy, retry what is shown; and the
// update settings dialog's values and labels.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "app/UpdateLogWindow.h"
#include "app/UpdateSettingsDialog.h"
#include "toolkit/TextCodec.h"

namespace {

// Book, chapter and reason are stored GB-encoded, while bookKey stays in UTF-8. Each entry is a
// failed chapter (kind 2) whose chapter address and address are the same.
UpdateLogEntry Entry(const char* time, const char* book, const char* chapter, const char* address)
{
    UpdateLogEntry entry;
    entry.time = time;
    entry.book = Utf8ToGb(book);
    entry.bookKey = book;
    entry.chapter = Utf8ToGb(chapter);
    entry.chapterAddress = address;
    entry.address = address;
    entry.kind = 2;
    entry.reason = Utf8ToGb("章节下载失败");
    return entry;
}

}  // namespace

TEST(UpdateLogWindow, FiltersSortsCopiesAndRetriesWhatItShows)
{
    UpdateLogWindow window;
    window.SetEntries({Entry("2026-01-02 10:00:00", "甲", "一", "http://a/1"),
                       Entry("2026-01-01 09:00:00", "乙", "二", "http://b/2"),
                       Entry("2026-01-01 08:00:00", "甲", "三", "http://a/3")});
    QTableWidget* table = window.Table();
    ASSERT_EQ(table->rowCount(), 3);
    // One entry covers all books, and one more is added per distinct book, so the two 甲 entries
    // give a single item.
    ASSERT_EQ(window.BookFilter()->count(), 3);  // 全部, 甲, 乙

    window.BookFilter()->setCurrentIndex(window.BookFilter()->findText(QString::fromUtf8("甲")));
    ASSERT_EQ(table->rowCount(), 2);
    // Column 0 holds the time. Sorted ascending, the 08:00 entry on day 1 comes first, and its
    // chapter is 三.
    table->sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(table->item(0, 2)->text(), QString::fromUtf8("三"));

    window.CopyButton()->click();  // nothing selected: every row shown, in the table's order
    // Each row is time, book, chapter, address and reason, separated by tabs and ended with CR LF.
    // The GB fields come back as UTF-8 text, and the 乙 row is left out by the filter.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("2026-01-01 08:00:00\t甲\t三\thttp://a/3\t章节下载失败\r\n"
                                "2026-01-02 10:00:00\t甲\t一\thttp://a/1\t章节下载失败\r\n"));
    // With row 1 selected, only that row is copied, which after the sort is the 2026-01-02 entry.
    table->selectRow(1);
    window.CopyRows();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("2026-01-02")));

    std::vector<UpdateLogEntries> retried;
    QObject::connect(&window, &UpdateLogWindow::RetryRequested,
                     [&](const UpdateLogEntries& failures) { retried.push_back(failures); });
    // Retry sends the rows that are shown, in display order. That is a/3 before a/1, and the
    // filtered-out 乙 entry is not sent.
    window.RetryButton()->click();
    ASSERT_EQ(retried.size(), 1u);
    const UpdateLogEntries failures = retried[0];
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].chapterAddress, "http://a/3");
    EXPECT_EQ(failures[1].chapterAddress, "http://a/1");

    // New entries keep the chosen book.
    window.SetEntries({Entry("t", "乙", "四", "x"), Entry("t", "甲", "五", "y")});
    EXPECT_EQ(window.BookFilter()->currentText(), QString::fromUtf8("甲"));
    EXPECT_EQ(table->rowCount(), 1);
}

TEST(UpdateSettingsDialog, ShowsAndGivesBackTheSettingsWithLabelledControls)
{
    UpdateSettingsDialog dialog;
    // By default nothing is scheduled, the hours box is disabled and limited to 1 to 24, and some
    // label has it as its buddy.
    EXPECT_FALSE(dialog.AtStartup()->isChecked());
    EXPECT_FALSE(dialog.Every()->isChecked());
    EXPECT_FALSE(dialog.Hours()->isEnabled());
    EXPECT_EQ(dialog.Hours()->minimum(), 1);
    EXPECT_EQ(dialog.Hours()->maximum(), 24);
    bool buddied = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        buddied = buddied || label->buddy() == dialog.Hours();
    EXPECT_TRUE(buddied);

    // The second argument comes back from KeepInTray(). An everyHours of 5 checks Every and
    // enables the hours box.
    dialog.SetValues({.atStartup = true, .everyHours = 5}, true);
    EXPECT_TRUE(dialog.Hours()->isEnabled());
    EXPECT_EQ(dialog.Schedule().everyHours, 5);
    EXPECT_TRUE(dialog.Schedule().atStartup);
    EXPECT_TRUE(dialog.KeepInTray());
    dialog.Every()->setChecked(false);
    // Unchecking Every gives 0 hours even though the spin box may still hold 5.
    EXPECT_EQ(dialog.Schedule().everyHours, 0);
}
