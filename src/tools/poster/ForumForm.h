#pragma once
// What goes to a forum and what comes back, as text: the body of a form post, the forum's
// charset, the subject as the forum measures it, and the decoding of an answer into the
// program's 8-bit text.
#include <cstddef>
#include <string>
#include <vector>

struct FormField {
    std::string name;   // sent as it is
    std::string value;  // 8-bit text, encoded byte by byte
};

// The value with every byte except ASCII letters, digits and "-._*~" written as "%" and two
// upper-case hex digits: the forum reads back exactly the 8-bit bytes that were sent, whatever
// "&", "+", "=", "%" or Chinese text they hold.
std::string EncodeFormValue(const std::string& value);
// "name=value" pairs joined by "&", in the order given.
std::string EncodeFormBody(const std::vector<FormField>& fields);

// An answer that is valid, non-empty UTF-8 becomes 8-bit text; any other (a GBK page) is
// already 8-bit text and is taken as it came.
std::string DecodeForumAnswer(const std::string& body);

// The charset a forum reads its form values in: the 8-bit edition (GBK, GB2312 or GB18030: the
// program's own text as it is) or the UTF-8 edition.
enum class ForumCharset { Gbk, Utf8 };

// The charset an answer declares: the "charset" of its Content-Type header, else that of the
// page's meta element. A page that declares none, or another one, is taken as the 8-bit
// edition, as forums were before the UTF-8 edition existed.
ForumCharset ForumCharsetOf(const std::string& contentType, const std::string& page);

// 8-bit text as the forum reads it.
std::string InForumCharset(const std::string& text, ForumCharset charset);

// A Discuz! 7.2 forum refuses a subject longer than this many bytes, measured in its charset
// after trimming and its HTML escaping ("&" as "&amp;" and so on), whoever posts.
inline constexpr std::size_t kForumSubjectBytes = 80;
// The subject's length as the forum measures it.
std::size_t ForumSubjectBytes(const std::string& subject, ForumCharset charset);
// `title` when the forum takes it, else its longest leading part of whole characters (after
// trimming) that the forum takes.
std::string FitForumSubject(const std::string& title, ForumCharset charset);
