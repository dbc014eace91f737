/*
 * Parses a record set in ADO's XML persistence format in one QXmlStreamReader pass. A stack of
 * sections records, for each open element, whether it lies in the schema, the data or one of the
 * pending-change blocks. Schema elements fill the element definitions and a list of shared column
 * definitions, and elements in a row place become DataRows keyed by attribute name. Assemble
 * afterwards picks the row element, resolves column references, orders the columns and maps each
 * collected row to values. All text leaves as 8-bit text, and every rejection goes through Refuse
 * as a RowsetFormatError.
 */
#include "rules/AdoRowsetXml.h"

#include <QByteArray>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

#include "rules/AdoRowsetNamespaces.h"
#include "toolkit/TextCodec.h"

namespace {

// Qt text goes to UTF-8 first, then to the program's 8-bit encoding.
std::string ToText(QStringView text)
{
    return Utf8ToGb(text.toUtf8().toStdString());
}

// Reasons are written as UTF-8 literals and converted, so the exception text is 8-bit like all
// other text.
[[noreturn]] void Refuse(const std::string& utf8Reason)
{
    throw RowsetFormatError(Utf8ToGb(utf8Reason));
}

bool IsNamespace(QStringView uri, const QString& expected)
{
    // The URIs are fixed, but hand-made files have been seen with the uuid in another case.
    return uri.compare(expected, Qt::CaseInsensitive) == 0;
}

struct ColumnDefinition {
    QString rowName;   // the attribute name used in the rows
    QString realName;  // rs:name when the column has an alias
    // Empty when rs:number is missing or not an integer. A single such column turns off sorting in
    // Columns.
    std::optional<qlonglong> number;
    QString type;
    bool reference = false;  // an s:attribute pointing at a definition elsewhere in the schema
};

struct ElementDefinition {
    QString name;
    std::vector<ColumnDefinition> columns;
};

struct DataRow {
    QString element;
    QHash<QString, QString> values;
};

// Reads the row attribute name, the rs:name alias target, rs:number and dt:type. A type given on a
// nested s:datatype is applied later.
ColumnDefinition ReadColumnDefinition(const QXmlStreamAttributes& attributes)
{
    ColumnDefinition column;
    column.rowName = attributes.value(QStringLiteral("name")).toString();
    column.realName = attributes.value(AdoXml::kRowset, QStringLiteral("name")).toString();
    bool ok = false;
    const qlonglong number = attributes.value(AdoXml::kRowset, QStringLiteral("number")).toLongLong(&ok);
    if (ok)
        column.number = number;
    column.type = attributes.value(AdoXml::kDataTypes, QStringLiteral("type")).toString();
    return column;
}

bool IsIntegerType(const QString& type)
{
    // The comparison ignores case. Any other type, or no type at all, makes a text column.
    static const QStringList integers = {"int", "i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8"};
    return integers.contains(type, Qt::CaseInsensitive);
}

// Everything of the document that matters, gathered in one pass; schema and data are put
// together afterwards, so their order in the file does not matter.
class RowsetParser {
public:
    // bytes_ is only a reference to the caller's string, so the parser must not outlive it.
    // ReadRowsetXml builds it and uses it within one expression.
    explicit RowsetParser(const std::string& bytes) : bytes_(bytes), xml_(QByteArray::fromStdString(bytes)) {}

    Rowset Parse()
    {
        // Blank input gets its own message instead of a reader error about a missing root.
        if (bytes_.find_first_not_of(" \t\r\n") == std::string::npos)
            Refuse("文件是空的");
        ReadRoot();
        // Each start element pushes exactly one section and each end element pops one, so Parent()
        // is always the section of the enclosing element.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                StartElement();
            else if (xml_.isEndElement())
                EndElement();
        }
        // A malformed document makes atEnd() true and ends the loop, and the error is reported
        // here.
        if (xml_.hasError())
            RefuseAsNotXml();
        return Assemble();
    }

private:
    enum class Section { Other, Schema, Data, Insert, Update, Original, Delete };

    // The message carries the line and column where the reader stopped.
    void RefuseAsNotXml()
    {
        Refuse("不是XML文件(第" + std::to_string(xml_.lineNumber()) + "行第" +
               std::to_string(xml_.columnNumber()) + "列: " + xml_.errorString().toUtf8().toStdString() +
               ")");
    }

