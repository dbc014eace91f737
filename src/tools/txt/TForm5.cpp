/*
 * A modal TXT export dialog: the constructor builds the controls, and each Open resets the format
 * to a default TxtFormat, refills the template list and shows that format. Choosing a template
 * first copies the check boxes' states into format_, then lets ChooseTxtTemplate produce the new
 * format; when it reports a fallback, the list goes back to its first entry. The OK button gathers
 * the chapters, the output mode and the options into a request and runs ExportTxt through RunBusy,
 * passing each chapter's progress to ShowChapterProgress. The window is accepted only when at
 * least one chapter was collected.
 */
#include "tools/txt/TForm5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "toolkit/HandlerGuard.h"
#include "toolkit/TextCodec.h"
#include "tools/common/StoredChapters.h"
#include "tools/common/ToolHost.h"
#include "tools/common/UiToolWindow.h"
#include "tools/txt/TxtExport.h"

namespace {

QGroupBox* ChoiceGroup(const QString& title, QRadioButton* first, QRadioButton* second)
{
    // The buttons become children of the group, so each pair is exclusive only within its own
    // group.
    auto* group = new QGroupBox(title);
    auto* column = new QVBoxLayout(group);
    column->addWidget(first);
    column->addWidget(second);
    return group;
}

// The program's CR LF as the text box shows lines.
QString BoxText(const std::string& text8bit)
{
    QString text = GbToQString(text8bit);
    // CR LF is replaced before a lone CR, so "a\r\nb\rc" becomes "a\nb\nc"; in the other order, CR
    // LF would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

TForm5::TForm5(ToolHost& host, QWidget* parent) : ToolWindow(host, parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("TXT文档制作"));
    setModal(true);
    BuildControls();
}

void TForm5::BuildControls()
{
    RadioButton1 = new QRadioButton(QStringLiteral("所有章节"));
    RadioButton2 = new QRadioButton(QStringLiteral("选中章节"));
    // Initial choices, set only here; Open leaves the radio buttons alone.
    RadioButton2->setChecked(true);
    GroupBox1 = ChoiceGroup(QStringLiteral("章节选择"), RadioButton1, RadioButton2);
    RadioButton3 = new QRadioButton(QStringLiteral("转换各章节为独立文件"));
    RadioButton4 = new QRadioButton(QStringLiteral("转换各章节为单一文件"));
    RadioButton3->setChecked(true);
    GroupBox2 = ChoiceGroup(QStringLiteral("转换模式"), RadioButton3, RadioButton4);
    auto* groups = new QHBoxLayout;
    groups->addWidget(GroupBox1);
    // The stretch gives the mode group the spare width.
    groups->addWidget(GroupBox2, 1);

    CheckBox1 = new QCheckBox(QStringLiteral("自动序号"));
    CheckBox2 = new QCheckBox(QStringLiteral("处理换行"));
    ComboBox1 = new QComboBox;
    ComboBox1->setMinimumWidth(180);
    Edit1 = new QLineEdit;
    // The extension only ever comes from format_, through ShowFormat.
    Edit1->setReadOnly(true);
    Edit1->setMaximumWidth(90);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of staying in the preview.
    Memo1->setTabChangesFocus(true);
    Memo1->setMinimumSize(420, 150);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    auto* options = new QHBoxLayout;
    options->setSpacing(24);
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addStretch(1);
    // Row 0 starts at column 1, so the options line up with the combo box below the label column.
    grid->addLayout(options, 0, 1, 1, 3);
    grid->addWidget(BuddyLabel(QStringLiteral("排版格式"), ComboBox1), 1, 0);
    grid->addWidget(ComboBox1, 1, 1);
    auto* extensionLabel = BuddyLabel(QStringLiteral("扩展名"), Edit1);
    extensionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(extensionLabel, 1, 2);
    grid->addWidget(Edit1, 1, 3);
    // Column 1, the combo box, takes the spare width.
    grid->setColumnStretch(1, 1);

    // Comes before the ConnectGuarded calls that use Button1 and Button2.
    QHBoxLayout* buttons = NewOkCancelRow(Button1, Button2);

    QVBoxLayout* layout = NewWindowLayout();
    layout->addLayout(groups);
    layout->addLayout(grid);
    layout->addWidget(BuddyLabel(QStringLiteral("排版预览"), Memo1));
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    SetBusyControls({GroupBox1, GroupBox2, CheckBox1, CheckBox2, ComboBox1, Edit1, Memo1, Button1, Button2});

    Prompts& prompts = host_.UserPrompts();
    // Also a choice made without the mouse or through the accessibility bus.
    ConnectGuarded(prompts, ComboBox1, &QComboBox::currentIndexChanged, this,
                   [this](int index) { ComboBox1Change(index); });
    ConnectGuarded(prompts, Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectGuarded(prompts, Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm5::Open(const TMType& book)
{
    book_ = book;
    setWindowTitle(QStringLiteral("TXT文档制作[") + GbToQString(book.name) + QStringLiteral("]"));
    // The defaults replace the previous opening's format before the templates are listed.
    format_ = TxtFormat{};
    FillTemplates();
    ShowFormat();
    // Clears any busy state left from an earlier export.
    SetBusy(false);
    Button1->setFocus();
}

void TForm5::FillTemplates()
{
    // A handful of files: listed without letting other events run while the window is being
    // opened (before it is modal).
    templates_ = ListTxtTemplates();
    const QSignalBlocker blocker(ComboBox1);
    ComboBox1->clear();
    for (const TxtTemplateEntry& entry : templates_)
        ComboBox1->addItem(GbToQString(entry.name));
    // This runs under the blocker, so ComboBox1Change does not run and format_ keeps what Open
    // set. With no templates, no entry is chosen.
    ComboBox1->setCurrentIndex(0);
}

void TForm5::ShowFormat()
{
    CheckBox1->setChecked(format_.numbering);
    CheckBox2->setChecked(format_.lineBreaks);
    Edit1->setText(GbToQString(format_.extension));
    Memo1->setPlainText(BoxText(TxtTemplatePreview(format_.text)));
}

void TForm5::ComboBox1Change(int index)
{
    // Guards against -1 and against any index outside templates_.
    if (index < 0 || index >= static_cast<int>(templates_.size()))
        return;
    // The options a template leaves alone stay as the user set them.
    format_.numbering = CheckBox1->isChecked();
    format_.lineBreaks = CheckBox2->isChecked();
    const TxtTemplateChoice choice = ChooseTxtTemplate(templates_[index], format_);
    // The list shows entry 0 again; the blocker keeps this from re-entering ComboBox1Change.
    if (choice.fellBack) {
        const QSignalBlocker blocker(ComboBox1);
        ComboBox1->setCurrentIndex(0);
    }
    ShowFormat();
    // Reported after ShowFormat, so the boxes already show the format that was taken.
    if (!choice.optionError.empty())
        host_.UserPrompts().ReportError(choice.optionError);
}

void TForm5::Button2Click()
{
    reject();
}

void TForm5::Button1Click()
{
    Prompts& prompts = host_.UserPrompts();
    TxtExportRequest request;
    request.book = book_;
    const bool all = RadioButton1->isChecked();
    // All chapters are read from the database; otherwise the main window's current selection is
    // used.
    request.chapters = all ? BookChapters(host_.Database(), book_.id) : host_.SelectedChapters();
    request.format = format_;
    // The check boxes can change after a template was chosen without updating format_, so their
    // current states win here.
    request.format.numbering = CheckBox1->isChecked();
    request.format.lineBreaks = CheckBox2->isChecked();
    request.oneFile = RadioButton4->isChecked();

    const TxtExportProgress progress = [this](int number, int total, const std::string& title) {
        ShowChapterProgress(number, total, title);
    };
    // ExportTxt reports bad names and failed writes by throwing, with the message to show as the
    // text.
    const TxtExportResult result = RunBusy("TXT文本制作失败", [&] { return ExportTxt(request, progress); });
    // Nothing collected means no listed chapter belongs to this book; the window stays open for
    // another choice.
    if (result.collected == 0) {
        prompts.Inform(Utf8ToGb(all ? "此书还没有章节,没有制作TXT文本。"
                                    : "没有选中的章节,没有制作TXT文本。\r\n请先在章节列表中选中要制作的章节,"
                                      "或选择\"所有章节\"。"));
        return;
    }
    host_.ShowStatus(0, Utf8ToGb("TXT文本制作完成"));
    prompts.Inform(Utf8ToGb("TXT文本制作完成\r\n在文件夹Book/Txt"));
    // Accepted only after the export has returned a result.
    accept();
}
