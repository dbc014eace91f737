#pragma once
// The forum poster's window: a forum account with its login, the replacement rules, and the run
// that posts the current book's chapters as new topics. The files, the rules and the requests
// live in the window-free Poster*, Replace* and Forum* files; this window presents them.
#include <QDialog>

#include <string>

#include "db/Records.h"

class PosterSession;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class ToolHost;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    TForm7(ToolHost& host, QWidget* parent = nullptr);
    ~TForm7() override;

    // Takes the book whose chapters are to be posted; shown modally afterwards. The account,
    // the rules, the login and the forum's cookies stay from the last opening.
    void Open(const TMType& book);
    const TMType& Book() const { return book_; }
    bool Running() const { return running_; }
    PosterSession& Session() { return *session_; }

    QGroupBox* GroupBox1 = nullptr;        // 基本数据
    QComboBox* ComboBox1 = nullptr;        // accounts
    QLineEdit* LabeledEdit1 = nullptr;     // 名称
    QPushButton* Button1 = nullptr;        // 添加
    QPushButton* Button2 = nullptr;        // 删除
    QLineEdit* LabeledEdit2 = nullptr;     // 用户名
    QLineEdit* LabeledEdit3 = nullptr;     // 密码: only ever the scrambled form
    QComboBox* ComboBox2 = nullptr;        // forum kind: "Discuz!7.2"
    QLineEdit* LabeledEdit4 = nullptr;     // 登录地址
    QLineEdit* LabeledEdit5 = nullptr;     // 发帖地址
    QSpinBox* SpinEdit1 = nullptr;         // 发帖间隔(秒): seconds between two topics
    QLabel* Label1 = nullptr;              // login state
    QPushButton* Button3 = nullptr;        // 登陆
    QGroupBox* GroupBox2 = nullptr;        // 章节/规则选择
    QComboBox* ComboBox3 = nullptr;        // rule sets
    QPushButton* Button4 = nullptr;        // 新建规则
    QPushButton* Button5 = nullptr;        // 删除规则
    QRadioButton* RadioButton1 = nullptr;  // 所有章节
    QRadioButton* RadioButton2 = nullptr;  // 选中章节
    QGroupBox* GroupBox3 = nullptr;        // 替换规则
    QPlainTextEdit* Memo1 = nullptr;       // 要替换的内容
    QPlainTextEdit* Memo2 = nullptr;       // 替换后的内容
    QPushButton* Button6 = nullptr;        // 保存规则
    QCheckBox* CheckBox1 = nullptr;        // 去除多余回车
    QPushButton* Button7 = nullptr;        // 开始
    QPushButton* Button8 = nullptr;        // 退出 / 停止
    QPlainTextEdit* Memo3 = nullptr;       // the log

    void FormCreate();
    // Accounts.
    void ComboBox1Select();
    void Button1Click();
    void Button2Click();
    void LabeledEdit3Enter();
    void LabeledEdit3Exit();
    // Rules.
    void ComboBox3Select();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    // Login and run.
    void Button3Click();
    void Button7Click();
    void Button8Click();

    // The login state shown, in the 8-bit text.
    std::string LoginState() const;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    void ConnectChoice(QComboBox* list, void (TForm7::*handler)());
    void SetLoginState(const char* utf8);
    void AppendLog(const std::string& line);
    void FillAccountList(const std::string& select);
    void FillRuleList();
    // A password typed into the box becomes the plain password (also when a command is run
    // without the box losing focus first, as through the accessibility bus).
    void TakeTypedPassword();
    void ShowScrambledPassword();
    void LoginFinished(int result, const std::string& error);
    void RunFinished();
    void Stop();
    bool StopOffered() const;
    static std::string Text(const QLineEdit* edit);
    // The rule boxes show lines; the program's texts hold CR LF between them.
    static std::string BoxText(const QPlainTextEdit* box);

    ToolHost& host_;
    TMType book_;
    PosterSession* session_ = nullptr;
    std::string plainPassword_;  // never written anywhere
    std::string shownPassword_;  // the scrambled text last put into the box
    bool running_ = false;
};
