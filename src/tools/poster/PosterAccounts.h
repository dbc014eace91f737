#pragma once
// The account file UserData/SendList: one section per forum account, named by the user.
#include <string>

#include "tools/poster/PosterUserData.h"

struct PosterAccount {
    std::string user;          // forum user name
    std::string pass;          // the password as ScramblePassword wrote it
    std::string loginAddress;  // "adra": the forum's logging.php?action=login
    std::string postAddress;   // "adrb": the forum's post.php?action=newthread&fid=...
    int type = 0;              // forum kind: index in the kind list, 0 = Discuz!7.2
    int interval = 0;          // seconds between two topics ("发帖间隔(秒)")
};

class PosterAccountFile : public PosterIniFile {
public:
    PosterAccountFile() : PosterIniFile(PosterAccountFilePath()) {}
    explicit PosterAccountFile(std::string path) : PosterIniFile(std::move(path)) {}

    // An account exists when its "user" is not empty.
    bool Exists(const std::string& name) const;
    // Missing values read as "" (type and interval as 0; a negative interval as 0).
    PosterAccount Read(const std::string& name) const;
    // Writes user, pass, adra, adrb, type in this order, then interval unless it is 0 and was
    // never written. Raises std::runtime_error when the name cannot be a section or the file
    // cannot be written.
    void Write(const std::string& name, const PosterAccount& account);
};
