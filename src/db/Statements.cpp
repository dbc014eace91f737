/*
 * Builds every SQL statement as a SqlStatement that pairs the text with its bound values; nothing
 * here runs them. Three tables are served: bookid for books, booktit for chapters, and webinfo for
 * site rules. A chapter row holds its book's id as text in name, and a rule is found by its host
 * in yuming. Keys and numbers pass through Number, so a decimal text binds as an integer and
 * anything else binds as text. The rule editor's update and insert statements build their column
 * lists from RuleColumns, so a caller's values must follow that table order after cid.
 */
#include "db/Statements.h"

#include <charconv>
#include <stdexcept>

#include "db/DbMessages.h"

// Text columns compare without letter case (NOCASE folds ASCII letters, which is what hosts,
// addresses and book keys need); every value is bound, never spliced into the text.

namespace {

// A key or number that is a decimal integer is bound as one, so that it meets integer columns
// and CAST(...) as a number; anything else is bound as text and simply matches nothing.
SqlValue Number(const std::string& text)
{
    // from_chars takes an optional minus sign and digits only, so "42" and "-3" become integers.
    // "+5", " 7" and a value beyond long long stay text because ec reports the error, and "7a"
    // stays text because stop falls short of end.
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // The empty check keeps an empty text from ever binding as the integer 0.
    if (!text.empty() && ec == std::errc() && stop == end)
        return value;
    return text;
}

// Params default to none, for statements without a placeholder.
SqlStatement Make(std::string sql, std::vector<SqlValue> params = {})
{
    return SqlStatement{std::move(sql), std::move(params)};
}

}  // namespace

