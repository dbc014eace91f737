#pragma once
// Record sets in ADO's published XML persistence format: a root `xml` with the namespaces
// s (uuid:BDC6E3F0-...), dt (uuid:C2F41010-...), rs (urn:schemas-microsoft-com:rowset) and
// z (#RowsetSchema), an `s:Schema id='RowsetSchema'` that defines one `s:ElementType name='row'`
// with an `s:AttributeType` per column, then `rs:data` with one `z:row` per row whose attributes
// are the column values. Installations exchange their collection rules in this form.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct RowsetColumn {
    std::string name;      // the column's real name (8-bit text)
    bool integer = false;  // dt:type int and its kin; otherwise text
};

// One value; nullopt is NULL, which the format writes by leaving the attribute out.
using RowsetValue = std::optional<std::string>;

struct Rowset {
    std::vector<RowsetColumn> columns;           // in position order (rs:number)
    std::vector<std::vector<RowsetValue>> rows;  // each row exactly as wide as `columns`
};

// The bytes are not a record set in that form, or a value cannot be written in it. The text
// says why (8-bit text).
class RowsetFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 with an XML declaration. Line breaks, tabs, "<", "&" and quotes in values are written
// as references, so they come back unchanged. Raises RowsetFormatError for a value holding a
// control character that XML 1.0 cannot carry at all.
std::string WriteRowsetXml(const Rowset& rowset);

// Reads what ADO writes: prefixes bound to the namespaces by any name, single or double
// quotes, extra rs:/dt: attributes, s:extends, column aliases (`name` used in the rows, rs:name
// the real name), types on the AttributeType or on a nested s:datatype, column definitions
// referenced through s:attribute, absent attributes for NULL, and pending changes
// (rs:insert rows count, rs:update rows count with their changes, rs:delete rows do not).
// Columns come in rs:number order. Raises RowsetFormatError for anything else.
Rowset ReadRowsetXml(const std::string& bytes);
