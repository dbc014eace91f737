// The rule exchange file against a real library: export, import merged by host in one
// transaction, the files and questions around them.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "RuleFileFixtures.h"
#include "db/DbError.h"
#include "db/LibraryFixture.h"
#include "rules/RuleExchange.h"
#include "support/ScriptedPrompts.h"

namespace fs = std::filesystem;

namespace {

// name, yuming, mlstart, mlend, nrstart, nrend, delword, dellink (UTF-8); "~" stands for NULL.
using RuleTexts = std::vector<const char*>;

// Turns fixture texts into statement values in the same order: "~" becomes std::monostate, the
// NULL value, and any other text is converted from UTF-8 to the program's 8-bit encoding.
std::vector<SqlValue> Values(const RuleTexts& texts)
{
    std::vector<SqlValue> values;
    for (const char* text : texts) {
        if (std::string(text) == "~")
            values.emplace_back(std::monostate{});
        else
            values.emplace_back(Utf8ToGb(text));
    }
    return values;
}

// The rules without their numbers, which belong to the library that holds them.
std::string TextsOf(Rowset rules)
{
    // The rowset is taken as a copy, so the caller keeps its numbers. Erasing the first column
    // from the header and from each row relies on cid coming first, as the dumps below show it.
    rules.columns.erase(rules.columns.begin());
    for (auto& row : rules.rows)
        row.erase(row.begin());
    return Dump(rules);
}

}  // namespace

// Tests run against the fixture's library through connection and query, with files kept in dir.
// prompts answers file dialogs and yes/no questions from queues and records what it proposed and
// asked; an empty file queue acts as a cancelled dialog.
class RuleExchangeTest : public LibraryTest {
protected:
    void AddRule(const RuleTexts& texts)
    {
        ASSERT_TRUE(ExecSql(query, Sql::InsertRuleColumns(Values(texts))));
    }
    std::string Table() { return Dump(ReadRuleRowset(connection)); }
    fs::path FileNamed(const char* utf8)
    {
        // The UTF-8 bytes are passed as char8_t, so std::filesystem reads them as UTF-8 whatever
        // the narrow code page is.
        return fs::path(dir.Path()) / fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)));
    }

    ScriptedPrompts prompts;
};

TEST_F(RuleExchangeTest, ExportedRulesImportIntoAnotherLibraryByteForByte)
{
    AddRule({"丢弃", "gone.example"});
    AddRule({"起点中文网", "www.qidian.com", "<div class=\"list\">", "</div>", "<div id='content'>", "</div>",
             "广告\r\n请收藏本站\n末行", "\\.gif$|ad\\.js"});
    // Four-byte characters, XML-special text, a tab, both quote kinds, NULL and empty strings must
    // each survive export and import.
    AddRule({"𠀀 & <罕见>", "rare.example", "", "~", "\t", "a\"b'c", "~", ""});
    // Deleting the first rule leaves the exported rules numbered 2 and 3, so the checks at the end
    // show that the fresh library numbers them 1 and 2.
    ASSERT_TRUE(ExecSql(query, {"delete from webinfo where yuming='gone.example'", {}}));

    const fs::path file = FileNamed("规则文件.XML");
    prompts.fileAnswers = {file};
    ASSERT_TRUE(ExportRuleFile(prompts, connection));
    // The save dialog is offered only the file name, and no overwrite question comes because the
    // file does not exist yet.
    EXPECT_EQ(prompts.proposedFiles, std::vector<fs::path>{FileNamed("规则文件.XML").filename()});
    EXPECT_TRUE(prompts.Texts("question").empty());
    ASSERT_TRUE(fs::is_regular_file(file)) << "the exact name the user chose";

    // Another installation: a fresh library whose new rules get its own numbers.
    const std::string otherPath = dir.File("other.mdb");
    // A new database file with the same password gets every schema statement, as a new
    // installation would, so its rules table starts empty.
    ASSERT_TRUE(CreateDatabaseFile(otherPath, kDatabasePassword));
    DbConnection other;
    ASSERT_TRUE(other.Open(otherPath, kDatabasePassword));
    DbQuery otherQuery(other);
    for (const SqlStatement& statement : Sql::SchemaStatements())
        ASSERT_TRUE(ExecSql(otherQuery, statement));
    prompts.fileAnswers = {file};
    ASSERT_TRUE(ImportRuleFile(prompts, other));

    const Rowset imported = ReadRuleRowset(other);
    EXPECT_EQ(TextsOf(imported), TextsOf(ReadRuleRowset(connection)));
    ASSERT_EQ(imported.rows.size(), 2u);
    EXPECT_EQ(imported.rows[0][0], "1");
    EXPECT_EQ(imported.rows[1][0], "2");
}

