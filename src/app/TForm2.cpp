/*
 * Adds a book to the main window's library or edits the current one. Open fills the fields and
 * sets mode_: a negative mode means a new book, and 0 to 2 is the category of the book being
 * edited. Leaving the address field looks up a collection rule for its host, and for a new book
 * with no rule it shows the 自动识别 button. 确定 writes the book through the main window's ADOQuery1
 * and only then changes the tree: it adds a new node under the chosen category, or renames the
 * current node and moves it when its category changed.
 */
#include "app/TForm2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppIcons.h"
#include "app/LibraryTree.h"
#include "app/TForm1.h"
#include "db/Statements.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/MyFunction.h"

namespace {

// Puts the label in column `column` and the edit in the next column, spanning `span` columns. The
// caption also becomes the edit's accessible name, and the buddy link ties the label to the edit.
QLineEdit* AddLabeledEdit(QGridLayout* grid, int row, int column, const char* caption, int span = 1)
{
    auto* label = new QLabel(QString::fromUtf8(caption));
    auto* edit = new QLineEdit;
    label->setBuddy(edit);
    edit->setAccessibleName(QString::fromUtf8(caption));
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1, 1, span);
    return edit;
}

}  // namespace

TForm2::TForm2(TForm1& mainWindow, QWidget* parent) : QDialog(parent), main_(mainWindow)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("新增小说"));
    // No frame buttons: the dialog is left through "确定" or "取消".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    BuildControls();
    // Errors from FormCreate are reported through the main window's prompts rather than ending the
    // construction.
    ReportErrors(main_.UserPrompts(), [this] { FormCreate(); });
}

