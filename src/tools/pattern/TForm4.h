#pragma once
// The pattern test tool's window: a replace test and a match test on sample text, with the
// engine's settings (tools/PatternTest.h). Not modal; stays above the other windows.
#include <QWidget>

#include "toolkit/RegExp.h"

class Prompts;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    TForm4(Prompts& prompts, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // 替换测试
    QPlainTextEdit* Memo1 = nullptr;  // 原文:
    QLineEdit* Edit1 = nullptr;       // 匹配规则:
    QLineEdit* Edit2 = nullptr;       // 替换规则:
    QPlainTextEdit* Memo2 = nullptr;  // 替换后:
    QPushButton* Button1 = nullptr;   // 测试
    QPushButton* Button2 = nullptr;   // 退出
    // 匹配测试
    QPlainTextEdit* Memo3 = nullptr;  // 原文:
    QLineEdit* Edit3 = nullptr;       // 匹配规则:
    QPlainTextEdit* Memo4 = nullptr;  // 匹配内容:
    QPushButton* Button3 = nullptr;   // 测试
    QPushButton* Button4 = nullptr;   // 退出

    void Button1Click();  // the replace test
    void Button2Click();  // closes the window (both "退出")
    void Button3Click();  // the match test

private:
    QWidget* BuildReplacePage();
    QWidget* BuildMatchPage();

    Prompts& prompts_;
    TRegExp FRegExp;
};
