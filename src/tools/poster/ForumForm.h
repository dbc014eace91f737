#pragma once
// What goes to a forum and what comes back, as text: the body of a form post and the decoding
// of an answer into the program's 8-bit text.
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
