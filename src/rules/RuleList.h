#pragma once
// The rows of the rule editor's list.
class DbDataSet;
class DbQuery;

// Opens every rule in list order. A file of an earlier version gains the column `dellink`
// first; when the rules cannot be read after that, DbError is raised. Any other failure leaves
// the data set closed and the list empty.
void OpenRuleList(DbDataSet& rules, DbQuery& query);
