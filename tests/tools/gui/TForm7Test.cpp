// The forum poster's window: its files, its password box, and runs against a Discuz! forum
// served on 127.0.0.1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <functional>
#include <memory>

#include "db/DbConnection.h"
#include "db/DbFile.h"
#include "db/DbQuery.h"
#include "db/Statements.h"
#include "support/FakeForum.h"
#include "support/ScriptedPrompts.h"
#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"
#include "tools/common/ToolHost.h"
#include "tools/poster/PasswordScrambler.h"
#include "tools/poster/TForm7.h"

namespace fs = std::filesystem;

namespace {

// Builds expected values in the GB encoding that the form and its files use, starting from a UTF-8
// literal. LoginState and the bytes of the saved files are compared against these values.
std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}
QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Pumps the Qt event loop in slices of up to 20 ms until done() holds or 20 seconds pass, so that
// queued results of background work get delivered. The final call to done() means a condition met
// right at the deadline still counts as success.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Stands in for the main window. The fixture opens connection on its library file, prompts answers
// questions from scripted lists and records what was shown, selected plays the grid's selection,
// and status text is dropped.
class RecordingHost : public ToolHost {
public:
    DbConnection connection;
    ScriptedPrompts prompts;
    std::vector<ChapterRow> selected;

    DbConnection& Database() override { return connection; }
    Prompts& UserPrompts() override { return prompts; }
    void ShowStatus(int, const std::string&) override {}
    std::vector<ChapterRow> SelectedChapters() override { return selected; }
};

