/*
 * Writes an e-book archive through libzip into a hidden temporary file beside the target, and
 * moves it into place only in Commit. The constructor creates and opens the temporary file. Add
 * queues entries whose bytes stay in contents_ until zip_close reads them. Commit writes the
 * archive, copies the permissions, flushes the file and renames it. Any failure throws through
 * Fail; the destructor then discards the open archive and removes the temporary file, so the
 * target keeps its old content.
 */
#include "tools/EpubZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"

namespace {

// Deflate level for text: level 6 takes twice as long for a few per cent.
constexpr zip_uint32_t kCompressionLevel = 3;

std::string SystemError(int code) { return std::strerror(code); }

// So that the file and its new name survive a power cut.
bool SyncPath(const std::filesystem::path& path, int flags)
{
    // `flags` is O_DIRECTORY when the folder is synced after the rename; a plain file gets 0 and
    // is opened read-only, which is enough for fsync.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    // Returns false when either open or fsync fails, so callers read errno right after the call.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

EpubZipWriter::EpubZipWriter(const std::filesystem::path& target) : target_(target)
{
    // A bare file name has an empty parent path; "." keeps the temporary file in the same folder
    // as the target, so the final rename stays within one file system.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // Hidden and without the .epub extension, so nothing takes it for a book.
    std::string temp = (folder / ("." + target.filename().string().substr(0, 100) + ".XXXXXX")).string();
    // mkostemp replaces the six X's with a unique suffix and creates the file. Only the first 100
    // characters of the target's name are kept, which bounds the length of the name.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        Fail(SystemError(errno));
    ::close(fd);
    // The descriptor only reserved the name. libzip opens the path itself, and ZIP_TRUNCATE lets
    // it take the empty file as a new archive.
    temp_ = temp;
    int code = 0;
    archive_ = zip_open(temp_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive_ == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        std::error_code ignored;
        // A destructor does not run when its constructor throws, so the temporary file is removed
        // here.
        std::filesystem::remove(temp_, ignored);
        Fail(message);
    }
}

EpubZipWriter::~EpubZipWriter()
{
    if (archive_ != nullptr)
        zip_discard(archive_);
    if (!temp_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
    }
}

void EpubZipWriter::Fail(const std::string& what) const
{
    throw std::runtime_error(Utf8ToGb("无法写入电子书文件 ") + PathToText(target_) + ": " + what);
}

void EpubZipWriter::Add(const std::string& name, std::string bytes, bool compress)
{
    // std::deque keeps the address of each element when more are appended. This matters because
    // zip_source_buffer only points at the bytes until zip_close reads them.
    const std::string& data = contents_.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
    if (source == nullptr)
        Fail(zip_strerror(archive_));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source that zip_file_add refused still belongs to the caller.
        zip_source_free(source);
        Fail(zip_strerror(archive_));
    }
    const int set = compress
        ? zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_DEFLATE, kCompressionLevel)
        : zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    if (set != 0)
        Fail(zip_strerror(archive_));
}

void EpubZipWriter::Commit(const std::function<void(double)>& progress)
{
    progress_ = progress;
    // libzip reports at about every 2 per cent of the write. The C callback gets this object as
    // its state and forwards the value to progress_.
    if (progress_)
        zip_register_progress_callback_with_state(
            archive_, 0.02,
            [](zip_t*, double done, void* self) { static_cast<EpubZipWriter*>(self)->progress_(done); },
            nullptr, this);
    if (zip_close(archive_) != 0)
        Fail(zip_strerror(archive_));  // the destructor discards the archive
    // zip_close has freed the archive; nulling the pointer stops the destructor from discarding it
    // again. The buffered bytes are no longer needed.
    archive_ = nullptr;
    contents_.clear();

    // libzip gave the file its own temporary file's permissions; a replaced book keeps its own.
    struct stat old {};
    // 07777 keeps the permission bits along with setuid, setgid and sticky. A new target gets
    // 0644.
    const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::chmod(temp_.c_str(), mode) != 0)
        Fail(SystemError(errno));
    if (!SyncPath(temp_, 0))
        Fail(SystemError(errno));
    // rename swaps the target in one step, so a reader sees either the old book or the new one.
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        Fail(SystemError(errno));
    // Cleared so that the destructor does not delete the renamed book.
    temp_.clear();
    // Syncing the folder makes the rename durable. A failure here is ignored, because the book is
    // already in place.
    SyncPath(target_.parent_path().empty() ? "." : target_.parent_path(), O_DIRECTORY);
}
