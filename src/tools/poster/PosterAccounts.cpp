#include "tools/poster/PosterAccounts.h"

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
    account.type = std::atoi(ini.ReadString(name, "type", "0").c_str());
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
}