namespace Sql {

std::vector<SqlStatement> SchemaStatements()
{
    // The CREATE TABLE statements carry no IF NOT EXISTS, so they are for a new file and fail
    // where the tables already exist.
    std::vector<SqlStatement> statements = {
        Make("CREATE TABLE bookid (id INTEGER PRIMARY KEY AUTOINCREMENT, cid INTEGER, "
             "name TEXT COLLATE NOCASE, address TEXT COLLATE NOCASE, "
             "startadr TEXT COLLATE NOCASE, endadr TEXT COLLATE NOCASE, ddimg INTEGER, "
             "type INTEGER)"),
        Make("CREATE TABLE booktit (id INTEGER PRIMARY KEY AUTOINCREMENT, "
             "name TEXT COLLATE NOCASE, nameb TEXT COLLATE NOCASE, namec TEXT COLLATE NOCASE, "
             "address TEXT COLLATE NOCASE, addressb TEXT COLLATE NOCASE, dtime TEXT, "
             "type INTEGER, typeb INTEGER)"),
        Make("CREATE TABLE webinfo (cid INTEGER PRIMARY KEY AUTOINCREMENT, "
             "name TEXT COLLATE NOCASE, yuming TEXT COLLATE NOCASE, "
             "mlstart TEXT COLLATE NOCASE, mlend TEXT COLLATE NOCASE, "
             "nrstart TEXT COLLATE NOCASE, nrend TEXT COLLATE NOCASE, "
             "delword TEXT COLLATE NOCASE, dellink TEXT COLLATE NOCASE)"),
    };
    // The lookups belong to a new file from the start, whoever runs these statements.
    for (SqlStatement& index : IndexStatements())
        statements.push_back(std::move(index));
    // Tables come first because each index needs its table to exist.
    return statements;
}

std::vector<SqlStatement> IndexStatements()
{
    // Each index uses IF NOT EXISTS, so this list can run again on a file that already has some or
    // all of them. bookid_address serves SelectBookByAddress, and webinfo_yuming serves the
    // lookups by host.
    return {
        // A chapter is looked up by its source address before it is inserted or updated.
        Make("CREATE INDEX IF NOT EXISTS booktit_name_addressb ON booktit (name, addressb)"),
        // A book's chapters in order, its highest local number, removal by local numbers.
        Make("CREATE INDEX IF NOT EXISTS booktit_name_address ON booktit (name, address)"),
        // The unread count of every book is read from this index alone, without the rows.
        Make("CREATE INDEX IF NOT EXISTS booktit_name_typeb_type ON booktit (name, typeb, type)"),
        Make("CREATE INDEX IF NOT EXISTS bookid_address ON bookid (address)"),
        Make("CREATE INDEX IF NOT EXISTS webinfo_yuming ON webinfo (yuming)"),
    };
}

// Books.

SqlStatement SelectAllBooks()
{
    return Make("Select * From bookid");
}

SqlStatement SelectBookByAddress(const std::string& address)
{
    return Make("Select * From bookid where address=?", {address});
}

SqlStatement InsertBook(const std::string& name, const std::string& address, const std::string& startadr,
                        const std::string& endadr, const std::string& ddimg, int category)
{
    // cid is not set, so a new book starts without a rule id. ddimg binds as an integer when it is
    // a decimal text, and category is widened to long long so that it binds as an integer.
    return Make(
        "insert into bookid(name, address, startadr, endadr, ddimg, type) "
        "values(?,?,?,?,?,?)",
        {name, address, startadr, endadr, Number(ddimg), static_cast<long long>(category)});
}

SqlStatement SelectMaxBookId()
{
    // With AUTOINCREMENT ids only grow, so right after InsertBook this is the new row's id. On an
    // empty table the single row holds NULL.
    return Make("Select max(id) From bookid");
}

SqlStatement UpdateBook(const std::string& name, const std::string& address, const std::string& startadr,
                        const std::string& endadr, const std::string& ddimg, int category,
                        const std::string& bookKey)
{
    // The book key goes through Number to meet the integer id; a key that is not a decimal text
    // binds as text and updates no row.
    return Make(
        "update bookid set name=?,address=?,startadr=?,endadr=?,ddimg=?,type=? "
        "where id=?",
        {name, address, startadr, endadr, Number(ddimg), static_cast<long long>(category), Number(bookKey)});
}

SqlStatement DeleteBook(const std::string& bookKey)
{
    // Only the bookid row goes; the book's chapter rows stay until DeleteBookChapters runs.
    return Make("delete from bookid where id=?", {Number(bookKey)});
}

// Chapters. `name` holds the book key as text.

SqlStatement DeleteBookChapters(const std::string& bookKey)
{
    // name is a TEXT column, so the key binds as text here, unlike the integer id of bookid.
    return Make("delete from booktit where name=?", {bookKey});
}

SqlStatement SelectBookChapters(const std::string& bookKey)
{
    // type>-1 leaves out the chapters that RemoveChapters hid by setting type to -1.
    return Make("Select * From booktit where name=? and type>-1 order by address asc", {bookKey});
}

SqlStatement SelectUnreadChapters(const std::string& bookKey)
{
    // typeb 0 means unread and 1 means read; hidden chapters are not counted.
    return Make("select name from booktit where name=? and type>-1 and typeb=0", {bookKey});
}

SqlStatement SelectMaxChapterNumber(const std::string& bookKey)
{
    // Having no type condition, this counts hidden chapters too.
    return Make("Select max(address) From booktit where name=?", {bookKey});
}

SqlStatement SelectChapterBySource(const std::string& bookKey, const std::string& addressb)
{
    // Hidden chapters are found too, since there is no type condition.
    return Make("Select addressb,namec,address,type From booktit where name=? and addressb=?",
                {bookKey, addressb});
}

// dtime stays NULL until MarkChapterStored or FinishChapterPictures sets it.
SqlStatement InsertChapter(const std::string& bookKey, const std::string& bookName, const std::string& title,
                           const std::string& number, const std::string& addressb)
{
    // A new chapter is listed (not fetched yet) and unread.
    return Make(
        "insert into booktit(name,nameb,namec,address,addressb,type,typeb) "
        "values(?,?,?,?,?,0,0)",
        {bookKey, bookName, title, number, addressb});
}

SqlStatement MarkChapterStored(const std::string& bookKey, const std::string& addressb,
                               const std::string& day)
{
    // Type 1 means the page is stored; dtime takes the given day text.
    return Make("update booktit set type=1,dtime=? where name=? and addressb=?", {day, bookKey, addressb});
}

SqlStatement MarkChapterPicturesPending(const std::string& bookKey, const std::string& addressb)
{
    // Type 2 means the text is stored but pictures are still to come; dtime is left as it was.
    return Make("update booktit set type=2 where name=? and addressb=?", {bookKey, addressb});
}

SqlStatement FinishChapterPictures(const std::string& bookKey, const std::string& addressb, int code,
                                   const std::string& day)
{
    // code is written to type as given, with no check of its range.
    return Make("update booktit set type=?,dtime=? where name=? and addressb=?",
                {static_cast<long long>(code), day, bookKey, addressb});
}

SqlStatement RemoveChapters(const std::string& bookKey, const std::vector<std::string>& numbers)
{
    // "0" keeps the list from being empty; no chapter has that number.
    std::string sql = "update booktit set type=-1 where name=? and address in (?";
    // Example: numbers {"3","7"} give "... address in (?,?,?)" with params bookKey, "0", "3", "7".
    // The numbers bind as text and compare against the TEXT address column.
    std::vector<SqlValue> params = {bookKey, std::string("0")};
    for (const std::string& number : numbers) {
        sql += ",?";
        params.emplace_back(number);
    }
    sql += ")";
    return Make(std::move(sql), std::move(params));
}

SqlStatement MarkChapterUnread(const std::string& bookKey, const std::string& addressb)
{
    return Make("update booktit set typeb=0 where name=? and addressb=?", {bookKey, addressb});
}

SqlStatement MarkChapterRead(const std::string& bookKey, const std::string& addressb)
{
    return Make("update booktit set typeb=1 where name=? and addressb=?", {bookKey, addressb});
}

SqlStatement MarkAllUnread(const std::string& bookKey)
{
    return Make("update booktit set typeb=0 where name=?", {bookKey});
}

SqlStatement MarkAllRead(const std::string& bookKey)
{
    return Make("update booktit set typeb=1 where name=?", {bookKey});
}

SqlStatement MarkUnreadAfter(const std::string& bookKey, const std::string& number)
{
    // The cast makes the comparison numeric, so a row with address "013" counts as 13. With number
    // "12", rows numbered 13 and above become unread.
    return Make("update booktit set typeb=0 where name=? and CAST(address AS INTEGER)>?",
                {bookKey, Number(number)});
}

SqlStatement MarkReadBefore(const std::string& bookKey, const std::string& number)
{
    return Make("update booktit set typeb=1 where name=? and CAST(address AS INTEGER)<?",
                {bookKey, Number(number)});
}

SqlStatement SelectBlankChapters(const std::string& bookKey)
{
    // Only rows never fetched (type 0); stored (1), pending (2) and hidden (-1) rows are left out.
    return Make("Select addressb,namec,address From booktit where name=? and type=0", {bookKey});
}

SqlStatement SelectChaptersMissingPictures(const std::string& bookKey)
{
    // Adds rows whose pictures are still pending (type 2) to the never-fetched ones.
    return Make("Select addressb,namec,address From booktit where name=? and (type=0 or type=2)", {bookKey});
}

// Rules, found by the host name of an address.

SqlStatement SelectRuleByHost(const std::string& host)
{
    // LoadRule reads these columns by position 0 to 7 into TMGzin, so reordering them changes
    // which field gets which value.
    return Make(
        "Select cid,mlstart,mlend,nrstart,nrend,delword,dellink,yuming From webinfo "
        "where yuming=?",
        {host});
}

SqlStatement SelectRuleNameByHost(const std::string& host)
{
    return Make("Select name From webinfo where yuming=?", {host});
}

SqlStatement SelectRuleIdByHost(const std::string& host)
{
    return Make("Select cid From webinfo where yuming=?", {host});
}

SqlStatement SelectAllRules()
{
    return Make("Select * From webinfo");
}

SqlStatement AddDellinkColumn()
{
    // A plain ADD without an existence test errors on a file whose webinfo already has dellink.
    return Make("ALTER TABLE webinfo ADD dellink TEXT COLLATE NOCASE");
}

SqlStatement SelectRuleForImport(const std::string& host)
{
    return Make("select * from webinfo where yuming=?", {host});
}

// ---- Rule editor and rule exchange file ----

const std::vector<std::string>& RuleColumns()
{
    // A function-local static, built on the first call, so the returned reference stays valid for
    // the rest of the program. Index 0 is cid and indexes 1 to 8 are the texts.
    static const std::vector<std::string> columns = {"cid",     "name",  "yuming",  "mlstart", "mlend",
                                                     "nrstart", "nrend", "delword", "dellink"};
    return columns;
}

SqlStatement SelectRulesInListOrder()
{
    return Make("Select * From webinfo order by cid");
}

SqlStatement SelectRuleIdToMerge(const std::string& host)
{
    // host binds twice, once for the equality and once for the emptiness test, so an empty host
    // also meets rows whose yuming is NULL. The clause order by cid limit 1 picks the lowest id
    // among the matches.
    return Make(
        "Select cid From webinfo where yuming=? or (?='' and yuming is null) "
        "order by cid limit 1",
        {host, host});
}

namespace {

// Names of columns 1..count of the rule table; a file may carry fewer than all eight texts.
std::vector<std::string> RuleTextColumns(size_t count)
{
    const std::vector<std::string>& all = RuleColumns();
    // A count above 8 throws, since there are only eight text columns after cid; a count of 0
    // gives an empty list.
    if (count + 1 > all.size())
        throw std::invalid_argument(DbText::RuleTextCount(all.size() - 1, count));
    // Example: a count of 3 yields name, yuming and mlstart.
    return {all.begin() + 1, all.begin() + 1 + static_cast<long>(count)};
}

}  // namespace

SqlStatement UpdateRuleColumns(long long cid, const std::vector<SqlValue>& values)
{
    std::string sql = "update webinfo set ";
    // Example: three values give "update webinfo set name=?,yuming=?,mlstart=? where cid=?".
    const std::vector<std::string> names = RuleTextColumns(values.size());
    for (size_t i = 0; i < names.size(); ++i)
        sql += (i ? "," : "") + names[i] + "=?";
    // Zero values would otherwise leave "set" with nothing after it.
    if (names.empty())
        sql += "cid=cid";  // nothing to change; the statement stays valid
    std::vector<SqlValue> params = values;
    // cid is appended last to fill the placeholder of the where clause.
    params.emplace_back(cid);
    return Make(sql + " where cid=?", std::move(params));
}

SqlStatement InsertRuleColumns(const std::vector<SqlValue>& values)
{
    // With no values the loop would produce "insert into webinfo() values()", which SQLite
    // rejects, so default values is used instead.
    if (values.empty())
        return Make("insert into webinfo default values");
    std::string names;
    std::string marks;
    for (const std::string& name : RuleTextColumns(values.size())) {
        names += (names.empty() ? "" : ",") + name;
        marks += marks.empty() ? "?" : ",?";
    }
    // The values bind in order to the named columns, and cid is left to AUTOINCREMENT.
    return Make("insert into webinfo(" + names + ") values(" + marks + ")", values);
}

}  // namespace Sql