    void ReadRoot()
    {
        if (!xml_.readNextStartElement())
            RefuseAsNotXml();
        // The root must be the plain local name "xml" in no namespace. A prefixed or namespaced
        // root is refused.
        if (xml_.name() != QLatin1String("xml") || !xml_.namespaceUri().isEmpty())
            Refuse("根元素是<" + xml_.qualifiedName().toUtf8().toStdString() + ">,不是<xml>");
        // This entry stands for the root so that Parent() always has an element to return while
        // children are read.
        sections_.push_back(Section::Other);
    }

    Section Parent() const { return sections_.back(); }

    void StartElement()
    {
        const QStringView uri = xml_.namespaceUri();
        const QStringView name = xml_.name();
        // Elements below the schema inherit Schema so nested definitions still count. Everything
        // else defaults to Other, so elements under an unknown element are never rows.
        Section section = Parent() == Section::Schema ? Section::Schema : Section::Other;
        if (IsNamespace(uri, AdoXml::kSchema)) {
            if (name == QLatin1String("Schema")) {
                schemaSeen_ = true;
                section = Section::Schema;
            } else if (Parent() == Section::Schema) {
                SchemaElement(name);
            }
        } else if (IsNamespace(uri, AdoXml::kRowset)) {
            section = DataSection(name);
        } else if (IsRowPlace(Parent())) {
            Row();
        }
        sections_.push_back(section);
    }

    // Closing ElementType sends later AttributeTypes to the shared list. Closing AttributeType
    // keeps a later s:datatype from changing that column.
    void EndElement()
    {
        const QStringView name = xml_.name();
        if (IsNamespace(xml_.namespaceUri(), AdoXml::kSchema)) {
            if (name == QLatin1String("ElementType"))
                inElement_ = false;
            else if (name == QLatin1String("AttributeType"))
                column_ = nullptr;
        }
        sections_.pop_back();
    }

    void SchemaElement(QStringView name)
    {
        const QXmlStreamAttributes attributes = xml_.attributes();
        if (name == QLatin1String("ElementType")) {
            // column_ is cleared so an s:datatype met before this element's first AttributeType
            // changes nothing.
            elements_.push_back({attributes.value(QStringLiteral("name")).toString(), {}});
            inElement_ = true;
            column_ = nullptr;
        } else if (name == QLatin1String("AttributeType")) {
            // An AttributeType outside any ElementType becomes a shared definition that
            // s:attribute references can name. column_ marks it for a nested s:datatype.
            auto& owner = inElement_ ? elements_.back().columns : sharedColumns_;
            owner.push_back(ReadColumnDefinition(attributes));
            column_ = &owner.back();
        } else if (name == QLatin1String("datatype") && column_) {
            const QString type = attributes.value(AdoXml::kDataTypes, QStringLiteral("type")).toString();
            if (!type.isEmpty())
                column_->type = type;
        } else if (name == QLatin1String("attribute") && inElement_) {
            ColumnDefinition reference;
            // The reference's `type` holds the name of a shared definition. Columns resolves it
            // once the whole document is read.
            reference.rowName = attributes.value(QStringLiteral("type")).toString();
            reference.reference = true;
            elements_.back().columns.push_back(reference);
        }
    }

    // rs:data starts a data section at any depth. insert, update and delete count only directly
    // inside data, and original only inside update. Any other rowset element is Other, so its
    // children are not rows.
    Section DataSection(QStringView name)
    {
        const Section parent = Parent();
        if (name == QLatin1String("data")) {
            dataSeen_ = true;
            return Section::Data;
        }
        if (parent == Section::Data && name == QLatin1String("insert"))
            return Section::Insert;
        if (parent == Section::Data && name == QLatin1String("update")) {
            // Each update block starts without an original, so one from an earlier block cannot
            // leak into it.
            original_.clear();
            return Section::Update;
        }
        if (parent == Section::Data && name == QLatin1String("delete"))
            return Section::Delete;
        if (parent == Section::Update && name == QLatin1String("original"))
            return Section::Original;
        return Section::Other;
    }

    static bool IsRowPlace(Section section)
    {
        // Delete is absent, so rows inside rs:delete are never collected.
        return section == Section::Data || section == Section::Insert || section == Section::Update ||
               section == Section::Original;
    }

