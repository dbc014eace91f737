#pragma once
// Every text the toolkit puts in front of a user when something fails, in one place: Chinese
// 8-bit text first, then the technical detail (the pattern engine's words, an offset, a name)
// that a user can quote when asking for help.
#include <cstddef>
#include <string>

// "构建HTMLDocument接口失败": the document could not be built. Written as bytes because the
// facade may be built where the text converter is not yet usable.
inline constexpr char kHtmlDocumentCreateError[] =
    "\xB9\xB9\xBD\xA8"
    "HTMLDocument"
    "\xBD\xD3\xBF\xDA\xCA\xA7\xB0\xDC";
// "找不到唯一的元素: ", followed by the name, when several elements carry a name.
inline constexpr char kNoSingleElementError[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xA8\xD2\xBB\xB5\xC4\xD4\xAA\xCB\xD8: ";

namespace ToolkitText {

// A pattern the engine refused. This one keeps the words it has always had (the position in
// the user's characters and PCRE2's own message): users look them up and quote them, and the
// pattern tool shows them as they stand.
std::string PatternRejected(std::size_t characterOffset, const std::string& engineMessage);
// The engine stopped a search (backtracking or memory limit), with its own message.
std::string PatternGaveUp(const std::string& engineMessage);
std::string PatternOutOfMemory();
// The text converter between `from` and `to` cannot be made; the text itself cannot be
// converted then, so it is written as bytes.
std::string ConverterUnavailable(const char* from, const char* to);
// A step of writing a file failed: what failed, the file (as text) and the system's reason.
enum class FileStep { Write, MakeTemporary, SetPermissions, Sync, Close, Replace };
std::string FileFailed(FileStep step, const std::string& pathText, int errorCode);
// An error that carried no text.
std::string UnknownError();

}  // namespace ToolkitText
