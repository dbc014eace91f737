/*
 * Reads and writes forum accounts as sections of the account INI file, each call opening the file
 * afresh through TIniFile at Path(). Write first lets PosterIniFile refuse a bad name and create
 * the file owner-only, then writes the keys one by one.
 */
#include "tools/poster/PosterAccounts.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/IniFile.h"

bool PosterAccountFile::Exists(const std::string& name) const
{
    return !TIniFile(Path()).ReadString(name, "user", "").empty();
}

PosterAccount PosterAccountFile::Read(const std::string& name) const
{
    const TIniFile ini(Path());
    PosterAccount account;
    account.user = ini.ReadString(name, "user", "");
    account.pass = ini.ReadString(name, "pass", "");
    account.loginAddress = ini.ReadString(name, "adra", "");
    account.postAddress = ini.ReadString(name, "adrb", "");
    // atoi turns a missing or non-numeric value into 0, which is the first forum kind; for the
    // interval, std::max then lifts a stored "-5" to 0.
    account.type = std::atoi(ini.ReadString(name, "type", "0").c_str());
    account.interval = std::max(0, std::atoi(ini.ReadString(name, "interval", "0").c_str()));
    return account;
}

void PosterAccountFile::Write(const std::string& name, const PosterAccount& account)
{
    PrepareWrite(name, "名称不能为空,也不能含有\"]\"");
    TIniFile ini(Path());
    if (!ini.WriteString(name, "user", account.user) || !ini.WriteString(name, "pass", account.pass) ||
        !ini.WriteString(name, "adra", account.loginAddress) ||
        !ini.WriteString(name, "adrb", account.postAddress) ||
        !ini.WriteString(name, "type", std::to_string(account.type)))
        CannotWrite();
    // Accounts that never had an interval keep the five keys older versions read and wrote.
    if ((account.interval != 0 || !ini.ReadString(name, "interval", "").empty()) &&
        !ini.WriteString(name, "interval", std::to_string(account.interval)))
        CannotWrite();
}
