/*
 * Moves the rule table to and from a record set. ReadRuleRowset turns the list-order select into
 * rows of optional text, and MergeRuleRowset writes rows back by host inside one batch.
 * ExportRuleFile and ImportRuleFile add the file dialogs and file reading and writing around them,
 * and turn failures into runtime_error with GB-encoded messages.
 */
#include "rules/RuleExchange.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbStatementRunner.h"
#include "db/Statements.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FilePaths.h"
#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"

namespace {

// The index of the host column in a row; rows are matched to rules by this value.
constexpr size_t kHostColumn = 2;  // yuming, by position

const char* const kFileFilter = "XML文件(*.xml)";

// SQL NULL becomes an empty optional, so NULL and empty text stay apart in the file.
RowsetValue FromSql(const SqlValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    return ValueAsString(value);
}

SqlValue ToSql(const RowsetValue& value)
{
    if (!value)
        return std::monostate{};
    return *value;
}

// The text part is converted from UTF-8 to GB; the detail is appended unchanged, since it is 8-bit
// already.
[[noreturn]] void Fail(const std::string& utf8Text, const std::string& detail8bit = {})
{
    throw std::runtime_error(Utf8ToGb(utf8Text) + detail8bit);
}

}  // namespace

Rowset ReadRuleRowset(DbConnection& connection)
{
    DbResult result;
    RunStatement(connection, Sql::SelectRulesInListOrder(), &result);
    Rowset rowset;
    for (const std::string& name : result.columns)
        rowset.columns.push_back({name, SameTextIgnoringCase(name, "cid")});
    const size_t width = result.columns.size();
    // Cells arrive flat, row after row. A trailing partial row is dropped, and no columns means no
    // rows.
    for (size_t start = 0; width > 0 && start + width <= result.cells.size(); start += width) {
        std::vector<RowsetValue>& row = rowset.rows.emplace_back();
        for (size_t c = 0; c < width; ++c)
            row.push_back(FromSql(result.cells[start + c]));
    }
    return rowset;
}

void MergeRuleRowset(DbConnection& connection, const Rowset& rowset)
{
    const size_t width = rowset.columns.size();
    const size_t tableWidth = Sql::RuleColumns().size();
    // At least three columns are needed for the host to exist, and no more than the table has,
    // since columns map to the table by position.
    if (width <= kHostColumn)
        throw RowsetFormatError(Utf8ToGb("只有" + std::to_string(width) + "列,没有第3列规则地址"));
    if (width > tableWidth)
        throw RowsetFormatError(
            Utf8ToGb("有" + std::to_string(width) + "列,规则表只有" + std::to_string(tableWidth) + "列"));

    DbConnection::Batch batch(connection);
    if (!batch.Started())
        throw DbError(Utf8ToGb("数据库不能开始事务: ") + connection.EngineMessage());
    for (const std::vector<RowsetValue>& row : rowset.rows) {
        // Position 0, the file's cid, is never taken: a rule keeps its own, a new one gets one.
        std::vector<SqlValue> values;
        // Cells missing from a short row are sent as a default SqlValue.
        for (size_t c = 1; c < width; ++c)
            values.push_back(c < row.size() ? ToSql(row[c]) : SqlValue());
        // A missing or NULL host is looked up as empty text.
        const std::string host = row.size() > kHostColumn ? row[kHostColumn].value_or("") : "";
        DbResult found;
        RunStatement(connection, Sql::SelectRuleIdToMerge(host), &found);
        // When several rules match, only the first returned id is updated.
        if (found.RowCount() > 0)
            RunStatement(connection, Sql::UpdateRuleColumns(ValueAsInteger(found.cells[0]), values), nullptr);
        else
            RunStatement(connection, Sql::InsertRuleColumns(values), nullptr);
    }
    // Nothing is committed unless every row went through; a throw from any statement leaves the
    // batch uncommitted.
    if (!batch.Commit())
        throw DbError(Utf8ToGb("数据库不能提交事务: ") + connection.EngineMessage());
}

bool ExportRuleFile(Prompts& prompts, DbConnection& connection)
{
    const std::filesystem::path path = prompts.AskSaveFile(
        Utf8ToGb("导出规则"), PathFromText(Utf8ToGb("规则文件.XML")), Utf8ToGb(kFileFilter));
    if (path.empty())
        return false;
    // An error while checking is treated as the file not existing, so no confirmation is asked for
    // then.
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored) && !prompts.AskYesNo(Utf8ToGb("文件已存在,确认覆盖?")))
        return false;

    // Whatever the name, the file is XML: the binary record-set form is not written here.
    const std::string bytes = WriteRowsetXml(ReadRuleRowset(connection));
    std::string error;
    if (!WriteFileAtomically(path.native(), bytes, &error))
        Fail("无法写入规则文件 ", PathToText(path) + ": " + error);
    return true;
}

bool ImportRuleFile(Prompts& prompts, DbConnection& connection)
{
    const std::filesystem::path path = prompts.AskOpenFile(Utf8ToGb("导入规则"), Utf8ToGb(kFileFilter));
    if (path.empty())
        return false;
    std::string bytes;
    if (!ReadFileBytes(path.native(), bytes))
        Fail("无法读取规则文件 ", PathToText(path));

    // Format errors from reading or merging, and database errors from merging, become messages;
    // any other exception passes through unchanged.
    Rowset rowset;
    try {
        rowset = ReadRowsetXml(bytes);
        MergeRuleRowset(connection, rowset);
    } catch (const RowsetFormatError& e) {
        Fail("不是可以导入的规则文件: ", e.what());
    } catch (const DbError& e) {
        Fail("导入失败,规则没有改变: ", e.what());
    }
    return true;
}
