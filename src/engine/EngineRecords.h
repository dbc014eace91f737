#pragma once
// The engine's work items. The queues hold them as records, so a "|" or any other byte inside
// a title or an address can never shift or change a field.
#include <string>

// The state of a chapter's row ("type").
enum class ChapterState : int {
    Removed = -1,         // taken off the list by the reader
    Listed = 0,           // listed, not stored yet
    Stored = 1,           // stored with all its pictures
    MissingPictures = 2,  // stored; a picture failed (or pictures are still being fetched)
};

// A table of contents to fetch.
struct TocEntry {
    std::string address;
    std::string bookName;
    std::string bookKey;
    std::string ddimg;  // "1": fetch the book's pictures
};

// A chapter page to fetch.
struct ChapterEntry {
    std::string address;  // source address: the chapter's key within its book
    std::string title;    // as the site or the database gave it
    // A newly listed chapter carries its title with spaces written as "&nbsp;" into its page.
    bool titleSpacesAsNbsp = false;
    std::string bookName;
    std::string bookKey;
    std::string number;  // local number, e.g. "100001"
    std::string ddimg;
};

// A picture (or a script's text file) to fetch into the book's folder.
struct PictureEntry {
    std::string address;
    std::string path;  // native path of the file to write
    std::string bookKey;
    std::string chapterAddress;
    std::string chapterTitle;
    std::string bookName;  // for the update's error list
};

// The multi-page chapter in progress.
struct TMFypage {
    std::string title;
    bool titleSpacesAsNbsp = false;
    std::string pagePrefix;        // first page's address before its last ".", then "_"
    std::string firstPageAddress;  // base for links on every page; the chapter's key
    std::string extension;
    int pageNumber = 0;  // 0 the first page, k the page prefix + k + "." + extension
    std::string bookKey;
    std::string number;
    std::string pictureFlag;
    std::string content;  // bodies gathered so far, with separator lines
    // Pages in a row that failed or held no body; the chapter ends when there are too many.
    int barrenPages = 0;
    std::string bookName;  // for the update's error list
};