TEST_F(RuleExchangeTest, AnAdoFileMergesByHost)
{
    // The host is stored in upper case, so the merge must match hosts without regard to case and
    // then take the file's spelling.
    AddRule({"旧起点", "WWW.QIDIAN.COM", "old", "old", "old", "old", "old", "old"});
    AddRule({"别的站", "other.example", "a", "b", "c", "d", "e", "f"});
    const std::string before = Table();

    MergeRuleRowset(connection, ReadRowsetXml(kAdoRuleFile));
    const std::string after = Table();
    // The known host is overwritten in place (cid 1, host as the file has it), the new ones are
    // added with numbers of this library (3 and 4, not the file's 7 and 12), the others stay as
    // they were.
    EXPECT_EQ(after,
              "cid# name yuming mlstart mlend nrstart nrend delword dellink \n"
              "[1][起点中文][www.qidian.com][<div class=\"list\">][</div>][<div id='content'>][</div>]"
              "[广告\r\n请收藏本站][\\.gif$|ad\\.js]\n"
              "[2][别的站][other.example][a][b][c][d][e][f]\n"
              "[3][Tom & Jerry][book.example.com][][it's][<p>]~[][]\n"
              "[4][纵横][book.zongheng.com][<dl>][</dl>][][][][]\n");

    // The same file again changes nothing.
    MergeRuleRowset(connection, ReadRowsetXml(WithCrLf(kAdoRuleFile)));
    // The CR LF variant holds the same rules, so the second merge finds all three hosts and
    // neither adds nor changes anything.
    EXPECT_EQ(Table(), after);
    // This rules out a first merge that did nothing, which would also pass the check above.
    EXPECT_NE(before, after);
}

TEST_F(RuleExchangeTest, SeveralRowsOfOneHostAndFilesWithFewerColumns)
{
    AddRule({"甲", "a.example", "m1", "m2", "n1", "n2", "w", "l"});
    Rowset file;
    file.columns = {{"cid", true}, {"name", false}, {"yuming", false}, {"mlstart", false}};
    file.rows = {{"9", G("甲一"), std::string("a.example"), std::string("first")},
                 {"9", G("新一"), std::string("n.example"), std::string("x")},
                 {"9", G("甲二"), std::string("A.example"), std::nullopt},
                 {"9", G("新二"), std::string("n.example"), std::string("y")}};
    // The file's cid 9 is ignored. For a.example, the later row A.example with a NULL mlstart
    // replaces the earlier one. n.example is added once and ends with "y". The file has no mlend
    // or later columns, so rule 1 keeps m2, n1, n2, w and l, and the new rule 2 has NULL in all of
    // them.
    MergeRuleRowset(connection, file);
    // The last row of a host wins; the columns the file lacks stay as they were, or NULL for a
    // new rule.
    EXPECT_EQ(Table(),
              "cid# name yuming mlstart mlend nrstart nrend delword dellink \n"
              "[1][甲二][A.example]~[m2][n1][n2][w][l]\n"
              "[2][新二][n.example][y]~~~~~\n");

    // A row without a host is found again by a second import instead of being added twice.
    Rowset hostless;
    hostless.columns = {{"cid", true}, {"name", false}, {"yuming", false}};
    hostless.rows = {{"1", G("无地址"), std::nullopt}};
    // A NULL yuming matches no host under SQL equality, yet a second merge must leave the dump
    // unchanged rather than add a copy.
    MergeRuleRowset(connection, hostless);
    const std::string once = Table();
    MergeRuleRowset(connection, hostless);
    EXPECT_EQ(Table(), once);
}

TEST_F(RuleExchangeTest, ARowsetThatCannotBeRulesChangesNothing)
{
    AddRule({"甲", "a.example"});
    const std::string before = Table();
    // narrow lacks the third column, which holds the host, and wide has ten columns against the
    // nine of the rules table. Both must be refused with nothing written.
    Rowset narrow;
    narrow.columns = {{"cid", true}, {"name", false}};
    narrow.rows = {{"1", std::string("x")}};
    Rowset wide;
    for (int c = 0; c < 10; ++c)
        wide.columns.push_back({"c" + std::to_string(c), false});
    wide.rows = {std::vector<RowsetValue>(10, std::string("a.example"))};
    for (const Rowset* file : {&narrow, &wide})
        EXPECT_THROW(MergeRuleRowset(connection, *file), RowsetFormatError);
    EXPECT_EQ(Table(), before);
}

