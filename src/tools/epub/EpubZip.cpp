/*
 * Writes an e-book archive through libzip to a temporary file, then syncs it and renames it over
 * the target. Add gives libzip an owned buffer to store or to deflate itself. AddDeflated gives it
 * bytes that DeflateEntry compressed earlier on any thread, served through DeflatedSource. Those
 * buffers and sources stay in contents_ and deflated_ until Commit, because libzip reads them only
 * inside zip_close. Commit comes last; otherwise the destructor discards the archive and removes
 * the temporary file.
 */
#include "tools/epub/EpubZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"

namespace {

// Deflate level for text: level 6 takes three times as long as level 1 for 5 per cent less.
constexpr int kCompressionLevel = 1;

std::string SystemError(int code)
{
    return std::strerror(code);
}

// So that the file and its new name survive a power cut.
bool SyncPath(const std::filesystem::path& path, int flags)
{
    // Read-only is enough for fsync. The caller passes O_DIRECTORY when syncing the folder that
    // holds the renamed file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

EpubDeflated DeflateEntry(const std::string& bytes)
{
    EpubDeflated deflated;
    deflated.size = bytes.size();
    // The CRC and size are those of the uncompressed bytes, which is what a ZIP entry records
    // alongside the deflated data.
    deflated.crc =
        static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    z_stream stream{};
    // Negative window bits: raw deflate, without zlib's header and trailer.
    if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // deflateBound gives the largest possible output, so one deflate call with Z_FINISH must
    // finish the stream; anything but Z_STREAM_END is a failure.
    deflated.data.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(deflated.data.data());
    stream.avail_out = static_cast<uInt>(deflated.data.size());
    const int status = deflate(&stream, Z_FINISH);
    // The buffer is cut to the bytes actually written, and zlib's state is freed before the status
    // is checked, so a throw leaks nothing.
    deflated.data.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return deflated;
}

// A libzip source over deflated bytes: its stat says they are deflated, with the size and CRC
// of the original, so libzip writes them unchanged.
struct EpubZipWriter::DeflatedSource {
    DeflatedSource() { zip_error_init(&error); }
    ~DeflatedSource() { zip_error_fini(&error); }
    DeflatedSource(const DeflatedSource&) = delete;
    DeflatedSource& operator=(const DeflatedSource&) = delete;

    EpubDeflated deflated;
    size_t position = 0;
    zip_error_t error;

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<DeflatedSource*>(state);
        const std::string& bytes = self->deflated.data;
        switch (command) {
        // Opening resets the position, so libzip can read the entry from the start more than once.
        case ZIP_SOURCE_OPEN: self->position = 0; return 0;
        case ZIP_SOURCE_READ: {
            // Returns what remains, up to `length`; 0 at the end tells libzip the data is done.
            const size_t n = std::min<size_t>(length, bytes.size() - self->position);
            std::memcpy(data, bytes.data() + self->position, n);
            self->position += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            // A 100000-byte chapter deflated to 30000 bytes reports size 100000, comp_size 30000,
            // method deflate and the original CRC, so libzip takes the bytes as an entry already
            // compressed.
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            stat->size = self->deflated.size;
            stat->comp_size = bytes.size();
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->crc = self->deflated.crc;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        // Commands not listed under ZIP_SOURCE_SUPPORTS fail with ZIP_ER_OPNOTSUPP, which
        // ZIP_SOURCE_ERROR then reports.
        default: zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }
};

EpubZipWriter::EpubZipWriter(const std::filesystem::path& target) : target_(target)
{
    // For a bare target such as "book.epub", the temporary file goes into the current folder, so
    // the final rename stays within one folder.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // Hidden and without the .epub extension, so nothing takes it for a book.
    std::string temp = (folder / ("." + target.filename().string().substr(0, 100) + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        Fail(SystemError(errno));
    ::close(fd);
    temp_ = temp;
    int code = 0;
    archive_ = zip_open(temp_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive_ == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        std::error_code ignored;
        // A constructor that throws never runs its destructor, so the temporary file is removed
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
    // A deque keeps each stored string at the same address as more are added. The buffer source is
    // made with freep 0 and so does not own the bytes, which must last until zip_close.
    const std::string& data = contents_.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
    if (source == nullptr)
        Fail(zip_strerror(archive_));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // When zip_file_add fails, the source still belongs to the caller and is freed here.
        zip_source_free(source);
        Fail(zip_strerror(archive_));
    }
    const int set =
        compress ? zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_DEFLATE, kCompressionLevel)
                 : zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    if (set != 0)
        Fail(zip_strerror(archive_));
}

void EpubZipWriter::AddDeflated(const std::string& name, EpubDeflated deflated)
{
    // The state is held by unique_ptr, so the address given to libzip stays fixed when the vector
    // grows.
    DeflatedSource& state = *deflated_.emplace_back(std::make_unique<DeflatedSource>());
    state.deflated = std::move(deflated);
    zip_source_t* source = zip_source_function(archive_, &DeflatedSource::Callback, &state);
    if (source == nullptr)
        Fail(zip_strerror(archive_));
    if (zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        Fail(zip_strerror(archive_));
    }
}

void EpubZipWriter::Commit(const std::function<void(double)>& progress)
{
    // The function is kept in a member because libzip calls back with `this` during zip_close,
    // after this call's argument could be gone.
    progress_ = progress;
    if (progress_)
        zip_register_progress_callback_with_state(
            archive_, 0.02,
            [](zip_t*, double done, void* self) { static_cast<EpubZipWriter*>(self)->progress_(done); },
            nullptr, this);
    if (zip_close(archive_) != 0)
        Fail(zip_strerror(archive_));  // the destructor discards the archive
    archive_ = nullptr;
    // zip_close has read every buffer and source, so they can go.
    contents_.clear();
    deflated_.clear();

    // libzip gave the file its own temporary file's permissions; a replaced book keeps its own.
    struct stat old {};
    // Without an existing target the book gets 0644. With one, all of the old mode's permission
    // bits are kept, the special ones included.
    const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::chmod(temp_.c_str(), mode) != 0)
        Fail(SystemError(errno));
    // The data reaches the disk before the rename, so the new name never points at a file that is
    // only partly written.
    if (!SyncPath(temp_, 0))
        Fail(SystemError(errno));
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        Fail(SystemError(errno));
    // Cleared so the destructor no longer deletes what is now the book itself.
    temp_.clear();
    // The folder sync's result is not checked: the book is already in place by then.
    SyncPath(target_.parent_path().empty() ? "." : target_.parent_path(), O_DIRECTORY);
}
