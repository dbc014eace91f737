#pragma once
// The main window: library tree, chapter grid and reading pane, toolbar, menus, status bar.
// It owns the database objects, the settings file and the templates.
#include <QMainWindow>

#include <array>
#include <memory>
#include <string>

#include "app/EngineReports.h"
#include "db/DbConnection.h"
#include "db/DbDataSet.h"
#include "db/DbQuery.h"
#include "engine/EngineHost.h"
#include "reader/ReaderHost.h"
#include "tools/common/ToolHost.h"

class BookNode;
class CollectionEngine;
class LibraryTree;
class FailureRetry;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class SkinManager;
class StatusPanels;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm7;
class TForm8;
class TIniFile;
class TReaderView;
class TrayIcon;
class UpdateLog;
class UpdateLogWindow;
class UpdateScheduler;
struct UpdateSchedule;

class TForm1 : public QMainWindow, public ReaderHost, public ToolHost, public EngineHost {
    Q_OBJECT
public:
    // Builds the window and runs its start-up (FormCreate). AppDir must be set.
    explicit TForm1(Prompts& prompts, QWidget* parent = nullptr);
    ~TForm1() override;

    // The secondary windows, created after this one.
    struct Windows {
        TForm2* form2 = nullptr;
        TForm3* form3 = nullptr;
        TForm4* form4 = nullptr;
        TForm5* form5 = nullptr;
        TForm7* form7 = nullptr;
        TForm8* form8 = nullptr;
    };
    void SetWindows(const Windows& windows) { windows_ = windows; }
    // Opens the rule editor on a new rule proposed from the contents page at `address`.
    void ProposeRuleFor(const std::string& address);

    // --- owned objects ---
    DbConnection ADOConnection1;
    DbQuery ADOQuery1{ADOConnection1};                       // statements and most queries
    DbQuery ADOQuery2{ADOConnection1};                       // unread counts only
    DbDataSet ADODataSet1{ADOConnection1, "booktit", "id"};  // rows of the chapter grid
    std::unique_ptr<TIniFile> SettingsFile;
    double AppVersion = 0;
    std::string DatabasePath;
    std::string BookListTemplate;
    std::string ArticleTemplate;
    // The collection engine: its queues, its state (UpdateState) and its timers.
    std::unique_ptr<CollectionEngine> Engine;

    // --- library tree ---
    std::array<QTreeWidgetItem*, 3> CategoryNodes{};
    BookNode* CurrentBookNode = nullptr;
    QTreeWidgetItem* CurrentCategoryNode = nullptr;
    void UpdateUnreadCount(QTreeWidgetItem* node, int delta);

    // --- controls ---
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;  // 新增
    QToolButton* ToolButton2 = nullptr;  // 属性
    QToolButton* ToolButton3 = nullptr;  // 删除
    QToolButton* ToolButton4 = nullptr;  // 制电子书
    QToolButton* ToolButton7 = nullptr;  // 停止更新
    QToolButton* ToolButton6 = nullptr;  // 设置
    QToolButton* ToolButton8 = nullptr;  // 退出
    QAction* XT1 = nullptr;              // TXT格式
    QAction* EPUB1 = nullptr;            // EPUB格式
    QAction* N6 = nullptr;               // 采集规则设置
    QAction* N33 = nullptr;              // 查看 > 开启皮肤
    QAction* N14 = nullptr;              // 工具 > 字符测试
    QAction* N35 = nullptr;              // 工具 > 自动发帖
    QToolButton* SkinButton = nullptr;   // 皮肤, at the menu bar's corner
    QMenu* SkinMenu = nullptr;
    LibraryTree* TreeView1 = nullptr;
    QSplitter* Splitter1 = nullptr;  // tree | reader
    TReaderView* ReaderView = nullptr;
    StatusPanels* StatusBar1 = nullptr;
    // The tree menu: 更新 (更新全部, 更新目录), 删除, 属性.
    QMenu* PopupMenu1 = nullptr;
    QMenu* N1 = nullptr;     // 更新 / 更新分类
    QAction* N2 = nullptr;   // 更新全部
    QAction* N3 = nullptr;   // 更新目录
    QAction* N5 = nullptr;   // 删除
    QAction* N32 = nullptr;  // 属性

    SkinManager& Skins() { return *skins_; }
    Prompts& UserPrompts() override { return prompts_; }

    // --- ToolHost ---
    DbConnection& Database() override { return ADOConnection1; }
    void ShowStatus(int panel, const std::string& text) override;
    std::vector<ChapterRow> SelectedChapters() override;

