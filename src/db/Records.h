#pragma once
// Plain records shared across layers.
#include <string>

// A book: the data of a book node in the library tree, mirroring a `bookid` row with the
// unread count in the place of `cid`.
struct TMType {
    std::string id;  // the book key: `bookid`.`id` in decimal
    int unread = 0;
    std::string name;
    std::string address;
    std::string startadr;
    std::string endadr;
    std::string ddimg;  // "1" or "0"
    int type = 0;       // category 0, 1 or 2
};

// A collection rule: one `webinfo` row.
struct TMGzin {
    int cid = 0;
    std::string mlstart;
    std::string mlend;
    std::string nrstart;
    std::string nrend;
    std::string delword;
    std::string dellink;
    std::string yuming;
};

// One row of the chapter grid (a `booktit` row).
struct ChapterRow {
    std::string address;   // local number, e.g. "100001"; the page is Book/<name>/<address>.htm
    std::string addressb;  // source address
    std::string namec;     // chapter title
    std::string nameb;     // book name
    std::string name;      // book key
    std::string dtime;     // day stored, "yyyy/mm/dd"
    int type = 0;          // -1 removed, 0 not fetched, 1 stored, 2 stored without all pictures
    int typeb = 0;         // 0 unread, 1 read
};
