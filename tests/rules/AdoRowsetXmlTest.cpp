// ADO's XML record-set form: what we write comes back byte for byte, what ADO writes is read,
// and anything else is refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "RuleFileFixtures.h"
#include "rules/AdoRowsetXml.h"
#include "toolkit/TextCodec.h"

TEST(AdoRowsetXml, ValuesComeBackByteForByte)
{
    // The rows mix GB text from G, XML-special characters, CR LF and bare LF, a tab, leading and
    // trailing spaces, an end-of-CDATA sequence, an entity that is already escaped, empty text and
    // std::nullopt, and one round trip must keep all of them apart.
    Rowset rules;
    // The bool marks an integer column, which Dump prints as "#" after the name, so a writer that
    // loses the type fails here even when every value matches.
    rules.columns = {{"cid", true}, {"name", false}, {"delword", false}, {"dellink", false}};
    rules.rows = {
        {"1", G("起点中文网"), G("广告\r\n请收藏\n本站\t末尾"), std::string("\"<&>'")},
        // Characters GBK lacks (four-byte GB18030), empty text and NULL stay apart.
        {"2", G("𠀀😀 ā"), std::string(), std::nullopt},
        {"3", std::string("  lead and trail  "), std::string("a]]>b&amp;"), std::string("\r")},
    };
    const std::string xml = WriteRowsetXml(rules);
    // Dump gives readable UTF-8, and the row comparison below checks the 8-bit bytes themselves.
    EXPECT_EQ(Dump(ReadRowsetXml(xml)), Dump(rules));
    const Rowset back = ReadRowsetXml(xml);
    EXPECT_EQ(back.rows, rules.rows);

    // The published form, in UTF-8 with a declaration; breaks and tabs as references, so no
    // reader's attribute normalisation can turn them into spaces.
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml;
    // Each piece is searched for on its own, so attribute order and spacing are left to the
    // writer. The apostrophe stays raw inside a double-quoted value, while the double quote is
    // escaped.
    for (const char* piece :
         {"xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\"",
          "xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\"",
          "xmlns:rs=\"urn:schemas-microsoft-com:rowset\"", "xmlns:z=\"#RowsetSchema\"",
          "<s:Schema id=\"RowsetSchema\">", "<s:ElementType name=\"row\"",
          "<s:AttributeType name=\"cid\" rs:number=\"1\"", "<s:datatype dt:type=\"int\"",
          "<s:AttributeType name=\"dellink\" rs:number=\"4\"", "<s:datatype dt:type=\"string\"", "<rs:data>",
          "<z:row cid=\"1\"", "&#13;&#10;", "&#9;", "&quot;&lt;&amp;&gt;'", "起点中文网", "𠀀😀"})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;
    // The slice runs from row 2's start tag to its first "/>", so the two checks below see only
    // that row.
    const size_t second = xml.find("<z:row cid=\"2\"");
    const std::string row = xml.substr(second, xml.find("/>", second) - second);
    // Empty text is written as an empty attribute, so the reader can tell it from NULL, which has
    // no attribute at all.
    EXPECT_NE(row.find("delword=\"\""), std::string::npos) << row;
    EXPECT_EQ(row.find("dellink="), std::string::npos) << "NULL is written as no attribute: " << row;
}

TEST(AdoRowsetXml, ColumnNamesThatAreNoXmlNamesTravelAsAliases)
{
    Rowset odd;
    // A space and non-ASCII letters cannot form an XML attribute name. The file keeps this name
    // under rs:name, and reading must restore it whatever attribute name the writer used.
    odd.columns = {{"cid", true}, {G("规则 名称"), false}, {"xmlish", false}};
    odd.rows = {{"1", G("甲"), std::string("x")}};
    const std::string xml = WriteRowsetXml(odd);
    EXPECT_NE(xml.find("rs:name=\"规则 名称\""), std::string::npos) << xml;
    EXPECT_EQ(Dump(ReadRowsetXml(xml)), Dump(odd));
}

TEST(AdoRowsetXml, ReadsWhatAdoWrites)
{
    // The fixture is read as written, with every LF made CR LF, and behind a UTF-8 byte order
    // mark; all three must give one dump.
    for (const std::string& file :
         {std::string(kAdoRuleFile), WithCrLf(kAdoRuleFile), "\xEF\xBB\xBF" + std::string(kAdoRuleFile)}) {
        // The CR LF in cid 3 comes from character references, cid 7 shows "~" for its missing
        // nrend, and the c8 attribute comes back under its alias dellink.
        EXPECT_EQ(Dump(ReadRowsetXml(file)),
                  "cid# name yuming mlstart mlend nrstart nrend delword dellink \n"
                  "[3][起点中文][www.qidian.com][<div class=\"list\">][</div>][<div id='content'>][</div>]"
                  "[广告\r\n请收藏本站][\\.gif$|ad\\.js]\n"
                  "[7][Tom & Jerry][book.example.com][][it's][<p>]~[][]\n"
                  "[12][纵横][book.zongheng.com][<dl>][</dl>][][][][]\n");
    }
}