void TForm2::BuildControls()
{
    GroupBox1 = new QGroupBox(QStringLiteral("基本信息"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);

    // Row 0 holds the name, spanning columns 1 to 4, with the checkbox in column 5. The address
    // below spans 1 to 5, so both fields end at the same edge.
    LabeledEdit1 = AddLabeledEdit(grid, 0, 0, "项目名称", 4);
    CheckBox1 = new QCheckBox(QStringLiteral("下载图片"));
    grid->addWidget(CheckBox1, 0, 5);
    LabeledEdit2 = AddLabeledEdit(grid, 1, 0, "项目地址", 5);
    LabeledEdit2->setMinimumWidth(330);
    LabeledEdit3 = AddLabeledEdit(grid, 2, 0, "起始地址");
    LabeledEdit4 = AddLabeledEdit(grid, 2, 2, "结束地址");
    LabeledEdit3->setFixedWidth(56);
    LabeledEdit4->setFixedWidth(56);
    auto* categoryLabel = new QLabel(QStringLiteral("选择分类"));
    ComboBox1 = new QComboBox;
    ComboBox1->setAccessibleName(QStringLiteral("选择分类"));
    categoryLabel->setBuddy(ComboBox1);
    grid->addWidget(categoryLabel, 2, 4);
    grid->addWidget(ComboBox1, 2, 5);
    // Column 3 is the empty column between 结束地址 and 选择分类; it takes all extra width, so the two
    // narrow edits stay at 56 pixels.
    grid->setColumnStretch(3, 1);

    Label1 = new QLabel(QStringLiteral("没有找到对应规则"));
    Label1->setAccessibleName(QStringLiteral("规则"));
    Button1 = new QPushButton(QStringLiteral("确定"));
    Button2 = new QPushButton(QStringLiteral("取消"));
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(false);
    Button3 = new QPushButton(QStringLiteral("自动识别"));
    Button3->setAutoDefault(false);
    Button3->setToolTip(QStringLiteral("添加此书，并从它的目录页自动识别该站点的采集规则"));
    // Stays hidden until LabeledEdit2Exit finds no rule for a new book's host.
    Button3->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(Button3);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(GroupBox1);
    layout->addLayout(bottom);
    // The dialog follows its contents' size, so showing or hiding Button3 resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(LabeledEdit1, CheckBox1);
    setTabOrder(CheckBox1, LabeledEdit2);
    setTabOrder(LabeledEdit2, LabeledEdit3);
    setTabOrder(LabeledEdit3, LabeledEdit4);
    setTabOrder(LabeledEdit4, ComboBox1);
    setTabOrder(ComboBox1, Button3);
    setTabOrder(Button3, Button1);
    setTabOrder(Button1, Button2);

    // The filter lets eventFilter see the address field lose focus.
    LabeledEdit2->installEventFilter(this);
    ConnectGuarded(main_.UserPrompts(), Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectGuarded(main_.UserPrompts(), Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ConnectGuarded(main_.UserPrompts(), Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm2::FormCreate()
{
    // The index order matches the main window's CategoryNodes (小说类, 采集类, 其它类), so a combo index
    // can be used directly as a category.
    ComboBox1->addItems({QStringLiteral("小说类"), QStringLiteral("采集类"), QStringLiteral("其它类")});
    ComboBox1->setCurrentIndex(0);
}

void TForm2::Open(const std::string& name, const std::string& address, const std::string& startadr,
                  const std::string& endadr, const std::string& ddimg, int mode)
{
    mode_ = mode;
    // A new book (mode -1) starts in 小说类.
    ComboBox1->setCurrentIndex(mode < 0 ? 0 : mode);
    LabeledEdit1->setText(GbToQString(name));
    LabeledEdit2->setText(GbToQString(address));
    LabeledEdit3->setText(GbToQString(startadr));
    LabeledEdit4->setText(GbToQString(endadr));
    // Only the exact string "1" checks the box; any other value leaves it unchecked.
    CheckBox1->setChecked(ddimg == "1");
    // An edit never offers 自动识别; Button3Click also hides it after use.
    if (mode >= 0)
        Button3->hide();
    LabeledEdit1->setFocus();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabeledEdit2 && event->type() == QEvent::FocusOut) {
        // Leaving the field, not the window.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost because another window became active, or because a popup opened (e.g. the
        // category combo's list), does not run the rule lookup.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ReportErrors(main_.UserPrompts(), [this] { LabeledEdit2Exit(); });
    }
    // The event is passed on, not consumed, so the edit still handles its own focus loss.
    return QDialog::eventFilter(watched, event);
}

void TForm2::LabeledEdit2Exit()
{
    DbQuery& query = main_.ADOQuery1;
    // The host is taken from the address as typed. An empty host still runs the query but never
    // shows the button.
    const std::string host = UrlHost(QStringToGb(LabeledEdit2->text()));
    OpenSql(query, Sql::SelectRuleNameByHost(host));
    // Only a new book is offered a proposal: it is added on the way.
    Button3->setVisible(query.RecordCount() == 0 && !host.empty() && mode_ < 0);
    if (query.RecordCount() == 0) {
        Label1->setText(QStringLiteral("没有找到对应规则"));
    } else {
        query.First();
        // Only the first matching rule name is shown.
        Label1->setText(QStringLiteral("对应规则:") + GbToQString(query.AsString(0)));
    }
}

void TForm2::Button1Click()
{
    const std::string name = QStringToGb(LabeledEdit1->text());
    const std::string address = QStringToGb(LabeledEdit2->text());
    const std::string startadr = QStringToGb(LabeledEdit3->text());
    const std::string endadr = QStringToGb(LabeledEdit4->text());
    const std::string ddimg = CheckBox1->isChecked() ? "1" : "0";
    // currentIndex is -1 only for an empty combo; clamping keeps the value a valid CategoryNodes
    // index.
    const int category = std::max(0, ComboBox1->currentIndex());
    if (mode_ < 0)
        AddBook(name, address, startadr, endadr, ddimg, category);
    else
        EditCurrentBook(name, address, startadr, endadr, ddimg, category);
    // The dialog closes even when AddBook or EditCurrentBook refused the change; their messages
    // are the only feedback.
    accept();
}

void TForm2::Button2Click()
{
    reject();
}

void TForm2::Button3Click()
{
    // Read before Button1Click, which accepts the dialog; the trimmed address is what the main
    // window proposes a rule for.
    const std::string address = QStringToGb(LabeledEdit2->text().trimmed());
    Button1Click();
    Button3->hide();
    main_.ProposeRuleFor(address);
}

void TForm2::AddBook(const std::string& name, const std::string& address, const std::string& startadr,
                     const std::string& endadr, const std::string& ddimg, int category)
{
    DbQuery& query = main_.ADOQuery1;
    // Duplicates are matched on address only, so the same name at another address is added.
    OpenSql(query, Sql::SelectBookByAddress(address));
    if (query.RecordCount() > 0) {
        main_.UserPrompts().Inform(Utf8ToGb("已经添加此书"));
        return;
    }
    // Without a stored row there must be no node: the highest key would belong to another book.
    if (!ExecSql(query, Sql::InsertBook(name, address, startadr, endadr, ddimg, category))) {
        main_.UserPrompts().ReportError(Utf8ToGb("无法把此书存入数据库，书没有添加。"));
        return;
    }
    // The new key is read as the highest id in the table right after the insert.
    OpenSql(query, Sql::SelectMaxBookId());
    query.First();
    TMType book;
    book.id = query.AsString(0);
    book.unread = 0;
    book.name = name;
    book.address = address;
    book.startadr = startadr;
    book.endadr = endadr;
    book.ddimg = ddimg;
    book.type = category;

    auto* node = new BookNode(book);
    node->setText(0, GbToQString(name));
    // category comes from the combo, 0 to 2, so it indexes CategoryNodes directly.
    main_.CategoryNodes[category]->addChild(node);
    SetNodePictures(node, PictureClosedBook, PictureClosedBook);
    main_.CategoryNodes[category]->setExpanded(true);
}

void TForm2::EditCurrentBook(const std::string& name, const std::string& address, const std::string& startadr,
                             const std::string& endadr, const std::string& ddimg, int category)
{
    BookNode* node = main_.CurrentBookNode;
    // Works on the main window's current node, which TreeView1MouseDown sets; with none, nothing
    // is written.
    if (!node)
        return;
    TMType& book = node->Record;
    // The tree shows only what the database holds.
    if (!ExecSql(main_.ADOQuery1,
                 Sql::UpdateBook(name, address, startadr, endadr, ddimg, category, book.id))) {
        main_.UserPrompts().ReportError(Utf8ToGb("无法把修改存入数据库，此书保持原样。"));
        return;
    }
    node->setText(0, GbToQString(name));
    book.name = name;
    book.address = address;
    book.startadr = startadr;
    book.endadr = endadr;
    book.ddimg = ddimg;
    // The node is moved only when its category changed. Repainting is off between the remove and
    // the add, and because removeChild drops the node as the tree's current item, it is made
    // current again when it was.
    if (category != book.type) {
        book.type = category;
        QTreeWidget* tree = node->treeWidget();
        const bool wasCurrent = tree && tree->currentItem() == node;
        if (tree)
            tree->setUpdatesEnabled(false);
        node->parent()->removeChild(node);
        main_.CategoryNodes[category]->addChild(node);
        if (tree) {
            if (wasCurrent)
                tree->setCurrentItem(node);
            tree->setUpdatesEnabled(true);
        }
    }
}
