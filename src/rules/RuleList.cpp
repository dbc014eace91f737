/*
 * Adds the missing dellink column before opening; a read failure after that migration is raised,
 * otherwise the DbError is swallowed.
 */
#include "rules/RuleList.h"

#include "db/DbDataSet.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/Schema.h"
#include "db/Statements.h"

void OpenRuleList(DbDataSet& rules, DbQuery& query)
{
    const bool migrated = RuleTableNeedsDellink(rules.Connection());
    if (migrated)
        ExecSql(query, Sql::AddDellinkColumn());
    try {
        rules.Open(Sql::SelectRulesInListOrder());
    } catch (const DbError&) {
        if (migrated)
            throw;
    }
}
