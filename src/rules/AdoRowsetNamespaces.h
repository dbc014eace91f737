#pragma once
// The namespaces of ADO's XML persistence format. Readers match them by URI; the prefixes are
// the ones ADO writes.
#include <QString>

namespace AdoXml {

inline const QString kSchema = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");     // s
inline const QString kDataTypes = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");  // dt
inline const QString kRowset = QStringLiteral("urn:schemas-microsoft-com:rowset");              // rs
inline const QString kRow = QStringLiteral("#RowsetSchema");                                    // z

}  // namespace AdoXml
