#pragma once
// The rule exchange file: every rule written to a file in ADO's XML record-set form, and such
// a file merged into the rule table by host.
#include "rules/AdoRowsetXml.h"

class DbConnection;
class Prompts;

// The rule table as a record set: all its columns in table order, the rules in list order,
// NULL kept apart from empty text.
Rowset ReadRuleRowset(DbConnection& connection);

// Merges the rows in file order by host (the third column): a rule with that host gets columns
// 1 to n-1 of the row (its cid stays), any other row becomes a new rule; of several rows with
// one host the last wins. All of it happens in one transaction: on any failure the table is
// left exactly as it was and DbError is raised. RowsetFormatError when the record set cannot be
// rules (no host column, or more columns than the table has).
void MergeRuleRowset(DbConnection& connection, const Rowset& rowset);

// "导出": asks for the file ("规则文件.XML" proposed) and, when it exists, whether to replace
// it; then writes every rule to it at once. False when the user stopped; raises with the
// reason (8-bit text) when the file cannot be written.
bool ExportRuleFile(Prompts& prompts, DbConnection& connection);

// "导入": asks for the file and merges it. False when the user cancelled; raises with the
// reason when the file cannot be read, is not a rule file ("不是可以导入的规则文件: ..."), or
// the merge failed (nothing changed then).
bool ImportRuleFile(Prompts& prompts, DbConnection& connection);
