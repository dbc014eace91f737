// The main window's controls: toolbar, menus, work area, tree menu, status bar.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include "app/AppIcons.h"
#include "app/LibraryTree.h"
#include "app/NetworkSettingsDialog.h"
#include "app/Skins.h"
#include "app/StatusPanels.h"
#include "app/TForm1.h"
#include "reader/TReaderView.h"
#include "toolkit/AppDir.h"
#include "toolkit/HandlerGuard.h"

namespace {

// Every toolbar button has this fixed size, so the toolbar's layout cannot stretch or shrink it.
constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 52;
// A drop-down button gets its arrow beside the 55 pixels of the button.
constexpr int kDropDownArrowWidth = 14;
// The starting width of the tree pane; the reader view takes the rest of the splitter.
constexpr int kTreeWidth = 191;

// Builds a button with its text under a 32-pixel icon and adds it to the bar. It takes no focus,
// so clicking it leaves keyboard focus in the tree or the reader. enabled is only the starting
// state; TreeView1MouseDown and ShowEngineRunning change it later.
QToolButton* AddButton(QToolBar* bar, const char* caption, ToolbarPicture picture, bool enabled)
{
    auto* button = new QToolButton(bar);
    button->setText(QString::fromUtf8(caption));
    button->setIcon(ToolbarIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setEnabled(enabled);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

// Builds a new menu holding one item, makes it the button's menu, and returns the item. With
// MenuButtonPopup, the button's face keeps its own click and the menu opens only from the arrow.
QAction* AddDropDownItem(QToolButton* button, const char* caption)
{
    auto* menu = new QMenu(button);
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // Replaces the fixed size AddButton gave, e.g. 55 + 14 = 69 pixels wide and 52 high.
    button->setFixedSize(kButtonWidth + kDropDownArrowWidth, kButtonHeight);
    return item;
}

}  // namespace

void TForm1::BuildToolbar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Without this, right-clicking the toolbar would open the main window's menu for hiding
    // toolbars.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    ToolButton1 = AddButton(ToolBar1, "新增", ToolbarPicture::Add, true);
    // Starts disabled because it needs a current book, as do 删除 and 制电子书.
    ToolButton2 = AddButton(ToolBar1, "属性", ToolbarPicture::Properties, false);
    ToolButton3 = AddButton(ToolBar1, "删除", ToolbarPicture::Delete, false);
    ToolBar1->addSeparator();
    ToolButton4 = AddButton(ToolBar1, "制电子书", ToolbarPicture::EBook, false);
    XT1 = AddDropDownItem(ToolButton4, "TXT格式");
    // Added to the menu that AddDropDownItem gave ToolButton4, so TXT and EPUB share one
    // drop-down.
    EPUB1 = ToolButton4->menu()->addAction(QStringLiteral("EPUB格式"));
    // Wired here, beside the item: the window's other handlers are wired in TForm1.cpp.
    ConnectGuarded(prompts_, EPUB1, &QAction::triggered, this, [this] { EPUB1Click(); });
    ToolBar1->addSeparator();
    ToolButton7 = AddButton(ToolBar1, "停止更新", ToolbarPicture::Stop, false);
    ToolBar1->addSeparator();
    ToolButton6 = AddButton(ToolBar1, "设置", ToolbarPicture::Settings, true);
    N6 = AddDropDownItem(ToolButton6, "采集规则设置");
    QAction* network = AddDropDownItem(ToolButton6, "网络设置");
    ConnectGuarded(prompts_, network, &QAction::triggered, this, [this] {
        // The dialog reads the same sysset.ini that start-up reads the skin and engine settings
        // from; it is modal and lives only for this call.
        NetworkSettingsDialog dialog(AppDir() + "sysset.ini", this);
        dialog.exec();
    });
    ToolButton8 = AddButton(ToolBar1, "退出", ToolbarPicture::Exit, true);
}

void TForm1::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->addMenu(QStringLiteral("文件"));
    QMenu* view = bar->addMenu(QStringLiteral("查看"));
    N33 = view->addAction(QStringLiteral("开启皮肤"));
    N33->setCheckable(true);
    // Checked by default; ApplySettingsSkin unchecks it when the stored skin name is "none".
    N33->setChecked(true);
    QMenu* tools = bar->addMenu(QStringLiteral("工具"));
    N14 = tools->addAction(QStringLiteral("字符测试"));
    N35 = tools->addAction(QStringLiteral("自动发帖"));
    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("检查更新"));
    help->addSeparator();
    help->addAction(QStringLiteral("关于"));

    // A native title bar takes no buttons of ours, so the skin button sits at the menu bar's
    // corner.
    SkinMenu = new QMenu(this);
    // Adds one checkable item per skin name; none of them is checked here.
    for (const std::string& name : SkinManager::SkinNames())
        SkinMenu->addAction(QString::fromStdString(name))->setCheckable(true);
    SkinButton = new QToolButton(bar);
    SkinButton->setText(QStringLiteral("皮肤"));
    SkinButton->setToolTip(QStringLiteral("皮肤"));
    SkinButton->setIcon(SkinButtonIcon());
    SkinButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SkinButton->setAutoRaise(true);
    SkinButton->setFocusPolicy(Qt::NoFocus);
    // The button sits at the menu bar's top-right corner and has no menu of its own here.
    bar->setCornerWidget(SkinButton, Qt::TopRightCorner);
}

void TForm1::BuildWorkArea()
{
    TreeView1 = new LibraryTree(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    // The reader is given the window itself and ADODataSet1 when it is built.
    ReaderView = new TReaderView(*this, ADODataSet1, this);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(1);
    // Together with the tree's minimum width of 40, this keeps the tree pane from being dragged to
    // nothing.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(ReaderView);
    // Stretch 0 for the tree and 1 for the reader keep the tree at its width while the window
    // resizes.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    TreeView1->setMinimumWidth(40);
    // 1000 is only a starting proportion; the splitter fits the sizes to its real width, and the
    // tree keeps 191.
    Splitter1->setSizes({kTreeWidth, 1000});
    setCentralWidget(Splitter1);

    StatusBar1 = new StatusPanels(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
}

void TForm1::BuildTreeMenu()
{
    PopupMenu1 = new QMenu(this);
    // RunUpdateCommand compares this exact title to choose between the current book and the whole
    // category, and TreeView1MouseDown switches it to "更新分类" for categories, so these strings must
    // stay equal.
    N1 = PopupMenu1->addMenu(QStringLiteral("更新"));
    N2 = N1->addAction(QStringLiteral("更新全部"));
    N3 = N1->addAction(QStringLiteral("更新目录"));
    N5 = PopupMenu1->addAction(QStringLiteral("删除"));
    N32 = PopupMenu1->addAction(QStringLiteral("属性"));
}
