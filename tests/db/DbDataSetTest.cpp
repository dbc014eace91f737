// Data sets: the chapter grid's rows and the rule editor's rows.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "LibraryFixture.h"
#include "db/DbDataSet.h"
#include "db/DbError.h"
#include "toolkit/TextCodec.h"

namespace {

class DataSetTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (int n = 1; n <= 4; ++n)
            AddChapter("1", std::to_string(100000 + n), "http://s/" + std::to_string(n),
                       "title" + std::to_string(n));
        AddChapter("2", "100001", "http://s/1");
        QObject::connect(&grid, &DbDataSet::RowsReset, [this] { ++resets; });
        // Every RowsReset is counted, and each RowChanged row number is recorded in order.
        QObject::connect(&grid, &DbDataSet::RowChanged, [this](int row) { changed.push_back(row); });
    }

    // The grid edits booktit and uses its id column as the row key.
    DbDataSet grid{connection, "booktit", "id"};
    int resets = 0;
    std::vector<int> changed;
};

// Lets statements write but refuses every SELECT: a posted row can be stored but not read back.
int RefuseSelect(void*, int action, const char*, const char*, const char*, const char*)
{
    // Installed as the connection's authorizer, SQLITE_DENY makes every SELECT fail with SQLite's
    // "not authorized" error, while writes still run.
    return action == SQLITE_SELECT ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

TEST_F(DataSetTest, RefreshKeepsTheCurrentRowByKeyOrElseByPosition)
{
    grid.Open(Sql::SelectBookChapters("1"));
    ASSERT_EQ(grid.RecordCount(), 4);
    EXPECT_EQ(grid.RecNo(), 0);
    grid.SetRecNo(2);
    EXPECT_EQ(grid.AsString("address"), "100003");

    // 100000 sorts before 100003, so keeping the key moves the current row from position 2 to 3.
    AddChapter("1", "100000", "http://s/0");  // sorts first, pushing the current row down
    grid.Refresh();
    EXPECT_EQ(grid.RecordCount(), 5);
    EXPECT_EQ(grid.RecNo(), 3);
    EXPECT_EQ(grid.AsString("address"), "100003");

    ASSERT_TRUE(ExecSql(query, Sql::RemoveChapters("1", {"100003"})));
    // Once 100003 is gone, its key cannot be found, so position 3 is kept and now holds 100004.
    // The three resets are Open and the two refreshes.
    grid.Refresh();
    EXPECT_EQ(grid.RecNo(), 3);
    EXPECT_EQ(grid.AsString("address"), "100004");
    EXPECT_EQ(resets, 3);
}

TEST_F(DataSetTest, PostedEditIsWrittenAtOnceToThatRowOnly)
{
    grid.Open(Sql::SelectBookChapters("1"));
    grid.SetRecNo(1);
    grid.Edit();
    grid.SetField("typeb", 1LL);
    EXPECT_EQ(grid.AsInteger("typeb"), 1);  // the edit shows before it is posted
    // Posting writes at once and emits RowChanged only for row 1, the 100002 chapter.
    grid.Post();
    EXPECT_EQ(grid.CurrentState(), DbDataSet::State::Browse);
    EXPECT_EQ(changed, std::vector<int>{1});
    EXPECT_EQ(Rows({"SELECT name, address FROM booktit WHERE typeb=1", {}}), "1|100002\n");

    grid.Edit();
    grid.SetField("namec", std::string("it's \"new\""));
    grid.Post();
    // Single and double quotes reach the table unchanged. The cached row agrees, and field names
    // match regardless of case ("NAMEC").
    EXPECT_EQ(Rows({"SELECT namec FROM booktit WHERE id=2", {}}), "it's \"new\"\n");
    EXPECT_EQ(grid.Value(1, grid.FieldIndex("NAMEC")), "it's \"new\"");
}

TEST_F(DataSetTest, FailedPostRaisesAndKeepsTheEdit)
{
    grid.Open(Sql::SelectBookChapters("1"));
    grid.Edit();
    // The id 2 already belongs to book "2"'s chapter, so the write fails. The data set stays in
    // Edit and Cancel restores id 1.
    grid.SetField("id", 2LL);  // taken by another row
    EXPECT_THROW(grid.Post(), DbError);
    EXPECT_EQ(grid.CurrentState(), DbDataSet::State::Edit);
    grid.Cancel();
    EXPECT_EQ(grid.AsInteger("id"), 1);

    ASSERT_TRUE(ExecSql(query, Sql::DeleteBookChapters("1")));
    grid.Edit();
    grid.SetField("typeb", 1LL);
    // After the chapters are deleted, posting to the vanished row throws, and so does naming an
    // unknown field.
    EXPECT_THROW(grid.Post(), DbError);  // the row is gone
    EXPECT_THROW(grid.SetField("nosuch", 1LL), DbError);
}

TEST_F(DataSetTest, PostWhoseRowCannotBeReadBackRaisesAndKeepsNothing)
{
    const SqlStatement all{"SELECT * FROM booktit ORDER BY id", {}};
    const std::string before = Rows(all);
    grid.Open(Sql::SelectBookChapters("1"));
    sqlite3_set_authorizer(connection.Handle(), RefuseSelect, nullptr);

    grid.Edit();
    grid.SetField("namec", std::string("edited"));
    try {
        grid.Post();
        ADD_FAILURE() << "posted";
    } catch (const DbError& e) {
        // The message starts with a GB-encoded prefix and keeps SQLite's own error text.
        EXPECT_TRUE(GbToUtf8(e.what()).starts_with("记录没有保存: ")) << GbToUtf8(e.what());
        EXPECT_NE(std::string(e.what()).find("not authorized"), std::string::npos);
    }
    EXPECT_EQ(grid.CurrentState(), DbDataSet::State::Edit);
    grid.Cancel();
    grid.Insert();
    grid.SetField("name", std::string("9"));
    EXPECT_THROW(grid.Post(), DbError);
    // A failed insert, like a failed edit, keeps the data set in its editing state.
    EXPECT_EQ(grid.CurrentState(), DbDataSet::State::Insert);

    sqlite3_set_authorizer(connection.Handle(), nullptr, nullptr);
    EXPECT_EQ(Rows(all), before);
    // The table is exactly as before, and the cached row still shows title1, not the refused edit.
    EXPECT_EQ(grid.Value(0, grid.FieldIndex("namec")), "title1");
    grid.Post();  // once the cause is gone the same insert is written once
    EXPECT_EQ(Rows({"SELECT count(*) FROM booktit WHERE name='9'", {}}), "1\n");
}

// cid is assigned 1 then 2, and the last inserted row becomes current. After row 2 is deleted, the
// next insert gets 3, not 2 again.
TEST_F(DataSetTest, InsertedRuleGetsItsKeyAndDeletedKeysAreNotReused)
{
    DbDataSet rules(connection, "webinfo", "cid");
    rules.Open(Sql::SelectAllRules());
    EXPECT_EQ(rules.RecordCount(), 0);
    for (const char* host : {"www.a.com", "www.b.com"}) {
        rules.Insert();
        rules.SetField("name", Utf8ToGb("规则"));
        rules.SetField("yuming", std::string(host));
        rules.Post();
    }
    ASSERT_EQ(rules.RecordCount(), 2);
    EXPECT_EQ(rules.RecNo(), 1);
    EXPECT_EQ(rules.AsInteger("cid"), 2);
    // An unset text field reads back as an empty string.
    EXPECT_EQ(rules.AsString("dellink"), "");
    EXPECT_EQ(rules.AsString("name"), Utf8ToGb("规则"));

    rules.Delete();
    EXPECT_EQ(rules.RecordCount(), 1);
    rules.Insert();
    rules.SetField("yuming", std::string("www.c.com"));
    rules.Post();
    EXPECT_EQ(Rows({"SELECT cid, yuming FROM webinfo", {}}), "1|www.a.com\n3|www.c.com\n");
}

TEST_F(DataSetTest, LocateAndNavigation)
{
    grid.Open(Sql::SelectBookChapters("1"));
    // Both the field name and the ASCII value are matched without regard to case. A failed Locate
    // leaves the current row where it was.
    EXPECT_TRUE(grid.Locate("ADDRESSB", "HTTP://S/3"));
    EXPECT_EQ(grid.RecNo(), 2);
    EXPECT_FALSE(grid.Locate("addressb", "http://s/9"));
    EXPECT_EQ(grid.RecNo(), 2);

    std::string visited;
    for (grid.First(); !grid.Eof(); grid.Next())
        visited += grid.AsString("address").substr(5);
    EXPECT_EQ(visited, "1234");
    EXPECT_EQ(grid.RecNo(), 3);

    // Two characters whose second bytes are "A" and "a" are not the same text.
    ASSERT_TRUE(ExecSql(query, Sql::MarkAllRead("1")));
    AddChapter("1", "100005", "http://s/5", "\xB0\x41");
    AddChapter("1", "100006", "http://s/6", "\xB0\x61");
    grid.Refresh();
    // The second match must pick the 100006 row, not 100005. The match after it shows ASCII case
    // is still folded, since TITLE2 finds title2.
    EXPECT_TRUE(grid.Locate("namec", "\xB0\x61"));
    EXPECT_EQ(grid.AsString("address"), "100006");
    EXPECT_TRUE(grid.Locate("namec", "TITLE2"));
    EXPECT_EQ(grid.AsString("address"), "100002");
}

TEST_F(DataSetTest, FailedOpenRaisesAndLeavesTheDataSetClosed)
{
    // A failed Open leaves the data set closed even though an earlier query was open. It then has
    // 0 rows and RecNo -1, and Refresh throws.
    grid.Open(Sql::SelectBookChapters("1"));
    EXPECT_THROW(grid.Open({"Select * From nosuch", {}}), DbError);
    EXPECT_FALSE(grid.Active());
    EXPECT_EQ(grid.RecordCount(), 0);
    EXPECT_EQ(grid.RecNo(), -1);
    EXPECT_THROW(grid.Refresh(), DbError);
}