    // --- handlers ---
    void FormCreate();
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint& position);
    void TreeView1Expanded(QTreeWidgetItem* node);
    void TreeView1Collapsed(QTreeWidgetItem* node);
    void ToolButton1Click();                   // 新增
    void ToolButton2Click();                   // 属性 (and the tree menu's N32)
    void ToolButton3Click();                   // 删除 (and the tree menu's N5)
    void ToolButton4Click();                   // 制电子书 (and XT1)
    void EPUB1Click();                         // 制电子书 > EPUB格式
    void ToolButton6Click();                   // 设置 (and N6)
    void ToolButton7Click();                   // 停止更新
    void ToolButton8Click();                   // 退出
    void N14Click();                           // 字符测试
    void N33Click();                           // 开启皮肤
    void N35Click();                           // 自动发帖
    void ChooseSkin(const std::string& name);  // Calcium1Click and its six twins
    void sSkinManager1AfterChange();
    void sSkinProvider1TitleButtons0MouseDown();
    void WebBrowser1TitleChange(const QString& title);
    // "更新全部" (contentsOnly false) and "更新目录" (true); the collection engine takes them.
    void RunUpdateCommand(bool contentsOnly);

    // --- ReaderHost ---
    TMType* CurrentBook() override;
    void UpdateCurrentBookUnread(int delta) override;
    int EngineState() const override;
    void ReadingPaneEnlarged(bool enlarged) override;
    void RunChapterEngineCommand(ChapterEngineCommand command) override;

    // --- EngineHost ---
    bool HasBook(const std::string& bookKey) override;
    void MarkBusyBook(const std::string& bookKey) override;
    void AddUnread(const std::string& bookKey, int delta) override;
    void ChaptersChanged(const std::string& bookKey) override;
    void ChapterStateChanged(const std::string& bookKey, const std::string& chapterAddress) override;
    void ShowEngineRunning(bool running) override;
    void EnableStopCommand(bool enabled) override;
    void Inform(const std::string& text) override;
    void ReportError(const std::string& text) override;
    void ShowPage(const std::string& path) override;
    // The update's failures go to the update log and the status bar's link, never a box.
    void UpdateFinished(const UpdateSummary& summary) override;
    // The book node with this key, or nullptr.
    BookNode* FindBookNode(const std::string& bookKey) const;
    // How often an update's progress is painted at most (longer when repaints are slow).
    EngineReports::Clock::duration ReportInterval() const { return heldReports_.Interval(); }

    // --- update log, unattended updates, tray ---
    QAction* UpdateLogItem = nullptr;       // 查看 > 更新日志
    QAction* UpdateSettingsItem = nullptr;  // 设置 > 更新设置
    QLabel* FailureLink = nullptr;          // "N 处出错" in the status bar after an update
    void ShowUpdateLog();
    void ShowUpdateSettings();
    // "重试失败项" of the update log.
    void RetryFailures(const UpdateLogEntries& failures);
    // "更新全部" over every book of the library (start-up, interval, tray).
    void UpdateWholeLibrary();
    // Applies and stores the update settings (sysset.ini).
    void ApplyUpdateSettings(const UpdateSchedule& schedule, bool keepInTray);
    UpdateLogWindow* LogWindow() const { return logWindow_; }
    TrayIcon* Tray() const { return tray_; }
    UpdateScheduler& Scheduler() const { return *scheduler_; }
    bool KeepsInTray() const { return keepInTray_; }
    int TotalUnread() const;
    void RefreshTrayTooltip();

signals:
    // The window closed; the process ends.
    void Closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolbar();
    void BuildMenus();
    void BuildWorkArea();
    void BuildTreeMenu();
    // The update log's window, the status link, the scheduler and the tray (TForm1Desktop.cpp).
    void BuildDesktop();
    // Reads the update settings and runs the start-up update when asked for.
    void StartDesktop();
    void ConnectHandlers();
    void CreateCategoryNodes();
    void ApplySettingsSkin();
    void OpenDatabase();
    void LoadLibrary();
    void LoadTemplates();
    void FormClose();
    void SetBookCommandsEnabled(bool enabled);
    // Deletes a book's row and its chapters' rows in one transaction; the reason when it failed.
    std::string DeleteBookRows(const std::string& bookKey);
    void ShowCurrentBookChapters();
    // Engine reports wait for the next paint while an update runs; everything held is shown at
    // once when it ends.
    void HoldReport();
    void ShowHeldReports();
    void WriteSkinName(const std::string& name);
    QString BaseCaption() const;
    // Connects a signal to a handler that reports its own errors.
    template <class Sender, class Signal, class Handler>
    void On(Sender* sender, Signal signal, Handler handler);

    Prompts& prompts_;
    std::unique_ptr<SkinManager> skins_;
    Windows windows_;
    bool databaseOpen_ = false;
    // The book shown busy by the engine, and its category (categories are never deleted).
    std::string busyBookKey_;
    QTreeWidgetItem* busyCategory_ = nullptr;
    // What the engine reported since the window last showed it, and the tick that shows it
    // (at most ten times a second however fast chapters come in, less often where repaints are
    // slow).
    EngineReports heldReports_;
    QTimer* reportTick_ = nullptr;
    bool engineRunning_ = false;
    bool closed_ = false;
    // What "最大化" hid, to be shown again exactly.
    QList<int> splitterSizes_;
    bool toolbarWasVisible_ = true;
    std::unique_ptr<UpdateLog> updateLog_;
    std::unique_ptr<FailureRetry> retry_;
    std::unique_ptr<UpdateScheduler> scheduler_;
    UpdateLogWindow* logWindow_ = nullptr;
    TrayIcon* tray_ = nullptr;
    QTimer* scheduleTick_ = nullptr;
    bool keepInTray_ = false;
    bool quitting_ = false;
};