// Splits the memo on '\n' and converts each line to GB. An empty memo gives one empty string, not
// an empty vector.
std::vector<std::string> Lines(const QPlainTextEdit* box)
{
    std::vector<std::string> lines;
    for (const QString& line : box->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(QStringToGb(line));
    return lines;
}

// As a click does it: the current entry changes (when it is another), then "activated".
void Choose(QComboBox* list, const char* utf8)
{
    // findText gives -1 for a missing entry, and the fatal assertion then returns from this helper
    // before the index is used.
    const int index = list->findText(Q(utf8));
    ASSERT_GE(index, 0) << utf8;
    list->setCurrentIndex(index);
    // activated is emitted by hand because setCurrentIndex on the entry that is already current
    // signals nothing. The account test relies on choosing the current entry again.
    emit list->activated(index);
}

// As the accessibility bus does it: only the current entry changes.
void Select(QComboBox* list, const char* utf8)
{
    // Emits no activated signal, unlike Choose, so a test can check that a change of current entry
    // alone reloads the form. processEvents lets any queued handler run first. A missing entry
    // would give index -1 and clear the choice.
    list->setCurrentIndex(list->findText(Q(utf8)));
    QApplication::processEvents();
}

void Focus(QWidget* widget, QEvent::Type type)
{
    // The event is sent straight to the widget and handled before sendEvent returns, so the box's
    // focus handlers run without moving real keyboard focus.
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

class PosterWindowTest : public ::testing::Test {
protected:
    // A book of three chapters whose second was never fetched.
    void SetUp() override
    {
        // The library lives in the temporary app directory and gets the full schema before any
        // chapter row is added.
        const std::string path = dir.File(kDatabaseFileName);
        ASSERT_TRUE(CreateDatabaseFile(path, kDatabasePassword));
        ASSERT_TRUE(host.connection.Open(path, kDatabasePassword));
        DbQuery query(host.connection);
        for (const SqlStatement& statement : Sql::SchemaStatements())
            ASSERT_TRUE(ExecSql(query, statement));
        for (const char* title : {"一", "二", "三"}) {
            // chapters.size() grows by one each pass, so the numbers are 100001, 100002 and
            // 100003, and each source address is built from its number.
            const std::string number = std::to_string(100001 + chapters.size());
            ASSERT_TRUE(
                ExecSql(query, Sql::InsertChapter("7", G("书"), G(title), number, "http://s/" + number)));
            // The kept rows mirror the inserted ones, with title and book name in GB. The tests
            // hand them to the host as the grid selection.
            chapters.push_back({number, "http://s/" + number, G(title), G("书"), "7", "", 0, 0});
        }
        // Only the first and third chapters get a stored page, each with a body such as "正文三", so
        // the second chapter is the one never fetched.
        for (size_t i : {0u, 2u})
            StoreChapter(chapters[i].address, G("正文") + chapters[i].namec);
        // The password mixes &, +, %, = and a non-ASCII character, and a login with it only
        // succeeds if all of them reach the forum intact.
        forum.SetAccount(G("读者"), G("p&ss+w%rd=中"));
    }

    void StoreChapter(const std::string& number, const std::string& html)
    {
        // The page template must contain "[[Content]]". replace takes 11 characters, the marker's
        // length, at its first occurrence; find returning npos would make replace throw
        // std::out_of_range.
        std::string page = ReadFileBytes(dir.File("Model/article.htm"));
        page.replace(page.find("[[Content]]"), 11, html);
        WriteFileBytes(dir.File("Book/7/" + number + ".htm"), page);
    }

    TForm7& Open()
    {
        // Assigning a new form destroys the previous one, so each call starts from a freshly
        // loaded window. Id "7" matches the book the chapters were inserted under.
        form = std::make_unique<TForm7>(host);
        TMType book;
        book.id = "7";
        book.name = G("书");
        form->Open(book);
        form->show();
        return *form;
    }

    void FillAccount(const char* password)
    {
        // The fields as these tests use them are 2 user name, 3 password, 4 login address and 5
        // post address, the last two pointing at the fake forum.
        form->LabeledEdit2->setText(Q("读者"));
        form->LabeledEdit3->setText(Q(password));
        form->LabeledEdit4->setText(QString::fromStdString(forum.LoginAddress()));
        form->LabeledEdit5->setText(QString::fromStdString(forum.PostAddress()));
    }

    std::string LogIn(const char* password)
    {
        FillAccount(password);
        // Button3 is disabled while the login runs, so its re-enabling marks the end. EXPECT
        // rather than ASSERT lets a timeout still return whatever state was reached.
        form->Button3->click();
        EXPECT_TRUE(WaitFor([&] { return form->Button3->isEnabled(); }));
        return form->LoginState();
    }

    void RunToTheEnd()
    {
        form->Button7->click();
        ASSERT_TRUE(WaitFor([&] { return !form->Running(); }));
    }

    TempAppDir dir;
    FakeForum forum;
    RecordingHost host;
    std::vector<ChapterRow> chapters;
    // Declared last, so form is destroyed first, before the host, forum and directory it was built
    // against.
    std::unique_ptr<TForm7> form;
};

}  // namespace

TEST_F(PosterWindowTest, OpensWithTheFilesSectionsAndItsDefaults)
{
    // The sections are written out of alphabetical order, so the list shows it keeps the file's
    // order.
    WriteFileBytes(dir.File("UserData/SendList"), G("[乙站]\r\nuser=b\r\n[甲站]\r\nuser=a\r\n"));
    WriteFileBytes(dir.File("UserData/replace"), G("[清理]\r\na=x\r\n[签名]\r\na=y\r\n"));
    TForm7& w = Open();

    EXPECT_EQ(w.windowTitle(), Q("自动发帖[书]"));
    ASSERT_EQ(w.ComboBox1->count(), 2);
    EXPECT_EQ(w.ComboBox1->itemText(0), Q("乙站"));
    EXPECT_EQ(w.ComboBox1->itemText(1), Q("甲站"));
    ASSERT_EQ(w.ComboBox3->count(), 2);
    EXPECT_EQ(w.ComboBox3->itemText(1), Q("签名"));
    EXPECT_EQ(w.ComboBox2->currentText(), Q("Discuz!7.2"));
    EXPECT_EQ(w.LoginState(), G("还未登陆"));
    EXPECT_TRUE(w.RadioButton2->isChecked());
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(w.Button8->text(), Q("退出"));
    for (QWidget* field : std::initializer_list<QWidget*>{
             w.ComboBox1, w.LabeledEdit1, w.LabeledEdit2, w.LabeledEdit3, w.ComboBox2, w.LabeledEdit4,
             w.LabeledEdit5, w.ComboBox3, w.Memo1, w.Memo2, w.Memo3})
        EXPECT_FALSE(field->accessibleName().isEmpty()) << field->metaObject()->className();
}

TEST_F(PosterWindowTest, RuleSetsAreListedEvenWithoutAnAccountFile)
{
    WriteFileBytes(dir.File("UserData/replace"), G("[清理]\r\na=x\r\n"));
    TForm7& w = Open();
    EXPECT_EQ(w.ComboBox1->count(), 0);
    ASSERT_EQ(w.ComboBox3->count(), 1);

    // Removing UserData and opening again shows that the form recreates the folder.
    fs::remove_all(dir.File("UserData"));
    Open();
    EXPECT_TRUE(fs::is_directory(dir.File("UserData")));
}

TEST_F(PosterWindowTest, PasswordBoxOnlyEverShowsTheScrambledForm)
{
    TForm7& w = Open();
    // Entering the box clears it, so the scrambled text is never edited in place. On leaving, what
    // was typed is replaced by its scrambled form.
    Focus(w.LabeledEdit3, QEvent::FocusIn);
    EXPECT_TRUE(w.LabeledEdit3->text().isEmpty());
    w.LabeledEdit3->setText(Q("秘密"));
    Focus(w.LabeledEdit3, QEvent::FocusOut);
    const std::string shown = QStringToGb(w.LabeledEdit3->text());
    // The scrambled form is two characters plus two per GB byte. "秘密" is four GB bytes, so 2 + 2 ×
    // 4 = 10.
    EXPECT_EQ(shown.size(), 2 + 2 * G("秘密").size());
    EXPECT_EQ(UnscramblePassword(shown, kPasswordKey), G("秘密"));

    // Leaving the box empty keeps the password.
    Focus(w.LabeledEdit3, QEvent::FocusIn);
    Focus(w.LabeledEdit3, QEvent::FocusOut);
    EXPECT_EQ(UnscramblePassword(QStringToGb(w.LabeledEdit3->text()), kPasswordKey), G("秘密"));
}

TEST_F(PosterWindowTest, AccountsAreAddedReplacedChosenAndDeleted)
{
    TForm7& w = Open();
    w.LabeledEdit1->setText(Q("我的论坛"));
    FillAccount("first-密码");
    w.Button1->click();
    EXPECT_TRUE(host.prompts.shown.empty());  // a new account: no question
    ASSERT_EQ(w.ComboBox1->count(), 1);

    // Replacing asks first; "no" leaves the file alone.
    const std::string file = dir.File("UserData/SendList");
    // A byte-for-byte snapshot, used to show that a declined replacement leaves the file
    // untouched.
    const std::string saved = ReadFileBytes(file);
    FillAccount("second-密码");
    w.LabeledEdit2->setText(Q("新读者"));
    w.Button1->click();
    EXPECT_EQ(host.prompts.Texts("question"), std::vector<std::string>{G("已经存在该项,是否替换")});
    EXPECT_EQ(ReadFileBytes(file), saved);
    // Yes/no questions take their answers from this list in order. With the list empty the answer
    // was no.
    host.prompts.yesNoAnswers = {true};
    w.Button1->click();
    EXPECT_NE(ReadFileBytes(file).find(G("user=新读者")), std::string::npos);
    EXPECT_EQ(ReadFileBytes(file).find(G("second-密码")), std::string::npos);  // never in plain

    // Choosing it again (it is still the chosen entry) fills every field and forgets the login.
    w.LabeledEdit2->clear();
    w.LabeledEdit3->clear();
    w.LabeledEdit5->clear();
    Choose(w.ComboBox1, "我的论坛");
    EXPECT_EQ(w.LabeledEdit1->text(), Q("我的论坛"));
    EXPECT_EQ(w.LabeledEdit2->text(), Q("新读者"));
    EXPECT_EQ(w.LabeledEdit5->text(), QString::fromStdString(forum.PostAddress()));
    EXPECT_EQ(UnscramblePassword(QStringToGb(w.LabeledEdit3->text()), kPasswordKey), G("second-密码"));
    EXPECT_EQ(w.LoginState(), G("还未登陆"));

    // The two answers are used in order: the first delete is declined and the entry stays, the
    // second goes ahead.
    host.prompts.yesNoAnswers = {false, true};
    w.Button2->click();
    EXPECT_EQ(w.ComboBox1->count(), 1);
    w.Button2->click();
    EXPECT_EQ(host.prompts.Texts("question").back(), G("是否确定删除"));
    EXPECT_EQ(w.ComboBox1->count(), 0);
}

TEST_F(PosterWindowTest, RuleSetsAreCreatedSavedChosenAndDeleted)
{
    TForm7& w = Open();
    // Each Button4 click takes the next text answer. The second answer is empty, so it adds no
    // set, although the prompt is still shown.
    host.prompts.textAnswers = {G("清理"), ""};
    w.Button4->click();
    w.Button4->click();  // an empty name: nothing
    EXPECT_EQ(host.prompts.Texts("text"), (std::vector<std::string>{G("添加规则"), G("添加规则")}));
    ASSERT_EQ(w.ComboBox3->count(), 1);
    EXPECT_EQ(w.ComboBox3->currentText(), Q("清理"));

    w.Memo1->setPlainText(Q("广告\n[end]"));
    // Memo2 starts with an empty line and ends in a literal backslash followed by n. That pair
    // must come back as two characters, not as a line break.
    w.Memo2->setPlainText(Q("\n本站首发\\n"));
    w.Button6->click();
    EXPECT_EQ(host.prompts.Texts("info"), std::vector<std::string>{G("保存成功")});
    const std::string file = dir.File("UserData/replace");
    // In the saved file the memo's lines are joined by hhhqqqaaa into one value under key a.
    EXPECT_NE(ReadFileBytes(file).find(G("a=广告hhhqqqaaa[end]")), std::string::npos);
    // Overwriting asks; "no" keeps what was saved.
    w.Memo1->setPlainText(Q("别的"));
    w.Button6->click();
    EXPECT_EQ(host.prompts.Texts("question"), std::vector<std::string>{G("已经存在该规则,是否覆盖")});
    EXPECT_NE(ReadFileBytes(file).find(G("a=广告hhhqqqaaa[end]")), std::string::npos);

    // Another set, then back: the two lines come back as lines.
    host.prompts.textAnswers = {G("签名")};
    w.Button4->click();
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    // Uses Select, not Choose, so this shows that a change of current entry alone refills both
    // memos.
    Select(w.ComboBox3, "清理");
    EXPECT_EQ(Lines(w.Memo1), (std::vector<std::string>{G("广告"), "[end]"}));
    EXPECT_EQ(Lines(w.Memo2), (std::vector<std::string>{"", G("本站首发\\n")}));

    host.prompts.yesNoAnswers = {true};
    w.Button5->click();
    EXPECT_EQ(host.prompts.Texts("question").back(), G("是否确定删除"));
    ASSERT_EQ(w.ComboBox3->count(), 1);
    EXPECT_EQ(w.ComboBox3->itemText(0), Q("签名"));
}

TEST_F(PosterWindowTest, LoginEndsInSuccessFailureOrError)
{
    TForm7& w = Open();
    // A wrong password is a plain failure with no prompt; only the error case at the end opens an
    // info box.
    EXPECT_EQ(LogIn("wrong"), G("登陆失败"));
    EXPECT_EQ(LogIn("p&ss+w%rd=中"), G("登陆成功"));
    EXPECT_EQ(Lines(w.Memo3), std::vector<std::string>{G("登陆成功")});
    EXPECT_TRUE(host.prompts.shown.empty());

    // With the login page lacking an expected field, the state becomes error, an info prompt
    // appears, and the memo line names the missing element cookietime.
    forum.SetLoginPageComplete(false);
    EXPECT_EQ(LogIn("p&ss+w%rd=中"), G("登陆错误"));
    EXPECT_EQ(host.prompts.Texts("info"), std::vector<std::string>{G("登陆错误")});
    EXPECT_EQ(Lines(w.Memo3).back(), G("登陆错误: 页面中没有找到元素 cookietime"));
}

TEST_F(PosterWindowTest, StartingWithoutALoginSendsNothing)
{
    TForm7& w = Open();
    EXPECT_EQ(LogIn("wrong"), G("登陆失败"));
    // The request count taken before starting proves that refusing the run sends nothing to the
    // forum.
    const size_t requests = forum.Requests().size();
    w.Button7->click();
    EXPECT_EQ(host.prompts.Texts("info"), std::vector<std::string>{G("请先登陆")});
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(forum.Requests().size(), requests);
}

TEST_F(PosterWindowTest, SelectedChaptersArePostedInGridOrderAndUnfetchedOnesPassedOver)
{
    TForm7& w = Open();
    ASSERT_EQ(LogIn("p&ss+w%rd=中"), G("登陆成功"));
    // The grid order runs third, second, first. The second chapter has no stored page and is
    // skipped without a memo line, which leaves two topics with the third chapter first.
    host.selected = {chapters[2], chapters[1], chapters[0]};
    RunToTheEnd();

    EXPECT_EQ(Lines(w.Memo3), (std::vector<std::string>{G("正在处理 三"), G("发帖完成[三]"), G("正在处理 一"),
                                                        G("发帖完成[一]"), G("全部完成")}));
    EXPECT_TRUE(w.Button7->isEnabled());
    EXPECT_EQ(w.Button8->text(), Q("退出"));
    const auto topics = forum.Topics();
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].message, G("正文三"));

    // "所有章节": the book's rows in their order, whatever the grid selects.
    host.selected.clear();
    w.RadioButton1->setChecked(true);
    RunToTheEnd();
    EXPECT_EQ(Lines(w.Memo3).front(), G("正在处理 一"));
    EXPECT_EQ(forum.Topics().size(), 4u);
}

