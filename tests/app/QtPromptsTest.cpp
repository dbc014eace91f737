// The real prompts: file dialogs hand out file-system paths, so a file the user names in
// Chinese is created under exactly that name; errors that escape an event function are shown.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "AppTestSupport.h"
#include "app/QtPrompts.h"
#include "app/TaloranApplication.h"
#include "toolkit/FilePaths.h"

namespace {

// As the user does it: the folder, the name typed into the dialog's file name box, then Return.
void Choose(QFileDialog* dialog, const std::filesystem::path& folder, const QString& fileName)
{
    dialog->setDirectory(QString::fromStdString(folder.string()));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(fileName);
    // The dialog reads its folder in the background; Return before that finds no such file.
    for (int i = 0; i < 100 && dialog->isVisible(); ++i) {
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible())
            QTest::qWait(50);
    }
}

// Runs `action`, which opens a file dialog; `inside` gets the dialog while it is shown.
void WithFileDialog(const std::function<void()>& action, const std::function<void(QFileDialog*)>& inside)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            poll.stop();
            seen = true;
            inside(dialog);
        }
    });
    poll.start(20);
    action();
    EXPECT_TRUE(seen);
}

}  // namespace

TEST(QtPromptsTest, ASaveDialogGivesTheChineseNameTheUserChoseAndAsksNothingOfItsOwn)
{
    TempAppDir dir;
    const std::filesystem::path folder = dir.Path() + "导出";
    std::filesystem::create_directories(folder);
    const std::filesystem::path expected = folder / u8"规则文件.XML";
    // An earlier export of the same name: the caller asks about it, never the dialog.
    WriteFileBytes(expected.string(), "old");

    QtPrompts prompts;
    std::filesystem::path chosen;
    QString proposed;
    WithFileDialog(
        [&] {
            chosen = prompts.AskSaveFile(G("导出规则"), PathFromText(G("规则文件.XML")), G("XML文件(*.xml)"));
        },
        [&](QFileDialog* dialog) {
            proposed = dialog->selectedFiles().value(0);
            Choose(dialog, folder, Q("规则文件.XML"));
        });

    EXPECT_TRUE(proposed.endsWith(Q("/规则文件.XML"))) << proposed.toStdString();
    EXPECT_EQ(chosen, expected);
    WriteFileBytes(chosen.string(), "new");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"规则文件.XML"});
    EXPECT_EQ(PathToText(chosen.filename()), G("规则文件.XML"));
}

TEST(QtPromptsTest, AnOpenDialogGivesTheChosenPathAndCancelGivesNone)
{
    TempAppDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.Path()) / u8"书库备份.xml";
    WriteFileBytes(file.string(), "x");
    QtPrompts prompts;
    std::filesystem::path chosen;
    WithFileDialog([&] { chosen = prompts.AskOpenFile(G("导入规则"), G("XML文件(*.xml)")); },
                   [&](QFileDialog* dialog) { Choose(dialog, file.parent_path(), Q("书库备份.xml")); });
    EXPECT_EQ(chosen, file);

    WithFileDialog([&] { chosen = prompts.AskOpenFile(G("导入规则"), G("XML文件(*.xml)")); },
                   [&](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(chosen.empty());
}

namespace {
// A widget whose own event function fails, as any window's override might.
class FailingWidget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { throw std::runtime_error("press failed"); }
};
}  // namespace

TEST(QtPromptsTest, AnErrorEscapingAnEventFunctionIsShownAndTheProgramGoesOn)
{
    auto* application = static_cast<TaloranApplication*>(qApp);
    ScriptedPrompts prompts;
    application->SetPrompts(&prompts);
    FailingWidget widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(&widget, Qt::LeftButton);
    QTest::mouseClick(&widget, Qt::LeftButton);
    application->SetPrompts(nullptr);
    EXPECT_EQ(prompts.Texts("error"), std::vector<std::string>({"press failed", "press failed"}));
}

TEST(QtPromptsTest, ABoxOpensOverTheWindowTheUserIsWorkingIn)
{
    // The rule editor stays on top of the main window: a question owned by the main window
    // would open behind it.
    QWidget main;
    QWidget editor(&main, Qt::Window | Qt::WindowStaysOnTopHint);
    main.show();
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    QtPrompts prompts(&main);
    QWidget* owner = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            poll.stop();
            owner = box->parentWidget();
            box->button(QMessageBox::Yes)->click();
        }
    });
    poll.start(20);
    EXPECT_TRUE(prompts.AskYesNo(G("确认删除此规则吗?")));
    EXPECT_EQ(owner, &editor);
}
