/*
 * Builds the user-facing error texts of the database layer. Each function passes its fixed UTF-8
 * literal through Utf8ToGb and then appends the detail (a path, SQL, a number, a name or the
 * engine's message) as given, without converting it.
 */
#include "db/DbMessages.h"

#include "toolkit/TextCodec.h"

namespace DbText {

std::string FileNotFound(const std::string& path)
{
    return Utf8ToGb("数据库文件不存在: ") + path;
}

std::string FileEmpty(const std::string& path)
{
    return Utf8ToGb("数据库文件是空的: ") + path;
}

std::string NotOpen()
{
    return Utf8ToGb("数据库没有打开");
}

std::string EmptyStatement()
{
    return Utf8ToGb("SQL语句是空的");
}

std::string SeveralStatements(const std::string& sql)
{
    return Utf8ToGb("一次只能执行一条SQL语句: ") + sql;
}

std::string ValueCount(int expected, std::size_t given)
{
    // The counts are printed with std::to_string between the fixed pieces. For a statement with 2
    // placeholders that was given 3 values, 2 appears first and 3 second.
    return Utf8ToGb("SQL语句的参数个数不对: 需要 ") + std::to_string(expected) + Utf8ToGb(" 个, 给了 ") +
           std::to_string(given) + Utf8ToGb(" 个");
}

std::string NotA32BitInteger(long long number)
{
    return Utf8ToGb("数值超出32位整数的范围: ") + std::to_string(number);
}

std::string NotAnInteger(const std::string& text)
{
    return Utf8ToGb("不是整数: \"") + text + "\"";
}

std::string QueryNotOpen()
{
    return Utf8ToGb("查询未打开");
}

std::string NoCurrentRow()
{
    return Utf8ToGb("查询没有当前记录");
}

std::string NoColumn(int column)
{
    return Utf8ToGb("没有这一列: ") + std::to_string(column);
}

std::string NoColumnNamed(const std::string& name)
{
    return Utf8ToGb("没有这一列: ") + name;
}

std::string DataSetNotOpen()
{
    return Utf8ToGb("数据集未打开");
}

std::string DataSetNoCurrentRow()
{
    return Utf8ToGb("数据集没有当前记录");
}

std::string DataSetNotEditing()
{
    return Utf8ToGb("数据集不在编辑状态");
}

std::string NoRow(int row)
{
    return Utf8ToGb("没有这一行: ") + std::to_string(row);
}

std::string NoKeyColumn(const std::string& table, const std::string& column)
{
    // The table and column are joined with a dot, so table booktit and column id read as
    // booktit.id after the fixed text.
    return Utf8ToGb("数据中没有表的主键列: ") + table + "." + column;
}

std::string RowGone(const std::string& table)
{
    return Utf8ToGb("要修改的记录已经不在表中: ") + table;
}

std::string RuleTextCount(std::size_t ruleTexts, std::size_t given)
{
    // With ruleTexts 7 and given 9, the two numbers appear in that order.
    return Utf8ToGb("规则的文字项太多: 规则只有 ") + std::to_string(ruleTexts) + Utf8ToGb(" 项, 给了 ") +
           std::to_string(given) + Utf8ToGb(" 项");
}

std::string RowNotSaved(const std::string& engineMessage)
{
    return Utf8ToGb("记录没有保存: ") + engineMessage;
}

}  // namespace DbText