TEST_F(PosterWindowTest, StopAbortsTheRequestInFlight)
{
    TForm7& w = Open();
    ASSERT_EQ(LogIn("p&ss+w%rd=中"), G("登陆成功"));
    w.RadioButton1->setChecked(true);
    // HoldTopics keeps the forum from answering topic posts. WaitUntilTopicHeld makes sure one
    // request is in flight when Stop is pressed.
    forum.HoldTopics(true);
    w.Button7->click();
    EXPECT_EQ(w.Button8->text(), Q("停止"));
    EXPECT_FALSE(w.Button7->isEnabled());
    ASSERT_TRUE(forum.WaitUntilTopicHeld());
    QApplication::processEvents();

    // Stopping aborts the open request, which shows up as the disconnect line, and the run still
    // ends with its closing line. The window stays open, so this click did not close it.
    w.Button8->click();
    EXPECT_EQ(w.Button8->text(), Q("退出"));
    ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
    EXPECT_EQ(Lines(w.Memo3),
              (std::vector<std::string>{G("正在处理 一"), G("停止发帖"), G("连接已断开"), G("全部完成")}));
    EXPECT_TRUE(w.Button7->isEnabled());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PosterWindowTest, ABadPatternIsReportedBeforeAnythingIsSent)
{
    TForm7& w = Open();
    ASSERT_EQ(LogIn("p&ss+w%rd=中"), G("登陆成功"));
    const size_t requests = forum.Requests().size();
    // The rule text holds an unclosed group. The check happens before the first request, which
    // gives one error prompt and leaves the run unstarted.
    w.Memo1->setPlainText(Q("[start]\n(unclosed"));
    w.Button7->click();
    EXPECT_EQ(host.prompts.Texts("error").size(), 1u);
    EXPECT_FALSE(w.Running());
    EXPECT_TRUE(w.Button7->isEnabled());
    EXPECT_EQ(forum.Requests().size(), requests);
}

