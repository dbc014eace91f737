#pragma once
// What the output tools (TXT export, forum poster, e-book export) need from the main window:
// the library database, the prompts, its status panels and the chapters selected in the
// chapter grid. The main window implements it; tests implement it with a recorder.
//
// Each tool runs its own query objects on the connection and keeps its own HTML document:
// the collection engine's timers may run between two chapters of an export (the window keeps
// processing events), and must never find a shared query or document changed under them.
#include <string>
#include <vector>

class DbConnection;
class Prompts;

// One row of the chapter grid (a `booktit` row).
struct ChapterRow {
    std::string address;   // local number, e.g. "100001"; the page is Book/<name>/<address>.htm
    std::string addressb;  // source address
    std::string namec;     // chapter title
    std::string nameb;     // book name
    std::string name;      // book key
    std::string dtime;     // day stored, "yyyy/mm/dd"
    int type = 0;          // -1 removed, 0 not fetched, 1 stored, 2 stored without all pictures
    int typeb = 0;         // 0 unread, 1 read
};

class ToolHost {
public:
    virtual ~ToolHost() = default;

    virtual DbConnection& Database() = 0;
    virtual Prompts& UserPrompts() = 0;
    // Sets the text of a panel of the main window's status bar (0 is the first panel).
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    // The chapters selected in the chapter grid, in the grid's row order.
    virtual std::vector<ChapterRow> SelectedChapters() = 0;
};
