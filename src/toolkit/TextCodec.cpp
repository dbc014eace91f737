#include "toolkit/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "toolkit/ToolkitMessages.h"

namespace {

// A converter that lives for the thread; iconv descriptors are not safe to share.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(ToolkitText::ConverterUnavailable(from, to));
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts everything; on an undecodable byte appends `replacement` and skips that byte.
    std::string Convert(const std::string& input, const std::string& replacement)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(input.size() * 3 / 2 + 16);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(handle_, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ, or EINVAL for a truncated sequence at the end: replace one byte, go on.
            out += replacement;
            ++in;
            --inLeft;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(handle_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    iconv_t handle_;
};

bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// iconv's GB18030 module is slow (about 100 MB/s), and a chapter's text goes through it several
// times on its way to the regex and HTML engines. So each character's conversion is asked of
// iconv once and kept: the two-byte forms by their two bytes, the characters of the Basic
// Multilingual Plane by their code point. What the tables do not hold (four-byte forms,
// characters past the BMP) goes to iconv as before, character by character. A sequence iconv
// rejects is replaced byte by byte, exactly as the whole-text conversion did.
//
// An entry is 0 until it is known; the tables are shared by all threads, and a value written
// twice is the same value.
constexpr std::uint32_t kUnknown = 0;
constexpr std::uint32_t kRejected = 0xFF;
// Converted by iconv each time: a form the tables cannot pack (none is known to exist).
constexpr std::uint32_t kUncached = 0xFE;

// Two-byte GB18030 by lead << 8 | trail: UTF-8 bytes in the high three bytes, their count in the
// low byte.
std::array<std::atomic<std::uint32_t>, 65536> gbPairs;
// BMP code point: GB18030 bytes from the high byte down (two or four of them).
std::array<std::atomic<std::uint32_t>, 65536> bmpChars;

// iconv on exactly one character; false when it rejects it or would not take all its bytes.
bool ConvertOne(Converter& converter, const char* bytes, size_t length, std::string& out)
{
    out = converter.Convert(std::string(bytes, length), std::string(1, '\0'));
    return !out.empty() && out.find('\0') == std::string::npos;
}

std::uint32_t PackedUtf8(const std::string& utf8)
{
    if (utf8.empty() || utf8.size() > 3)
        return kUncached;
    std::uint32_t packed = static_cast<std::uint32_t>(utf8.size());
    for (size_t k = 0; k < utf8.size(); ++k)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[k])) << (24 - 8 * k);
    return packed;
}

std::uint32_t PackedGb(const std::string& gb)
{
    if (gb.size() != 2 && gb.size() != 4)
        return kUncached;
    std::uint32_t packed = 0;
    for (size_t k = 0; k < gb.size(); ++k)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(gb[k])) << (24 - 8 * k);
    return packed;
}

// The converted text, written into room for the longest possible result: appending byte by byte
// to a std::string costs more than the conversion itself.
class ByteSink {
public:
    explicit ByteSink(size_t capacity) : text_(capacity, '\0'), at_(text_.data()) {}
    void Put(char c) { *at_++ = c; }
    void Put(const std::string& bytes)
    {
        std::memcpy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
    }
    std::string Finish()
    {
        text_.resize(static_cast<size_t>(at_ - text_.data()));
        // A long text may be kept (a chapter's gathered pages): it does not keep the spare room.
        if (text_.capacity() > 2 * text_.size() + 4096)
            text_.shrink_to_fit();
        return std::move(text_);
    }

private:
    std::string text_;
    char* at_;
};

