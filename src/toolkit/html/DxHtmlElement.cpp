/*
 * Wraps one node of the parsed tree and answers the program's queries about it. Text comes out of
 * the tree as UTF-8 and goes back to callers as 8-bit text through Utf8ToGb. An attribute name
 * goes the other way, through GbToUtf8, before the lookup.
 */
#include "toolkit/html/DxHtmlElement.h"

#include "toolkit/TextCodec.h"
#include "toolkit/html/HtmlSerializer.h"
#include "toolkit/html/HtmlText.h"
#include "toolkit/html/HtmlTree.h"

std::string TDxHtmlElement::tagName() const
{
    std::string name = HtmlTagName(node_);
    // Only ASCII a to z are raised; every other byte stays as it is.
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return name;
}

std::string TDxHtmlElement::getAttribute(const std::string& name) const
{
    std::string key = GbToUtf8(name);
    // Lower-cased so that "HREF" and "href" find the same attribute.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    const char* value = HtmlAttribute(node_, key.c_str());
    return value != nullptr ? Utf8ToGb(value) : std::string();
}

std::string TDxHtmlElement::innerText() const
{
    return Utf8ToGb(HtmlInnerText(node_));
}

std::string TDxHtmlElement::innerHTML() const
{
    return Utf8ToGb(HtmlInnerMarkup(node_));
}

std::string TDxHtmlElement::innerHtmlUtf8() const
{
    return HtmlInnerMarkup(node_);
}
