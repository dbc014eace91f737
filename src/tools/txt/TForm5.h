#pragma once
// The TXT export window: which chapters, one file or many, the template and its options. The
// templates and the export are window-free (TxtTemplates.h, TxtExport.h); this window collects
// the settings and shows the progress in the main window's status bar.
#include <vector>

#include "db/Records.h"
#include "tools/common/UiToolWindow.h"
#include "tools/txt/TxtTemplates.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Esc and the frame's close button do nothing while the files are being written.
class TForm5 : public ToolWindow {
    Q_OBJECT
public:
    TForm5(ToolHost& host, QWidget* parent = nullptr);

    // Takes the book to export and starts afresh, except for the chapter choice and the
    // output mode; shown modally afterwards.
    void Open(const TMType& book);
    const TMType& Book() const { return book_; }

    QGroupBox* GroupBox1 = nullptr;        // 章节选择
    QRadioButton* RadioButton1 = nullptr;  // 所有章节
    QRadioButton* RadioButton2 = nullptr;  // 选中章节
    QGroupBox* GroupBox2 = nullptr;        // 转换模式
    QRadioButton* RadioButton3 = nullptr;  // 转换各章节为独立文件
    QRadioButton* RadioButton4 = nullptr;  // 转换各章节为单一文件
    QCheckBox* CheckBox1 = nullptr;        // 自动序号
    QCheckBox* CheckBox2 = nullptr;        // 处理换行
    QComboBox* ComboBox1 = nullptr;        // 排版格式
    QLineEdit* Edit1 = nullptr;            // 扩展名 (read-only)
    QPlainTextEdit* Memo1 = nullptr;       // the template's preview (read-only)
    QPushButton* Button1 = nullptr;        // 确定
    QPushButton* Button2 = nullptr;        // 取消

    void ComboBox1Change(int index);
    void Button1Click();
    void Button2Click();

private:
    void BuildControls();
    void FillTemplates();
    // The check boxes, the extension box and the preview from format_.
    void ShowFormat();

    TMType book_;
    std::vector<TxtTemplateEntry> templates_;
    TxtFormat format_;
};
