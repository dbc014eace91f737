#include "toolkit/ToolkitMessages.h"

#include <cstring>

#include "toolkit/TextCodec.h"

namespace ToolkitText {

std::string PatternRejected(std::size_t characterOffset, const std::string& engineMessage)
{
    // The offset and the engine's own words stay as they are: they are what a user searching for
    // the problem, or a bug report, needs.
    return Utf8ToGb("正则表达式有误") + " (offset " + std::to_string(characterOffset) + "): " + engineMessage;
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
    return std::string("\xCE\xDE\xB7\xA8\xD7\xAA\xBB\xBB\xCE\xC4\xD7\xD6\xB1\xE0\xC2\xEB ") + from + " -> " +
           to;
}

std::string FileFailed(FileStep step, const std::string& pathText, int errorCode)
{
    const char* what = "";
    switch (step) {
    case FileStep::Write: what = "无法写入"; break;
    case FileStep::MakeTemporary: what = "无法在此文件夹中建立临时文件"; break;
    case FileStep::SetPermissions: what = "无法设置文件权限"; break;
    case FileStep::Sync: what = "无法把文件写到磁盘"; break;
    case FileStep::Close: what = "无法关闭文件"; break;
    case FileStep::Replace: what = "无法替换文件"; break;
    }
    return Utf8ToGb(what) + " \"" + pathText + "\": " + std::strerror(errorCode);
}

std::string UnknownError()
{
    return Utf8ToGb("未知错误");
}

}  // namespace ToolkitText