    void Row()
    {
        DataRow row{xml_.name().toString(), {}};
        // Only unprefixed attributes carry values. rs: and dt: attributes on a row are skipped.
        for (const QXmlStreamAttribute& attribute : xml_.attributes())
            if (attribute.namespaceUri().isEmpty())
                row.values.insert(attribute.name().toString(), attribute.value().toString());
        switch (Parent()) {
        case Section::Original:
            // The original row is not kept by itself. It only supplies values to the update row
            // that follows.
            original_ = row.values;  // the row as it was; the changed columns follow
            return;
        case Section::Update: {
            // The changed columns overwrite the original ones. Example: original {a=1, b=2} and
            // update {b=3} give {a=1, b=3}.
            QHash<QString, QString> merged = original_;
            merged.insert(row.values);
            row.values = merged;
            // Cleared so a second changed row in the same block does not reuse this original.
            original_.clear();
            break;
        }
        default: break;
        }
        rows_.push_back(std::move(row));
    }

    // An element without columns of its own uses the shared list. A reference takes the shared
    // definition of that name, or stays a bare name with no type or number, which also turns
    // sorting off. Columns are sorted by rs:number only when every one has it; the stable sort
    // keeps file order among equal numbers.
    std::vector<ColumnDefinition> Columns(const ElementDefinition& element) const
    {
        if (element.columns.empty())
            return sharedColumns_;
        std::vector<ColumnDefinition> columns;
        for (const ColumnDefinition& column : element.columns) {
            if (!column.reference) {
                columns.push_back(column);
                continue;
            }
            auto defined =
                std::find_if(sharedColumns_.begin(), sharedColumns_.end(),
                             [&](const ColumnDefinition& d) { return d.rowName == column.rowName; });
            columns.push_back(defined != sharedColumns_.end() ? *defined : column);
        }
        const bool numbered = std::all_of(columns.begin(), columns.end(),
                                          [](const ColumnDefinition& c) { return c.number.has_value(); });
        if (numbered)
            std::stable_sort(
                columns.begin(), columns.end(),
                [](const ColumnDefinition& a, const ColumnDefinition& b) { return *a.number < *b.number; });
        return columns;
    }

    Rowset Assemble() const
    {
        // The checks run in this order, so a file missing several parts is refused for the first
        // one listed.
        if (!schemaSeen_)
            Refuse("没有架构(s:Schema)");
        if (elements_.empty())
            Refuse("架构里没有行的定义(s:ElementType)");
        // The element named "row" is preferred, otherwise the first ElementType in the file is
        // used.
        auto element = std::find_if(elements_.begin(), elements_.end(), [](const ElementDefinition& e) {
            return e.name == QLatin1String("row");
        });
        if (element == elements_.end())
            element = elements_.begin();
        const std::vector<ColumnDefinition> columns = Columns(*element);
        if (columns.empty())
            Refuse("架构里没有列的定义(s:AttributeType)");
        if (!dataSeen_)
            Refuse("没有数据段(rs:data)");

        Rowset rowset;
        for (const ColumnDefinition& column : columns)
            rowset.columns.push_back({ToText(column.realName.isEmpty() ? column.rowName : column.realName),
                                      IsIntegerType(column.type)});
        for (const DataRow& row : rows_) {
            // Rows whose local element name differs from the chosen definition's name are dropped.
            if (row.element != element->name)
                continue;
            std::vector<RowsetValue>& values = rowset.rows.emplace_back();
            for (const ColumnDefinition& column : columns) {
                auto value = row.values.constFind(column.rowName);
                // A column's attribute missing from the row gives NULL.
                values.push_back(value == row.values.cend() ? RowsetValue() : RowsetValue(ToText(*value)));
            }
        }
        return rowset;
    }

    const std::string& bytes_;
    QXmlStreamReader xml_;
    // One entry per open element, the root included. See StartElement and EndElement.
    std::vector<Section> sections_;
    bool schemaSeen_ = false;
    bool dataSeen_ = false;
    std::vector<ElementDefinition> elements_;
    std::vector<ColumnDefinition> sharedColumns_;
    bool inElement_ = false;
    ColumnDefinition* column_ = nullptr;
    // Values of the last rs:original row, waiting for the changed row of its update block.
    QHash<QString, QString> original_;
    std::vector<DataRow> rows_;
};

}  // namespace

Rowset ReadRowsetXml(const std::string& bytes)
{
    return RowsetParser(bytes).Parse();
}
