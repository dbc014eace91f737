#pragma once
// The rule editor's window: the rule list on the left, the fields of the current rule on the
// right, the buttons below. Only "确定" writes a rule; Ctrl+Delete in the list deletes one;
// "导出" and "导入" exchange all rules through a rule file.
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "db/DbDataSet.h"
#include "db/Records.h"

class DbConnection;
class DbQuery;
class Prompts;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class RuleGrid;
struct ProposalReport;
struct SiteOptions;
struct TrialReport;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    // The main window's connection, its statement query (ADOQuery1) and its prompts.
    TForm3(DbConnection& connection, DbQuery& query, Prompts& prompts, QWidget* parent = nullptr);
    ~TForm3() override;

    // The rule data set: its current row is the rule the fields show.
    DbDataSet& Rules() { return rules_; }
    bool EnteringNewRule() const { return rules_.CurrentState() == DbDataSet::State::Insert; }

    RuleGrid* cxGrid1 = nullptr;      // 规则名称 list, new-item row on top
    QGroupBox* GroupBox1 = nullptr;   // 基本信息
    QLineEdit* Edit1 = nullptr;       // 规则名称 (name)
    QLineEdit* Edit2 = nullptr;       // 规则地址 (yuming)
    QGroupBox* GroupBox2 = nullptr;   // 正文标志
    QLineEdit* Edit3 = nullptr;       // 目录开始标志: (mlstart)
    QLineEdit* Edit4 = nullptr;       // 目录结束标志: (mlend)
    QLineEdit* Edit5 = nullptr;       // 内容开始标志: (nrstart)
    QLineEdit* Edit6 = nullptr;       // 内容结束标志: (nrend)
    QPlainTextEdit* Memo1 = nullptr;  // 需去除字符串: (delword)
    QPlainTextEdit* Memo2 = nullptr;  // 需去除的链接: (dellink)
    QPushButton* Button1 = nullptr;   // 导出
    QPushButton* Button4 = nullptr;   // 导入
    QPushButton* Button5 = nullptr;   // 取消, only while a new rule is entered
    QPushButton* Button2 = nullptr;   // 确定
    QPushButton* Button3 = nullptr;   // 退出
    QGroupBox* GroupBox3 = nullptr;   // 试采
    QLineEdit* Edit7 = nullptr;       // 测试地址 (a contents page of the rule's site)
    QSpinBox* SpinEdit2 = nullptr;    // 试采章节: the listed chapter to work, from 1
    QPushButton* Button6 = nullptr;   // 试采
    QPushButton* Button7 = nullptr;   // 自动识别
    QPushButton* Button8 = nullptr;   // 停止, while a trial runs
    QPlainTextEdit* Memo3 = nullptr;  // 试采结果, read-only
    QGroupBox* GroupBox4 = nullptr;   // 站点选项, kept beside the rule (siteopts.ini)
    QSpinBox* SpinEdit1 = nullptr;    // 最小间隔(毫秒)
    QComboBox* ComboBox1 = nullptr;   // 用户代理: the program's, a browser's, or 自定义
    QLineEdit* Edit8 = nullptr;       // 自定义用户代理
    QPlainTextEdit* Memo4 = nullptr;  // 附加请求头, one "Name: value" a line

    void FormCreate();
    // A choice in the list: the new-item row (0) or a rule's row.
    void cxGrid1DBTableView1CellClick(int listRow);
    void cxGrid1DeleteKey();  // Ctrl+Delete
    void Edit2Exit();
    void Button2Click();  // 确定
    void Button5Click();  // 取消
    void Button3Click();  // 退出
    void Button1Click();  // 导出
    void Button4Click();  // 导入
    void Button6Click();  // 试采
    void Button7Click();  // 自动识别
    void Button8Click();  // 停止
    bool TrialRunning() const;
    // A new rule for the site of `contentsAddress`, proposed from its pages and tried at once
    // (the book dialog's offer for a host without a rule).
    void ProposeFor(const std::string& contentsAddress);

signals:
    // A trial or a proposal has ended and its result is in the pane.
    void TrialFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One text field and the column it shows. The value it was filled with is kept, so that a
    // field nobody touched gives back exactly those bytes.
    struct Field {
        QWidget* widget = nullptr;
        const char* column = "";
        std::string shownValue;
        QString shownText;
    };

    void BuildControls();
    void ConnectHandlers();
    void ShowCurrentRule();
    void FollowCurrentRule();
    void DiscardNewRule();
    void SetField(Field& field, const std::string& value);
    std::string FieldValue(const Field& field) const;
    Field& HostField() { return fields_[1]; }
    TMGzin RuleInFields() const;
    void ShowSiteOptions(const std::string& host);
    SiteOptions SiteOptionsInFields() const;
    bool SaveSiteOptions(const std::string& previousHost, const std::string& host,
                         const SiteOptions& options);
    void StartTrial(bool propose);
    void TrialDone(const TrialReport& report);
    void ProposalDone(const ProposalReport& report);
    void FinishTrial();
    void StopTrial();

    struct TrialJob;
    std::shared_ptr<TrialJob> trial_;

    DbConnection& connection_;
    DbQuery& query_;
    Prompts& prompts_;
    DbDataSet rules_;
    std::array<Field, 8> fields_;  // name, yuming, mlstart, mlend, nrstart, nrend, delword, dellink
    bool centred_ = false;
};
