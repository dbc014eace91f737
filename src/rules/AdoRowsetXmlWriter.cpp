/*
 * Writes a Rowset as indented UTF-8 XML through QXmlStreamWriter. The root `xml` binds the
 * prefixes s, dt, rs and z, and WriteSchema emits one ElementType "row" with an AttributeType per
 * column. rs:data follows with an empty z:row per row. RowAttributeName gives both the schema and
 * every row the same attribute name per column, aliasing names XML cannot use. FromText converts
 * 8-bit text to UTF-8 for each name and value.
 */
#include "rules/AdoRowsetXml.h"

#include <QByteArray>
#include <QXmlStreamWriter>

#include "rules/AdoRowsetNamespaces.h"
#include "toolkit/TextCodec.h"

namespace {

QString FromText(const std::string& text8bit)
{
    return QString::fromUtf8(GbToUtf8(text8bit));
}

// A name that may stand as an attribute name in the rows. Others get an alias, as ADO does.
bool IsPlainXmlName(const QString& name)
{
    // Names starting with "xml" in any case are reserved in XML, so they are aliased, as are empty
    // names.
    if (name.isEmpty() || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Letters and "_" may stand anywhere; digits, "-" and "." only after the first character.
        // For example, "2nd" is aliased, while a name made of CJK letters stays plain. ":" is
        // never allowed.
        const bool start = c.isLetter() || c == u'_';
        if (!(start || (i > 0 && (c.isDigit() || c == u'-' || c == u'.'))))
            return false;
    }
    return true;
}

// XML 1.0 has no way to write these, not even as references.
std::optional<char32_t> UnwritableCharacter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The check runs over UTF-16 units. It rejects C0 controls other than tab, LF and CR, and
        // the noncharacters U+FFFE and U+FFFF.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            return u;
    }
    return std::nullopt;
}

QString RowAttributeName(const Rowset& rowset, size_t column)
{
    const QString name = FromText(rowset.columns[column].name);
    // The alias uses the zero-based position, for example "c3" for the fourth column.
    return IsPlainXmlName(name) ? name : QStringLiteral("c%1").arg(column);
}

void WriteSchema(QXmlStreamWriter& xml, const Rowset& rowset)
{
    using namespace AdoXml;
    xml.writeStartElement(kSchema, QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    xml.writeStartElement(kSchema, QStringLiteral("ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (size_t c = 0; c < rowset.columns.size(); ++c) {
        const RowsetColumn& column = rowset.columns[c];
        const QString realName = FromText(column.name);
        const QString name = RowAttributeName(rowset, c);
        xml.writeStartElement(kSchema, QStringLiteral("AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), name);
        // rs:name is written only for aliased columns, so readers take the real name from it.
        if (name != realName)
            xml.writeAttribute(kRowset, QStringLiteral("name"), realName);
        // rs:number is one-based.
        xml.writeAttribute(kRowset, QStringLiteral("number"), QString::number(c + 1));
        if (!column.integer)
            xml.writeAttribute(kRowset, QStringLiteral("nullable"), QStringLiteral("true"));
        // The attributes written next belong to this self-closing s:datatype element. The
        // writeEndElement below therefore closes the AttributeType.
        xml.writeEmptyElement(kSchema, QStringLiteral("datatype"));
        if (column.integer) {
            xml.writeAttribute(kDataTypes, QStringLiteral("type"), QStringLiteral("int"));
            xml.writeAttribute(kDataTypes, QStringLiteral("maxLength"), QStringLiteral("4"));
            xml.writeAttribute(kRowset, QStringLiteral("precision"), QStringLiteral("10"));
            xml.writeAttribute(kRowset, QStringLiteral("fixedlength"), QStringLiteral("true"));
        } else {
            xml.writeAttribute(kDataTypes, QStringLiteral("type"), QStringLiteral("string"));
        }
        xml.writeEndElement();  // AttributeType
    }
    xml.writeEmptyElement(kSchema, QStringLiteral("extends"));
    // The "rs:" in this value is literal text and depends on the rs prefix bound at the root.
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    xml.writeEndElement();  // ElementType
    xml.writeEndElement();  // Schema
}

}  // namespace

std::string WriteRowsetXml(const Rowset& rowset)
{
    using namespace AdoXml;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("xml"));
    xml.writeNamespace(kSchema, QStringLiteral("s"));
    xml.writeNamespace(kDataTypes, QStringLiteral("dt"));
    xml.writeNamespace(kRowset, QStringLiteral("rs"));
    xml.writeNamespace(kRow, QStringLiteral("z"));
    WriteSchema(xml, rowset);

    xml.writeStartElement(kRowset, QStringLiteral("data"));
    for (size_t r = 0; r < rowset.rows.size(); ++r) {
        const std::vector<RowsetValue>& row = rowset.rows[r];
        xml.writeEmptyElement(kRow, QStringLiteral("row"));
        // Values past the last column are not written. A short row leaves its missing trailing
        // columns out, so they read back as NULL.
        for (size_t c = 0; c < rowset.columns.size() && c < row.size(); ++c) {
            if (!row[c])
                continue;  // NULL: no attribute
            const QString value = FromText(*row[c]);
            // The message names the one-based row, the column's real name and the code point as
            // four uppercase hex digits, for example U+001B.
            if (const auto bad = UnwritableCharacter(value))
                throw RowsetFormatError(Utf8ToGb("第" + std::to_string(r + 1) + "行的" +
                                                 GbToUtf8(rowset.columns[c].name) +
                                                 "含有XML文件无法保存的控制字符 U+" +
                                                 QString::number(static_cast<uint>(*bad), 16)
                                                     .rightJustified(4, u'0')
                                                     .toUpper()
                                                     .toStdString()));
            xml.writeAttribute(RowAttributeName(rowset, c), value);
        }
    }
    xml.writeEndElement();  // rs:data
    xml.writeEndElement();  // xml
    xml.writeEndDocument();
    // The writer sets an error when writing to the byte array fails.
    if (xml.hasError())
        throw RowsetFormatError(Utf8ToGb("无法写出XML"));
    return bytes.toStdString();
}
