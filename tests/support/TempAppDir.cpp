/*
 * The constructor creates a unique folder under the system temp directory, copies
 * TALORAN_MODEL_DIR into its "Model" subfolder if asked, and makes the folder the app directory.
 * The destructor first gives the owner full rights on every entry, then removes the tree, ignoring
 * errors. Two helpers read and write whole files as raw bytes.
 */
#include "TempAppDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "toolkit/AppDir.h"

namespace fs = std::filesystem;

TempAppDir::TempAppDir(bool withModel)
{
    std::string pattern = (fs::temp_directory_path() / "taloran-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // The trailing slash lets path_ + "Model" form a child path.
    path_ = pattern + "/";
    if (withModel)
        fs::copy(TALORAN_MODEL_DIR, path_ + "Model", fs::copy_options::recursive);
    SetAppDir(path_);
}

TempAppDir::~TempAppDir()
{
    std::error_code ignored;
    // A test may have made parts read-only; give them back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    // The iterator does not visit the root, so the root gets its rights restored separately.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

// Reads the whole file unchanged; a missing file gives an empty string.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates any missing parent folders, then truncates and writes the bytes in binary mode.
void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