TEST_F(PosterWindowTest, ThePostIntervalIsRememberedWithTheAccount)
{
    TForm7& w = Open();
    EXPECT_EQ(w.SpinEdit1->value(), 0);
    EXPECT_EQ(w.SpinEdit1->accessibleName(), Q("发帖间隔(秒)"));
    w.LabeledEdit1->setText(Q("慢论坛"));
    FillAccount("p&ss+w%rd=中");
    // The interval is saved as interval=20 in the account's section and restored by choosing the
    // account.
    w.SpinEdit1->setValue(20);
    w.Button1->click();
    EXPECT_NE(ReadFileBytes(dir.File("UserData/SendList")).find("interval=20\r\n"), std::string::npos);

    w.SpinEdit1->setValue(0);
    Choose(w.ComboBox1, "慢论坛");
    EXPECT_EQ(w.SpinEdit1->value(), 20);
}

TEST_F(PosterWindowTest, ALockedOutLoginSaysWhy)
{
    TForm7& w = Open();
    // SetLoginStrikes(1) makes the forum lock the account out after one wrong attempt.
    forum.SetLoginStrikes(1);
    EXPECT_EQ(LogIn("wrong"), G("登陆失败"));
    EXPECT_TRUE(host.prompts.shown.empty());
    // After the lockout even the right password fails. The forum's reason appears both as an info
    // prompt and as the memo's last line.
    EXPECT_EQ(LogIn("p&ss+w%rd=中"), G("登陆失败"));
    const std::string why = G("登录失败次数过多, 论坛暂时不允许登录: 密码错误次数过多，请 15 分钟后重新登录");
    EXPECT_EQ(host.prompts.Texts("info"), std::vector<std::string>{why});
    EXPECT_EQ(Lines(w.Memo3).back(), why);
}
