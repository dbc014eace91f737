#pragma once
// Where the user's library (data.mdb, Book/, sysset.ini, UserData/, Model/) lives. A private
// install (a folder of the user's own, as scripts/run makes) keeps it beside the program, as it
// always did. A system-wide install cannot write beside itself: there the library lives in the
// user's data folder, and the page and text templates are copied there so that the user can
// change them.
#include <filesystem>
#include <functional>
#include <string>

// Whether the current user may create files in `folder`.
bool FolderWritable(const std::filesystem::path& folder);

// `programFolder` when `writable` says so of it, else `userDataFolder`.
std::filesystem::path ChooseLibraryFolder(
    const std::filesystem::path& programFolder, const std::filesystem::path& userDataFolder,
    const std::function<bool(const std::filesystem::path&)>& writable = FolderWritable);

// Creates `libraryFolder` when missing and copies every template of `programFolder`/Model that
// `libraryFolder`/Model lacks; a template that is there already (perhaps changed by the user) is
// left alone. Nothing is done when both folders are the same. False with `error` set (8-bit
// text, naming the path) when the folder or a template cannot be made.
bool ProvideLibraryFolder(const std::filesystem::path& programFolder,
                          const std::filesystem::path& libraryFolder, std::string* error);
