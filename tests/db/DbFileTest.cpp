// The database file: schema, key, damaged files, compaction, migration.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "LibraryFixture.h"
#include "db/Schema.h"

namespace {

std::string ColumnsOf(DbConnection& connection, const std::string& table)
{
    DbQuery columns(connection);
    columns.Open({"PRAGMA table_info(" + table + ")", {}});
    std::string text;
    for (; !columns.Eof(); columns.Next())
        text += columns.AsString("name") + " " + columns.AsString("type") + "\n";
    return text;
}

}  // namespace

// Beyond the three table names, this test pins each table's exact column order and declared types,
// that all tables start empty, and how many explicit indexes exist.
TEST_F(LibraryTest, NewFileHasExactlyTheThreeTablesInColumnOrderWithoutRows)
{
    // Names beginning with sqlite are SQLite's own internal tables, so excluding them leaves only
    // the application tables, sorted by name.
    EXPECT_EQ(Rows({"SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                    "'sqlite%' ORDER BY name",
                    {}}),
              "bookid\nbooktit\nwebinfo\n");
    // The comparison is exact, so adding, reordering or retyping a column in the schema statements
    // must be mirrored in these strings.
    EXPECT_EQ(ColumnsOf(connection, "bookid"),
              "id INTEGER\ncid INTEGER\nname TEXT\naddress TEXT\nstartadr TEXT\nendadr TEXT\n"
              "ddimg INTEGER\ntype INTEGER\n");
    EXPECT_EQ(ColumnsOf(connection, "booktit"),
              "id INTEGER\nname TEXT\nnameb TEXT\nnamec TEXT\naddress TEXT\naddressb TEXT\n"
              "dtime TEXT\ntype INTEGER\ntypeb INTEGER\n");
    EXPECT_EQ(ColumnsOf(connection, "webinfo"),
              "cid INTEGER\nname TEXT\nyuming TEXT\nmlstart TEXT\nmlend TEXT\nnrstart TEXT\n"
              "nrend TEXT\ndelword TEXT\ndellink TEXT\n");
    // The three row counts are added into one number, so a single "0" line means every table is
    // empty.
    EXPECT_EQ(Rows({"SELECT (SELECT count(*) FROM bookid) + (SELECT count(*) FROM booktit) + "
                    "(SELECT count(*) FROM webinfo)",
                    {}}),
              "0\n");
    // Indexes that SQLite builds for UNIQUE or PRIMARY KEY constraints have NULL sql, so this
    // counts only the explicitly created ones and must equal the number of index statements in the
    // catalogue.
    EXPECT_EQ(Rows({"SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", {}}),
              std::to_string(Sql::IndexStatements().size()) + "\n");
}

TEST_F(LibraryTest, FileOpensOnlyWithItsKeyAndIsNotPlainSqlite)
{
    // Closing first makes sure the bytes read below are what is actually on disk.
    connection.Close();
    // A plain SQLite file starts with this 16-byte header, including its trailing NUL. The header
    // is matched with an explicit length so the NUL takes part in the comparison.
    EXPECT_NE(ReadFileBytes(path).substr(0, 16), std::string("SQLite format 3\0", 16));

    DbConnection other;
    // A wrong key must fail with an engine message containing "not a database" and leave the
    // object disconnected. The same object then opens with the right key, which shows that a
    // failed Open does not spoil later ones.
    EXPECT_FALSE(other.Open(path, "qelmvurtipb"));
    EXPECT_NE(other.LastError().find("not a database"), std::string::npos) << other.LastError();
    EXPECT_FALSE(other.Connected());
    EXPECT_TRUE(other.Open(path, kDatabasePassword)) << other.LastError();
}

