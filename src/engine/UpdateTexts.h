#pragma once
// Texts the window and the tray show about updates, in the program's 8-bit text.
#include <string>

#include "engine/UpdateErrors.h"

// "3 本书有 12 个新章节"; empty when the update brought none.
std::string NewChaptersText(const UpdateSummary& summary);
// The tray's tooltip: the program's name and the unread chapters of the whole library.
std::string UnreadTooltip(int unread);
// The status bar's link after an update with failures ("N 处出错"); an update whose every item
// failed says so first. Empty when nothing failed.
std::string FailureLinkText(const UpdateSummary& summary);
// The failures as tab-separated lines (time, book, chapter, address, what happened), for the
// clipboard.
std::string FailuresAsText(const UpdateLogEntries& entries);
