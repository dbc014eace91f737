#pragma once
// What the collection engine needs from the main window. The main window implements it; the
// engine's tests implement it with a recorder.
#include <string>

#include "engine/UpdateErrors.h"

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // Sets the text of a panel of the status bar: 0 the activity, 1 the percentage or state word.
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    // Whether the library tree still holds the book (it may be deleted while queued).
    virtual bool HasBook(const std::string& bookKey) = 0;
    // Moves the busy pictures: the book's node and its category show busy, the book marked
    // before (if any) shows its usual pictures again. An empty key marks no book busy.
    virtual void MarkBusyBook(const std::string& bookKey) = 0;
    // Adds `delta` new unread chapters to the book's count in the tree.
    virtual void AddUnread(const std::string& bookKey, int delta) = 0;
    // The book's chapter rows changed; the chapter grid re-reads them if it shows this book.
    virtual void ChaptersChanged(const std::string& bookKey) = 0;
    // One chapter's row changed (stored, or its pictures finished); `chapterAddress` is its
    // source address, the chapter's key within the book. A window that shows the book can
    // repaint that row alone instead of re-reading the book.
    virtual void ChapterStateChanged(const std::string& bookKey, const std::string& chapterAddress)
    {
        (void)chapterAddress;
        ChaptersChanged(bookKey);
    }
    // Idle: the tree's update item and the grid's "重新下载" enabled, "停止更新" disabled;
    // running: the other way round.
    virtual void ShowEngineRunning(bool running) = 0;
    // "停止更新" alone (disabled once a stop was asked for).
    virtual void EnableStopCommand(bool enabled) = 0;
    // A plain information box, and an error box (for what keeps an update from starting).
    virtual void Inform(const std::string& text) = 0;
    virtual void ReportError(const std::string& text) = 0;
    // An update has ended (also after a stop). A host without an update log of its own shows
    // the failures in one box.
    virtual void UpdateFinished(const UpdateSummary& summary)
    {
        if (!summary.failureText.empty())
            ReportError(summary.failureText);
    }
    // Shows a page file (native path) in the reading pane.
    virtual void ShowPage(const std::string& path) = 0;
};
