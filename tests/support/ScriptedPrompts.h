/*
 * Every override first appends a Shown entry with its kind and its text or caption, then takes the
 * front of the matching queue. Yes/no answers come from yesNoAnswers and text answers from
 * textAnswers. Open, save and folder dialogs all draw from fileAnswers through NextFile. An empty
 * queue gives the cancel result, false or an empty path.
 */
#pragma once
// Prompts for tests: answers come from queues the test fills; every prompt is recorded.
#include <deque>
#include <string>
#include <vector>

#include "toolkit/Prompts.h"

class ScriptedPrompts : public Prompts {
public:
    // For text and file dialogs, text holds the caption, not the default value.
    struct Shown {
        std::string kind;  // "question", "info", "error", "text", "open", "save", "folder"
        std::string text;
    };

    std::deque<bool> yesNoAnswers;                  // empty: answer no
    std::deque<std::string> textAnswers;            // empty: cancel
    std::deque<std::filesystem::path> fileAnswers;  // empty: cancel
    std::vector<Shown> shown;

    // Answers are used first in, first out: with {true, false} queued, the first question gets
    // yes, the second no, and a third no again because the queue is empty.
    bool AskYesNo(const std::string& text) override
    {
        shown.push_back({"question", text});
        if (yesNoAnswers.empty())
            return false;
        bool a = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return a;
    }
    void Inform(const std::string& text) override { shown.push_back({"info", text}); }
    void ReportError(const std::string& text) override { shown.push_back({"error", text}); }
    // The default text is ignored; value changes only when an answer is queued, so on cancel it
    // keeps what the caller passed in.
    bool AskText(const std::string& caption, const std::string&, std::string& value) override
    {
        shown.push_back({"text", caption});
        if (textAnswers.empty())
            return false;
        value = textAnswers.front();
        textAnswers.pop_front();
        return true;
    }
    std::filesystem::path AskOpenFile(const std::string& caption, const std::string&) override
    {
        return NextFile("open", caption);
    }
    std::filesystem::path AskSaveFile(const std::string& caption, const std::filesystem::path& proposed,
                                      const std::string&) override
    {
        // Recorded before the answer is taken, so cancelled saves are listed as well.
        proposedFiles.push_back(proposed);
        return NextFile("save", caption);
    }
    std::filesystem::path AskFolder(const std::string& caption) override
    {
        return NextFile("folder", caption);
    }

    std::vector<std::filesystem::path> proposedFiles;  // what each save dialog proposed

    // Texts of every prompt of one kind, in order.
    std::vector<std::string> Texts(const std::string& kind) const
    {
        // After AskYesNo("A"), Inform("B") and AskYesNo("C"), Texts("question") gives {"A", "C"}.
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (s.kind == kind)
                out.push_back(s.text);
        return out;
    }

private:
    // The three file dialogs share one queue, so queued paths go out in call order whatever the
    // dialog kind.
    std::filesystem::path NextFile(const char* kind, const std::string& caption)
    {
        shown.push_back({kind, caption});
        if (fileAnswers.empty())
            return {};
        std::filesystem::path a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
};