TEST_F(RuleExchangeTest, AFailureInTheMiddleLeavesTheTableExactlyAsItWas)
{
    AddRule({"甲", "a.example", "keep"});
    AddRule({"乙", "b.example", "keep"});
    // The trigger aborts any insert of bad.example. The table must still equal the earlier dump,
    // so changes already made for the other rows have to be rolled back as well.
    ASSERT_TRUE(
        ExecSql(query, {"CREATE TRIGGER refuse BEFORE INSERT ON webinfo WHEN NEW.yuming='bad.example' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
                        {}}));
    const std::string before = Table();
    Rowset file;
    file.columns = {{"cid", true}, {"name", false}, {"yuming", false}, {"mlstart", false}};
    file.rows = {{"1", G("甲改"), std::string("a.example"), std::string("changed")},
                 {"2", G("新"), std::string("new.example"), std::string("added")},
                 {"3", G("坏"), std::string("bad.example"), std::string("x")},
                 {"4", G("乙改"), std::string("b.example"), std::string("changed")}};
    // The database failure reaches the caller as DbError, not as a format error.
    EXPECT_THROW(MergeRuleRowset(connection, file), DbError);
    EXPECT_EQ(Table(), before);

    // Through the command: the reason is reported, nothing says the import was done.
    const fs::path rulesFile = FileNamed("rules.xml");
    // The same rows, written as an exchange file, now take the command path. Its message must
    // begin with the fixed prefix and still carry the trigger's own text.
    WriteFileBytes(rulesFile.native(), WriteRowsetXml(file));
    prompts.fileAnswers = {rulesFile};
    try {
        ImportRuleFile(prompts, connection);
        ADD_FAILURE() << "imported";
    } catch (const std::runtime_error& e) {
        const std::string text = GbToUtf8(e.what());
        EXPECT_TRUE(text.starts_with("导入失败,规则没有改变: ")) << text;
        EXPECT_NE(text.find("refused by the test"), std::string::npos) << text;
    }
    EXPECT_EQ(Table(), before);
}

TEST_F(RuleExchangeTest, ImportingSomethingElseSaysWhyAndChangesNothing)
{
    AddRule({"甲", "a.example"});
    const std::string before = Table();
    struct Case {
        std::string bytes;
        const char* message;  // UTF-8
    } cases[] = {
        {"\x89PNG\r\n\x1a\n binary", "不是可以导入的规则文件: 不是XML文件(第1行"},
        {"<html><body/></html>", "不是可以导入的规则文件: 根元素是<html>,不是<xml>"},
        {WriteRowsetXml(Rowset{{{"cid", true}, {"name", false}}, {}}),
         "不是可以导入的规则文件: 只有2列,没有第3列规则地址"},
    };
    const fs::path importFile = FileNamed("导入.xml");
    for (const Case& c : cases) {
        WriteFileBytes(importFile.native(), c.bytes);
        prompts.fileAnswers = {importFile};
        try {
            ImportRuleFile(prompts, connection);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(GbToUtf8(e.what()).starts_with(c.message)) << GbToUtf8(e.what());
        }
    }
    // A path that does not exist must throw. The file queue is then empty, so the next call sees a
    // cancelled dialog and returns false.
    prompts.fileAnswers = {FileNamed("missing.xml")};
    EXPECT_THROW(ImportRuleFile(prompts, connection), std::runtime_error);
    EXPECT_FALSE(ImportRuleFile(prompts, connection)) << "the open dialog cancelled";
    EXPECT_EQ(Table(), before);
}

TEST_F(RuleExchangeTest, ExportingOverAFileAsksFirst)
{
    AddRule({"甲", "a.example"});
    const fs::path file = FileNamed("规则文件.XML");
    WriteFileBytes(file.native(), "old content");

    prompts.fileAnswers = {file};
    // Answering no returns false and leaves the old bytes; the question must be asked exactly
    // once.
    prompts.yesNoAnswers = {false};
    EXPECT_FALSE(ExportRuleFile(prompts, connection));
    EXPECT_EQ(prompts.Texts("question"), std::vector<std::string>{G("文件已存在,确认覆盖?")});
    EXPECT_EQ(ReadFileBytes(file.native()), "old content");

    prompts.fileAnswers = {file};
    prompts.yesNoAnswers = {true};
    EXPECT_TRUE(ExportRuleFile(prompts, connection));
    EXPECT_EQ(Dump(ReadRowsetXml(ReadFileBytes(file.native()))), Table());

    // A folder that cannot be written: the reason, and no file.
    prompts.fileAnswers = {FileNamed("no such folder") / "rules.xml"};
    // Writing into a folder that does not exist throws. The now empty queue makes the next call a
    // cancelled dialog.
    EXPECT_THROW(ExportRuleFile(prompts, connection), std::runtime_error);
    EXPECT_FALSE(ExportRuleFile(prompts, connection)) << "the save dialog cancelled";
}
