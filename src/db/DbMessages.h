#pragma once
// Every text the database layer puts in front of a user, in one place: Chinese 8-bit text first,
// then the detail (a path, a column, the engine's own message) that a user can quote. A failed
// statement keeps the engine's message as it stands: it is what names the table or column.
#include <cstddef>
#include <string>

namespace DbText {

std::string FileNotFound(const std::string& path);
std::string FileEmpty(const std::string& path);
std::string NotOpen();
std::string EmptyStatement();
std::string SeveralStatements(const std::string& sql);
std::string ValueCount(int expected, std::size_t given);
std::string NotA32BitInteger(long long number);
std::string NotAnInteger(const std::string& text);

std::string QueryNotOpen();
std::string NoCurrentRow();
std::string NoColumn(int column);
std::string NoColumnNamed(const std::string& name);

std::string DataSetNotOpen();
std::string DataSetNoCurrentRow();
std::string DataSetNotEditing();
std::string NoRow(int row);
std::string NoKeyColumn(const std::string& table, const std::string& column);
std::string RowGone(const std::string& table);
// A rule record with more texts than a rule has.
std::string RuleTextCount(std::size_t ruleTexts, std::size_t given);
// A row could not be written whole (its transaction did not begin, or the written row could not
// be read back); nothing of it was kept.
std::string RowNotSaved(const std::string& engineMessage);

}  // namespace DbText
