#pragma once
// The forum poster's two files in AppDir()/UserData: the accounts ("SendList") and the
// replacement rule sets ("replace"), INI files in the 8-bit text whose sections are named by
// the user. Both are created readable and writable by their owner only: one holds scrambled
// passwords, the other the user's own rules.
#include <string>
#include <vector>

class TIniFile;

std::string PosterUserDataFolder();   // AppDir()/UserData
std::string PosterAccountFilePath();  // .../UserData/SendList
std::string ReplaceRuleFilePath();    // .../UserData/replace

// Creates UserData when missing. Raises std::runtime_error when it cannot.
void MakePosterUserDataFolder();

// What the two files share: a path, the sections in file order, erasing a section.
class PosterIniFile {
public:
    explicit PosterIniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    bool FileExists() const;
    // Section names in file order.
    std::vector<std::string> Names() const;
    // Removes the section with all its keys. Raises std::runtime_error when the file cannot be
    // rewritten.
    void Erase(const std::string& name);

protected:
    // Before writing section `name`: refuses a name the format cannot hold (empty, "]", a line
    // break) with `nameError`, and creates the file (and its folder) owner-only when missing;
    // a later atomic replace keeps that mode. Raises std::runtime_error.
    void PrepareWrite(const std::string& name, const char* nameError) const;
    [[noreturn]] void CannotWrite() const;

private:
    std::string path_;
};
