/*
 * Builds the EPUB export dialog and runs the export from it. Open takes a book and resets the
 * choices that belong to it, and Button3Click fills the file box from a save prompt. Button1Click
 * gathers the chapters, checks the target and packs the settings into an EpubExportRequest. It
 * then runs ExportEpub through RunBusy, whose progress callbacks process events so the window
 * keeps repainting. Each button's click is connected through ConnectGuarded together with the
 * host's prompts.
 */
#include "tools/epub/TForm8.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "toolkit/FilePaths.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/TextCodec.h"
#include "tools/common/StoredChapters.h"
#include "tools/common/ToolHost.h"
#include "tools/epub/EpubExport.h"

TForm8::TForm8(ToolHost& host, QWidget* parent) : ToolWindow(host, parent)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("EPUB电子书制作"));
    setModal(true);
    BuildControls();
}

void TForm8::BuildControls()
{
    GroupBox1 = new QGroupBox(QStringLiteral("章节选择"));
    RadioButton1 = new QRadioButton(QStringLiteral("所有章节"));
    RadioButton2 = new QRadioButton(QStringLiteral("选中章节"));
    RadioButton2->setChecked(true);  // as the TXT export starts
    auto* choice = new QHBoxLayout(GroupBox1);
    choice->addWidget(RadioButton1);
    choice->addWidget(RadioButton2);
    choice->addStretch(1);

    Edit1 = new QLineEdit;
    Edit1->setPlaceholderText(QStringLiteral("可不填"));
    CheckBox1 = new QCheckBox(QStringLiteral("包含图片"));
    // The pictures choice starts checked here and again on each Open.
    CheckBox1->setChecked(true);
    Edit2 = new QLineEdit;
    Edit2->setMinimumWidth(360);
    Button3 = new QPushButton(QStringLiteral("浏览..."));
    Button3->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(BuddyLabel(QStringLiteral("作者"), Edit1), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(CheckBox1, 1, 1, 1, 2);
    grid->addWidget(BuddyLabel(QStringLiteral("输出文件"), Edit2), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(Button3, 2, 2);
    grid->setColumnStretch(1, 1);

    QHBoxLayout* buttons = NewOkCancelRow(Button1, Button2);

    QVBoxLayout* layout = NewWindowLayout();
    layout->addWidget(GroupBox1);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetBusyControls({GroupBox1, Edit1, CheckBox1, Edit2, Button3, Button1, Button2});

    Prompts& prompts = host_.UserPrompts();
    ConnectGuarded(prompts, Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectGuarded(prompts, Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ConnectGuarded(prompts, Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm8::Open(const TMType& book)
{
    // The author belongs to the book: kept while the same book is opened again.
    if (book.id != book_.id)
        Edit1->clear();
    book_ = book;
    setWindowTitle(QStringLiteral("EPUB电子书制作[") + GbToQString(book.name) + QStringLiteral("]"));
    // Unlike the author, this choice goes back to checked each time a book is opened.
    CheckBox1->setChecked(true);
    const std::filesystem::path proposed = ProposedEpubPath(book.name);
    // The native path bytes are decoded with Qt's file-name codec, so OutputPath's encodeName
    // gives back the same bytes.
    Edit2->setText(QFile::decodeName(QByteArray::fromStdString(proposed.native())));
    SetBusy(false);
    Button1->setFocus();
}

std::filesystem::path TForm8::OutputPath() const
{
    // Surrounding spaces are dropped. An empty box gives an empty path, which Button1Click
    // refuses.
    return std::filesystem::path(QFile::encodeName(Edit2->text().trimmed()).toStdString());
}

void TForm8::Button3Click()
{
    std::filesystem::path chosen = host_.UserPrompts().AskSaveFile(Utf8ToGb("保存EPUB电子书"), OutputPath(),
                                                                   Utf8ToGb("EPUB电子书(*.epub)"));
    if (chosen.empty())
        return;
    // "book" becomes "book.epub", while a name that already has an extension, such as "book.txt",
    // is kept as chosen.
    if (!chosen.has_extension())
        chosen += ".epub";
    Edit2->setText(QFile::decodeName(QByteArray::fromStdString(chosen.native())));
}

void TForm8::Button2Click()
{
    reject();
}

void TForm8::Button1Click()
{
    Prompts& prompts = host_.UserPrompts();
    const bool all = RadioButton1->isChecked();
    std::vector<ChapterRow> chapters =
        all ? BookChapters(host_.Database(), book_.id) : host_.SelectedChapters();
    // Keeps only rows whose name equals this book's id and whose type is not -1, so the selection
    // in the list can hold rows of other books.
    std::erase_if(chapters, [this](const ChapterRow& row) { return row.type == -1 || row.name != book_.id; });
    if (chapters.empty()) {
        prompts.Inform(Utf8ToGb(all ? "此书还没有章节,没有制作电子书。"
                                    : "没有选中的章节,没有制作电子书。\r\n请先在章节列表中选中要制作的章节,"
                                      "或选择\"所有章节\"。"));
        return;
    }
    const std::filesystem::path target = OutputPath();
    if (target.empty() || !target.has_filename()) {
        prompts.Inform(Utf8ToGb("请选择输出文件。"));
        return;
    }
    std::error_code error;
    // A folder gets its own message instead of the overwrite question; the error code is ignored,
    // so a failed check counts as no folder.
    if (std::filesystem::is_directory(target, error)) {
        prompts.Inform(Utf8ToGb("输出文件是一个文件夹,请另选文件名。"));
        return;
    }
    // When the existence check fails, the path counts as new and no question is asked.
    if (std::filesystem::exists(target, error) && !prompts.AskYesNo(Utf8ToGb("文件已存在,确认覆盖?")))
        return;

    EpubExportRequest request;
    request.book = book_;
    request.chapters = std::move(chapters);
    request.author = QStringToGb(Edit1->text().trimmed());
    request.withPictures = CheckBox1->isChecked();
    request.target = target;
    // converter_ is a member of the window, so it outlives the export run here.
    request.converter = &converter_;

    EpubExportProgress progress;
    progress.chapter = [this](int number, int total, const std::string& title) {
        ShowChapterProgress(number, total, title);
    };
    // ExportEpub runs on this thread, so pumping events while it waits for the workers and while
    // libzip writes keeps the window live.
    progress.waiting = [] { QCoreApplication::processEvents(); };
    progress.writing = [](double) { QCoreApplication::processEvents(); };

    const EpubExportResult result =
        RunBusy("EPUB电子书制作失败", [&] { return ExportEpub(request, progress); });
    // Nothing was written: the message reads leftOut as the number of chosen chapters, for example
    // "选择的5个章节…" when none of five has stored text.
    if (!result.written) {
        host_.ShowStatus(0, "");
        prompts.Inform(Utf8ToGb("选择的" + std::to_string(result.leftOut) +
                                "个章节都还没有保存的正文,没有制作电子书。"));
        return;
    }
    host_.ShowStatus(0, Utf8ToGb("EPUB电子书制作完成"));
    std::string message = Utf8ToGb("EPUB电子书制作完成\r\n") + PathToText(target);
    // With 10 chapters of which 3 have no stored text, the book is written and the message adds
    // that 3 were left out.
    if (result.leftOut > 0)
        message += Utf8ToGb("\r\n有" + std::to_string(result.leftOut) + "个章节没有保存的正文,未收入。");
    prompts.Inform(message);
    // The dialog closes only after a written book and the message about it.
    accept();
}
