#pragma once
// The EPUB export window: which chapters, the author, whether pictures go in, and the file.
// The export itself is window-free (EpubExport.h); this window collects the settings, asks
// before replacing a file and shows the progress in the main window's status bar.
#include <filesystem>

#include "db/Records.h"
#include "tools/common/UiToolWindow.h"
#include "tools/epub/UiEpubPictureConverter.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Esc and the frame's close button do nothing while a book is being written.
class TForm8 : public ToolWindow {
    Q_OBJECT
public:
    TForm8(ToolHost& host, QWidget* parent = nullptr);

    // Takes the book to export; shown modally afterwards.
    void Open(const TMType& book);
    const TMType& Book() const { return book_; }
    // The output file as the box names it.
    std::filesystem::path OutputPath() const;

    QGroupBox* GroupBox1 = nullptr;        // 章节选择
    QRadioButton* RadioButton1 = nullptr;  // 所有章节
    QRadioButton* RadioButton2 = nullptr;  // 选中章节
    QLineEdit* Edit1 = nullptr;            // 作者
    QCheckBox* CheckBox1 = nullptr;        // 包含图片
    QLineEdit* Edit2 = nullptr;            // 输出文件
    QPushButton* Button3 = nullptr;        // 浏览...
    QPushButton* Button1 = nullptr;        // 确定
    QPushButton* Button2 = nullptr;        // 取消

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void BuildControls();

    TMType book_;
    UiEpubPictureConverter converter_;
};
