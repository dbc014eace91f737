/*
 * Decides where the user's library lives and fills it from the program's templates.
 * ChooseLibraryFolder keeps the program folder when the given test (FolderWritable by default)
 * accepts it. ProvideLibraryFolder then creates the chosen folder and copies into its Model folder
 * each template file it lacks, stopping at the first folder or file it cannot make.
 */
#include "toolkit/LibraryLocation.h"

#include <unistd.h>

#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"

namespace fs = std::filesystem;

bool FolderWritable(const fs::path& folder)
{
    // Creating a file in a folder needs both write and search permission on it, hence both bits.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

fs::path ChooseLibraryFolder(const fs::path& programFolder, const fs::path& userDataFolder,
                             const std::function<bool(const fs::path&)>& writable)
{
    return writable(programFolder) ? programFolder : userDataFolder;
}

namespace {

bool Fail(std::string* error, const char* utf8What, const fs::path& path, const std::error_code& ec)
{
    if (error)
        *error = Utf8ToGb(utf8What) + " \"" + PathToText(path) + "\": " + ec.message();
    return false;
}

}  // namespace

bool ProvideLibraryFolder(const fs::path& programFolder, const fs::path& libraryFolder, std::string* error)
{
    std::error_code ec;
    // A library folder that does not exist yet makes this false with ec set; the next call
    // overwrites ec.
    if (fs::equivalent(programFolder, libraryFolder, ec))
        return true;
    fs::create_directories(libraryFolder, ec);
    if (ec)
        return Fail(error, "无法创建文件夹", libraryFolder, ec);

    const fs::path source = programFolder / "Model";
    if (!fs::is_directory(source, ec))
        return true;  // nothing to copy; the program reports a missing template where it needs one
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        // Maps each entry under programFolder/Model to the same relative place under
        // libraryFolder/Model, so program/Model/a/b.html lands at library/Model/a/b.html.
        const fs::path target = libraryFolder / "Model" / fs::relative(it->path(), source);
        if (it->is_directory()) {
            fs::create_directories(target, ec);
            if (ec)
                return Fail(error, "无法创建文件夹", target, ec);
        } else if (!fs::exists(target)) {
            fs::create_directories(target.parent_path(), ec);
            if (!ec)
                fs::copy_file(it->path(), target, ec);
            if (ec)
                return Fail(error, "无法复制模板", target, ec);
        }
    }
    if (ec)
        return Fail(error, "无法读取模板文件夹", source, ec);
    return true;
}
