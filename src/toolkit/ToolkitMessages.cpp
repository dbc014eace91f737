#include "toolkit/ToolkitMessages.h"

#include "toolkit/TextCodec.h"

namespace ToolkitText {

std::string PatternRejected(std::size_t characterOffset, const std::string& engineMessage)
{
    return "regular expression error at offset " + std::to_string(characterOffset) + ": " +
           engineMessage;
}

std::string PatternGaveUp(const std::string& engineMessage)
{
    return Utf8ToGb("正则表达式放弃了匹配: ") + engineMessage;
}

std::string PatternOutOfMemory()
{
    return Utf8ToGb("正则表达式: 内存不足");
}

std::string ConverterUnavailable(const char* from, const char* to)
{
    // "无法转换文字编码 "
    return std::string("\xCE\xDE\xB7\xA8\xD7\xAA\xBB\xBB\xCE\xC4\xD7\xD6\xB1\xE0\xC2\xEB ") + from +
           " -> " + to;
}

std::string UnknownError()
{
    return Utf8ToGb("未知错误");
}

} // namespace ToolkitText
