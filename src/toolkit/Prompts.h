#pragma once
// Every question, message box, input box and file dialog goes through this interface, so that
// a test can answer them. Texts are the program's 8-bit text; paths are file-system paths
// (toolkit/FilePaths.h), so a file is created with exactly the name the user chose.
#include <filesystem>
#include <string>
#include <vector>

class Prompts {
public:
    virtual ~Prompts() = default;

    // Yes/no question box captioned "提示信息". True for yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // Plain information box captioned with the application title.
    virtual void Inform(const std::string& text) = 0;
    // Error box (the general error report and failed steps). Captioned with the application title.
    virtual void ReportError(const std::string& text) = 0;
    // Input box; false when the user cancelled. `value` holds the default on entry.
    virtual bool AskText(const std::string& caption, const std::string& label, std::string& value) = 0;
    // File dialogs. `filter` is a Qt filter ("XML文件(*.xml)"). An empty path: cancelled.
    virtual std::filesystem::path AskOpenFile(const std::string& caption, const std::string& filter) = 0;
    // `proposed` is a file name or a whole path. The dialog itself never asks about replacing
    // an existing file: the caller asks its own question ("文件已存在,确认覆盖?").
    virtual std::filesystem::path AskSaveFile(const std::string& caption,
                                              const std::filesystem::path& proposed,
                                              const std::string& filter) = 0;
    virtual std::filesystem::path AskFolder(const std::string& caption) = 0;
};