bool InRange(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// The length of the well-formed UTF-8 character at `i` (no overlong form, no surrogate, nothing
// past U+10FFFF), its code point in `cp`; 0 when the bytes there are not one.
size_t Utf8CharAt(const unsigned char* p, size_t n, size_t i, std::uint32_t& cp)
{
    const unsigned char c = p[i];
    size_t length = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (InRange(c, 0xC2, 0xDF)) {
        length = 2;
        cp = c & 0x1Fu;
    } else if (InRange(c, 0xE0, 0xEF)) {
        length = 3;
        cp = c & 0x0Fu;
    } else if (InRange(c, 0xF0, 0xF4)) {
        length = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    if (i + length > n)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (p[i + k] & 0x3Fu);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

std::string CachedGbToUtf8(const std::string& gb, Converter& converter, const std::string& replacement)
{
    const auto* p = reinterpret_cast<const unsigned char*>(gb.data());
    const size_t n = gb.size();
    ByteSink out(n * std::max<size_t>(3, replacement.size()));
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.Put(static_cast<char>(c));
            ++i;
            continue;
        }
        if (InRange(c, 0x81, 0xFE) && i + 1 < n && InRange(p[i + 1], 0x40, 0xFE) && p[i + 1] != 0x7F) {
            std::atomic<std::uint32_t>& entry = gbPairs[static_cast<size_t>(c) << 8 | p[i + 1]];
            std::uint32_t packed = entry.load(std::memory_order_relaxed);
            std::string one;
            if (packed == kUnknown) {
                packed = ConvertOne(converter, gb.data() + i, 2, one) ? PackedUtf8(one) : kRejected;
                entry.store(packed, std::memory_order_relaxed);
            }
            if (packed == kUncached && ConvertOne(converter, gb.data() + i, 2, one)) {
                out.Put(one);
                i += 2;
                continue;
            }
            if (packed != kRejected && packed != kUncached) {
                for (std::uint32_t k = 0; k < (packed & 0xFF); ++k)
                    out.Put(static_cast<char>(packed >> (24 - 8 * k) & 0xFF));
                i += 2;
                continue;
            }
        } else if (InRange(c, 0x81, 0xFE) && i + 3 < n && InRange(p[i + 1], 0x30, 0x39) &&
                   InRange(p[i + 2], 0x81, 0xFE) && InRange(p[i + 3], 0x30, 0x39)) {
            std::string one;
            if (ConvertOne(converter, gb.data() + i, 4, one)) {
                out.Put(one);
                i += 4;
                continue;
            }
        }
        out.Put(replacement);
        ++i;
    }
    return out.Finish();
}

std::string CachedUtf8ToGb(const std::string& utf8, Converter& converter, const std::string& replacement)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    ByteSink out(n * std::max<size_t>(4, replacement.size()));
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.Put(static_cast<char>(c));
            ++i;
            continue;
        }
        // One well-formed character, or a byte to replace.
        std::uint32_t cp = 0;
        const size_t length = Utf8CharAt(p, n, i, cp);
        const bool wellFormed = length > 0;
        if (wellFormed && cp < 0x10000) {
            std::atomic<std::uint32_t>& entry = bmpChars[cp];
            std::uint32_t packed = entry.load(std::memory_order_relaxed);
            std::string one;
            if (packed == kUnknown) {
                packed = ConvertOne(converter, utf8.data() + i, length, one) ? PackedGb(one) : kRejected;
                entry.store(packed, std::memory_order_relaxed);
            }
            if (packed == kUncached && ConvertOne(converter, utf8.data() + i, length, one)) {
                out.Put(one);
                i += length;
                continue;
            }
            if (packed != kRejected && packed != kUncached) {
                out.Put(static_cast<char>(packed >> 24));
                out.Put(static_cast<char>(packed >> 16 & 0xFF));
                if (InRange(static_cast<unsigned char>(packed >> 16 & 0xFF), 0x30, 0x39)) {
                    out.Put(static_cast<char>(packed >> 8 & 0xFF));
                    out.Put(static_cast<char>(packed & 0xFF));
                }
                i += length;
                continue;
            }
        } else if (std::string one; wellFormed && ConvertOne(converter, utf8.data() + i, length, one)) {
            out.Put(one);
            i += length;
            continue;
        }
        out.Put(replacement);
        ++i;
    }
    return out.Finish();
}

}  // namespace

std::string GbToUtf8(const std::string& gbText)
{
    if (IsAscii(gbText))
        return gbText;
    thread_local Converter converter("UTF-8", "GB18030");
    return CachedGbToUtf8(gbText, converter, "\xEF\xBF\xBD");
}

std::string Utf8ToGb(const std::string& utf8Text)
{
    if (IsAscii(utf8Text))
        return utf8Text;
    thread_local Converter converter("GB18030", "UTF-8");
    // U+FFFD in GB18030.
    return CachedUtf8ToGb(utf8Text, converter, "\x84\x31\xA4\x37");
}

bool IsValidUtf8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint32_t cp = 0;
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8CharAt(p, bytes.size(), i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