TEST(AdoRowsetXml, SchemaVariantsAndPendingChanges)
{
    // The prefixes differ from the writer's and the first namespace is in lower case, so the
    // reader must go by namespace, ignoring case there, not by prefix.
    const std::string head =
        "<xml xmlns:x='uuid:bdc6e3f0-6da3-11d1-a2a3-00aa00c14882' "
        "xmlns:t='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
        "xmlns:r='urn:schemas-microsoft-com:rowset' xmlns:row='#RowsetSchema'>";
    // Each body goes between head and the closing tag, and rows is the expected Dump. In the third
    // case the update's original row gives a='2' and its new row gives only b, hence [2][new]. The
    // second insert lacks b, hence "~", and the deleted row adds nothing.
    struct Case {
        const char* what;
        std::string body;
        const char* rows;
    } cases[] = {
        {"columns in rs:number order, not in the order they are defined",
         "<x:Schema id='RowsetSchema'><x:ElementType name='row'>"
         "<x:AttributeType name='b' r:number='2'/><x:AttributeType name='a' r:number='1' t:type='i4'/>"
         "</x:ElementType></x:Schema><r:data><row:row b='2' a='1'/></r:data>",
         "a# b \n[1][2]\n"},
        {"definitions outside the element, referenced by s:attribute",
         "<x:Schema id='RowsetSchema'><x:ElementType name='row' content='eltOnly'>"
         "<x:attribute type='s1'/><x:attribute type='Name'/><x:extends type='r:rowbase'/></x:ElementType>"
         "<x:AttributeType name='s1' r:name='cid'><x:datatype t:type='int'/></x:AttributeType>"
         "</x:Schema><r:data><row:row s1='5' Name='n'/></r:data>",
         "cid# Name \n[5][n]\n"},
        {"pending changes: inserts count, updates count changed, deletes do not",
         "<x:Schema id='RowsetSchema'><x:ElementType name='row'>"
         "<x:AttributeType name='a' r:number='1'/><x:AttributeType name='b' r:number='2'/>"
         "</x:ElementType></x:Schema><r:data><row:row a='1' b='kept'/>"
         "<r:update><r:original><row:row a='2' b='old'/></r:original><row:row b='new'/></r:update>"
         "<r:insert><row:row a='3' b='added'/><row:row a='4'/></r:insert>"
         "<r:delete><row:row a='9' b='gone'/></r:delete></r:data>",
         "a b \n[1][kept]\n[2][new]\n[3][added]\n[4]~\n"},
        {"data before the schema, unknown attributes and nested elements passed over",
         "<r:data><row:row a='1' zz='ignored' r:forcenull='x'><child a='2'/></row:row></r:data>"
         "<x:Schema id='RowsetSchema'><x:ElementType name='row'><x:AttributeType name='a'/>"
         "</x:ElementType></x:Schema>",
         "a \n[1]\n"},
        {"no rows at all",
         "<x:Schema id='RowsetSchema'><x:ElementType name='row'><x:AttributeType name='a'/>"
         "</x:ElementType></x:Schema><r:data/>",
         "a \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dump(ReadRowsetXml(head + c.body + "</xml>")), c.rows) << c.what;
}

TEST(AdoRowsetXml, RefusesWhatIsNotThatForm)
{
    // This is a one-column schema plus the three namespaces. Most later cases leave out one of
    // these: the root, the schema, the row or column definition, or the data.
    const std::string schema =
        "<s:Schema id='RowsetSchema'><s:ElementType name='row'><s:AttributeType name='a'/>"
        "</s:ElementType></s:Schema>";
    const std::string ns =
        " xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'";
    struct Case {
        std::string bytes;
        const char* reason;  // part of the reason, UTF-8
    } cases[] = {
        {"", "文件是空的"},
        {" \r\n", "文件是空的"},
        {"cid,name,yuming\n1,a,b\n", "不是XML文件"},
        {"<xml" + ns + ">" + schema + "<rs:data><z:row a='1'></rs:data></xml>", "不是XML文件"},
        {Utf8ToGb("<xml" + ns + ">" + schema + "<rs:data><z:row a='中文'/></rs:data></xml>"), "不是XML文件"},
        {"<html><body>rules</body></html>", "根元素是<html>"},
        {"<xml" + ns + "><rs:data/></xml>", "没有架构"},
        {"<xml" + ns + "><s:Schema id='RowsetSchema'/><rs:data/></xml>", "没有行的定义"},
        {"<xml" + ns + "><s:Schema id='RowsetSchema'><s:ElementType name='row'/></s:Schema><rs:data/></xml>",
         "没有列的定义"},
        {"<xml" + ns + ">" + schema + "</xml>", "没有数据段"},
    };
    // Case five is well-formed but converted to the 8-bit encoding. With no declaration its bytes
    // are not valid UTF-8, so it is refused just like the unclosed row before it.
    for (const Case& c : cases) {
        try {
            ReadRowsetXml(c.bytes);
            ADD_FAILURE() << "accepted: " << c.bytes;
        } catch (const RowsetFormatError& e) {
            // reason is only a fragment of the 8-bit message, so the message is converted to UTF-8
            // and searched rather than compared whole.
            EXPECT_NE(GbToUtf8(e.what()).find(c.reason), std::string::npos) << GbToUtf8(e.what());
        }
    }
}

TEST(AdoRowsetXml, AControlCharacterXmlCannotCarryIsRefusedNotDropped)
{
    Rowset rules;
    rules.columns = {{"cid", true}, {"name", false}};
    // U+0007 cannot appear in XML 1.0, not even as a character reference. The message counts rows
    // from one and names the column.
    rules.rows = {{"1", std::string("ok")}, {"2", std::string("bell\x07")}};
    try {
        WriteRowsetXml(rules);
        ADD_FAILURE() << "written";
    } catch (const RowsetFormatError& e) {
        EXPECT_EQ(GbToUtf8(e.what()), "第2行的name含有XML文件无法保存的控制字符 U+0007");
    }
}
