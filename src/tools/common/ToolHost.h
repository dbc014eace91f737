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

#include "db/Records.h"

class DbConnection;
class Prompts;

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
