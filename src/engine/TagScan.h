#pragma once
// The picture and script tags of a chapter body: each picture (and each script that is a text
// file) is given a local file name in the book's folder and queued for download, and its tag is
// rewritten as escaped text that survives the conversion to plain text and becomes a tag again
// when the text is marked up.
#include <functional>
#include <string>
#include <vector>

#include "engine/EngineRecords.h"

class TRegExp;

struct TagScanSetup {
    std::string chapterAddress;  // links are resolved against it
    std::string pictureFlag;     // "1": fetch pictures; otherwise they become "[IMG]address[/IMG]"
    std::string bookKey;
    std::string number;  // the chapter's local number
    // "" on a one-page chapter; "<page>_" on a page of a multi-page chapter.
    std::string pagePart;
    std::string dellink;        // addresses it matches stay as they are
    std::string chapterTitle;   // plain, for the picture entries
    std::string bookName = {};  // for the picture entries
    // Put around every rewritten tag, so that the tag can be told from text that merely looks
    // like one (see RestoreMarkedTags); "" puts nothing.
    std::string marker = {};
};

// Rewrites `body` in place and appends the files to fetch to `pictures`. `betweenTags` runs
// after every tag found; when it returns false the scan is abandoned and false returned.
// Raises TRegExpError when the rule's link pattern is rejected.
bool RewriteTags(std::string& body, const TagScanSetup& setup, TRegExp& regexp,
                 std::vector<PictureEntry>& pictures, const std::function<bool()>& betweenTags = {});

// The marker the engine puts around its rewritten tags: control bytes drawn once per run.
const std::string& EngineTagMarker();

// The address of a tag's src attribute as written (before resolving), or "" without one.
std::string TagSourceAddress(const std::string& tag);

// The extension of a picture's address made fit to end a file name in the book's folder:
// bytes that a file name or a page's link cannot carry become "_".
std::string PictureFileExtension(const std::string& address);