TEST_F(LibraryTest, SqlcipherToolReadsTheFileGivenTheKey)
{
    // The test is skipped rather than failed when the command-line tool is not at this path.
    if (!std::filesystem::exists("/usr/bin/sqlcipher"))
        GTEST_SKIP() << "no sqlcipher tool";
    ASSERT_TRUE(ExecSql(query, Sql::InsertBook("b", "http://a/", "1", "1", "0", 0)));
    connection.Close();
    const std::string command = "printf \"PRAGMA key='" + std::string(kDatabasePassword) +
                                "';\\nSELECT name FROM bookid;\\n\" | sqlcipher '" + path + "' 2>&1";
    FILE* tool = popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    std::string output;
    char buffer[256];
    // fgets reads at most 255 characters per call, so longer lines arrive in pieces that are
    // appended in order.
    while (fgets(buffer, sizeof buffer, tool))
        output += buffer;
    pclose(tool);
    EXPECT_EQ(output, "b\n");
}

TEST_F(LibraryTest, AProcessThatDiesMidBatchLeavesEveryCommittedRow)
{
    connection.Close();
    // fork lets a real process die without any cleanup. The parent closed its own connection
    // beforehand, so the child opens the file by itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Inside the child, `ok` tracks only the steps that should persist: the committed batch and
    // the single row. The unfinished batch's results are ignored.
    if (child == 0) {
        DbConnection writer;
        DbQuery insert(writer);
        bool ok = writer.Open(path, kDatabasePassword);
        {
            DbConnection::Batch batch(writer);
            for (int c = 0; c < 50; ++c)
                ok = ok && ExecSql(insert, Sql::InsertChapter("1", "b", "t", std::to_string(c), "s"));
            ok = ok && batch.Commit();
        }
        // This one row is written outside any batch, and the test expects it to survive the crash.
        ok = ok && ExecSql(insert, Sql::InsertChapter("1", "b", "t", "single", "s"));
        // This batch is never committed, and _exit skips its destructor, so the process ends with
        // the transaction still open.
        DbConnection::Batch unfinished(writer);
        for (int c = 0; c < 50; ++c)
            ExecSql(insert, Sql::InsertChapter("1", "b", "t", "lost", "s"));
        _exit(ok ? 0 : 1);  // no destructor runs: nothing is closed or rolled back
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit code of 0 means every step that should persist reported success inside the child.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(connection.Open(path, kDatabasePassword)) << connection.LastError();
    // Expected 51|1|0 is the 50 batched rows plus the single row, with none of the 50 rows from
    // the unfinished batch. Each sum() counts the rows where the comparison is true.
    EXPECT_EQ(Rows({"SELECT count(*), sum(address = 'single'), sum(address = 'lost') FROM booktit", {}}),
              "51|1|0\n");
}

TEST(DatabaseFile, MissingEmptyAndDamagedFilesFailToOpenWithAReason)
{
    TempAppDir dir(false);
    // The fixed seed makes the noise file identical on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::string noise(8192, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    WriteFileBytes(dir.File("noise.mdb"), noise);
    WriteFileBytes(dir.File("empty.mdb"), "");
    // This file starts with the SQLite header text but is far shorter than a database page.
    WriteFileBytes(dir.File("text.mdb"), "SQLite format 3 but not really a database at all");

    // missing.mdb is never written. Each Open must fail with a non-empty reason and must not
    // create the missing file.
    for (const char* name : {"missing.mdb", "empty.mdb", "noise.mdb", "text.mdb"}) {
        DbConnection connection;
        EXPECT_FALSE(connection.Open(dir.File(name), kDatabasePassword)) << name;
        EXPECT_FALSE(connection.LastError().empty()) << name;
        EXPECT_FALSE(std::filesystem::exists(dir.File("missing.mdb")));
    }
    // A failed open must leave the damaged file's bytes untouched.
    EXPECT_EQ(ReadFileBytes(dir.File("noise.mdb")), noise);
}

TEST(DatabaseFile, CreationRefusesAnExistingFileOrAMissingFolder)
{
    TempAppDir dir(false);
    const std::string path = dir.File(kDatabaseFileName);
    ASSERT_TRUE(CreateDatabaseFile(path, kDatabasePassword));
    const std::string created = ReadFileBytes(path);
    // Creation refuses to overwrite an existing file, and the next line checks that the file is
    // left byte-for-byte as it was.
    EXPECT_FALSE(CreateDatabaseFile(path, kDatabasePassword));
    EXPECT_EQ(ReadFileBytes(path), created);
    // Creation also fails when the folder does not exist, rather than creating the folders.
    EXPECT_FALSE(CreateDatabaseFile(dir.File("no/such/folder/data.mdb"), kDatabasePassword));

    DbConnection connection;
    ASSERT_TRUE(connection.Open(path, kDatabasePassword));
    DbQuery query(connection);
    ASSERT_TRUE(OpenSql(query, {"SELECT count(*) FROM sqlite_master", {}}));
    // A freshly created file holds no schema objects. The fixture applies the schema statements
    // separately after opening.
    EXPECT_EQ(query.AsInteger(0), 0);
}

TEST_F(LibraryTest, CompactionKeepsRowsCountersAndKeyWhileAnotherConnectionIsOpen)
{
    // Three books get ids 1, 2 and 3, and id 3 is then deleted. Later checks show that deleted ids
    // are not handed out again.
    for (int b = 0; b < 3; ++b)
        ASSERT_TRUE(ExecSql(query, Sql::InsertBook("book" + std::to_string(b),
                                                   "http://a/" + std::to_string(b), "1", "1", "1", b)));
    ASSERT_TRUE(ExecSql(query, Sql::DeleteBook("3")));
    {
        DbConnection::Batch batch(connection);
        // 500 chapters of about 2000 bytes each, roughly 1 MB, are committed and then deleted.
        // This leaves the file mostly free pages for compaction to drop.
        const std::string filler(2000, 'x');
        for (int c = 0; c < 500; ++c)
            AddChapter("2", std::to_string(100001 + c), "http://a/c" + std::to_string(c), filler);
        ASSERT_TRUE(batch.Commit());
    }
    ASSERT_TRUE(ExecSql(query, Sql::DeleteBookChapters("2")));
    // This kept chapter is the 501st ever inserted, after the 500 deleted ones.
    AddChapter("1", "100001", "http://a/kept");
    const std::string books = Rows(Sql::SelectAllBooks());
    const std::string chapters = Rows({"SELECT * FROM booktit", {}});
    const auto sizeBefore = std::filesystem::file_size(path);

    // Compaction runs by path while `connection` stays open and idle.
    ASSERT_TRUE(CompactDatabaseFile(path, kDatabasePassword));

    // After compaction the file must be under a quarter of its earlier size.
    EXPECT_LT(std::filesystem::file_size(path), sizeBefore / 4);
    EXPECT_EQ(Rows(Sql::SelectAllBooks()), books);  // the idle connection reads on
    EXPECT_EQ(Rows({"SELECT * FROM booktit", {}}), chapters);
    ASSERT_TRUE(ExecSql(query, Sql::InsertBook("new", "http://a/new", "1", "1", "0", 0)));
    ASSERT_TRUE(ExecSql(query, Sql::InsertChapter("4", "new", "t", "100001", "http://a/n")));
    // max(id) of 4 and 502 shows the counters survived compaction. The new book follows the
    // deleted id 3, and the new chapter follows kept chapter 501, instead of reusing freed ids.
    EXPECT_EQ(Rows({"SELECT max(id) FROM bookid UNION ALL SELECT max(id) FROM booktit", {}}), "4\n502\n");

    connection.Close();
    DbConnection reopened;
    // The compacted file still refuses a wrong key and opens with the original one.
    EXPECT_FALSE(reopened.Open(path, "wrong"));
    ASSERT_TRUE(reopened.Open(path, kDatabasePassword)) << reopened.LastError();
    DbQuery check(reopened);
    ASSERT_TRUE(OpenSql(check, Sql::SelectAllBooks()));
    EXPECT_EQ(check.RecordCount(), 3);
}

TEST(DatabaseFile, FailedCompactionLeavesTheFileAsItWas)
{
    TempAppDir dir(false);
    const std::string path = dir.File(kDatabaseFileName);
    ASSERT_TRUE(CreateDatabaseFile(path, kDatabasePassword));
    const std::string bytes = ReadFileBytes(path);
    // Compaction with a wrong key fails, and compaction of a missing file fails without creating
    // it. Neither call may change the existing file's bytes.
    EXPECT_FALSE(CompactDatabaseFile(path, "wrong"));
    EXPECT_FALSE(CompactDatabaseFile(dir.File("missing.mdb"), kDatabasePassword));
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.mdb")));
}

TEST(DatabaseFile, RuleTableOfAnEarlierVersionGainsDellinkAndKeepsItsRules)
{
    TempAppDir dir(false);
    const std::string path = dir.File(kDatabaseFileName);
    ASSERT_TRUE(CreateDatabaseFile(path, kDatabasePassword));
    DbConnection connection;
    ASSERT_TRUE(connection.Open(path, kDatabasePassword));
    DbQuery query(connection);
    // Entry 2 of the catalogue is the rule-table statement used here. Cutting its dellink column
    // out gives the earlier table layout. If the text were not found, erase at npos would throw
    // std::out_of_range.
    std::string oldSchema = Sql::SchemaStatements()[2].sql;
    const std::string dellink = ", dellink TEXT COLLATE NOCASE";
    oldSchema.erase(oldSchema.find(dellink), dellink.size());
    // The file was created without a schema, so the earlier table can be created directly.
    ASSERT_TRUE(ExecSql(query, {oldSchema, {}})) << oldSchema;
    ASSERT_TRUE(ExecSql(query, {"INSERT INTO webinfo (name, yuming, mlstart, mlend, nrstart, "
                                "nrend, delword) VALUES ('r','www.a.com','<ul>','</ul>','<p>',"
                                "'</p>','ad')",
                                {}}));

    ASSERT_TRUE(OpenSql(query, Sql::SelectAllRules()));
    // The earlier table has 8 fields. After migration, dellink is field 8, the ninth column.
    EXPECT_EQ(query.FieldCount(), 8);
    ASSERT_TRUE(RuleTableNeedsDellink(connection));
    ASSERT_TRUE(ExecSql(query, Sql::AddDellinkColumn()));
    ASSERT_TRUE(OpenSql(query, Sql::SelectAllRules()));
    EXPECT_EQ(query.FieldName(8), "dellink");
    EXPECT_FALSE(RuleTableNeedsDellink(connection));
    // Adding a column that already exists fails, so the migration statement is not safe to rerun
    // blindly; RuleTableNeedsDellink is the check to call first.
    EXPECT_FALSE(ExecSql(query, Sql::AddDellinkColumn()));  // a second run changes nothing

    // Host lookup in upper case still finds the row because text comparisons ignore letter case.
    ASSERT_TRUE(OpenSql(query, Sql::SelectRuleByHost("WWW.A.COM")));
    ASSERT_EQ(query.RecordCount(), 1);
    // cid was not given in the insert, and the test expects it to read 1 for the only row.
    EXPECT_EQ(query.AsInteger("cid"), 1);
    EXPECT_EQ(query.AsString("mlstart") + query.AsString("mlend") + query.AsString("nrstart") +
                  query.AsString("nrend") + query.AsString("delword") + query.AsString("yuming"),
              "<ul></ul><p></p>adwww.a.com");
    // The pre-existing row has no dellink value, and it reads back as an empty string.
    EXPECT_EQ(query.AsString("dellink"), "");
}

TEST_F(LibraryTest, CurrentRuleTableNeedsNoMigration)
{
    EXPECT_FALSE(RuleTableNeedsDellink(connection));
    connection.Close();
    // On a closed connection the check also reports that no migration is needed.
    EXPECT_FALSE(RuleTableNeedsDellink(connection));
}
