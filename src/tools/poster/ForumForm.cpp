#include "tools/poster/ForumForm.h"

#include "toolkit/TextCodec.h"

namespace {

bool LeftAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '*' || c == '~';
}

} // namespace

std::string EncodeFormValue(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (const char byte : value) {
        const auto c = static_cast<unsigned char>(byte);
        if (LeftAsIs(c)) {
            out += byte;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string EncodeFormBody(const std::vector<FormField>& fields)
{
    std::string body;
    for (const FormField& field : fields) {
        if (!body.empty())
            body += '&';
        body += field.name + "=" + EncodeFormValue(field.value);
    }
    return body;
}

std::string DecodeForumAnswer(const std::string& body)
{
    if (body.empty() || !IsValidUtf8(body))
        return body;
    std::string text = Utf8ToGb(body);
    return text.empty() ? body : text;
}
