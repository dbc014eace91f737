#pragma once
// Rule files for the tests, and record sets as text.
#include <string>

#include "rules/AdoRowsetXml.h"
#include "toolkit/TextCodec.h"

// UTF-8 literal to the program's 8-bit text.
inline std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}

// The columns, then one line per row; "~" for NULL. In UTF-8, for readable failures.
inline std::string Dump(const Rowset& rowset)
{
    std::string text;
    for (const RowsetColumn& column : rowset.columns)
        text += GbToUtf8(column.name) + (column.integer ? "#" : "") + " ";
    text += "\n";
    for (const auto& row : rowset.rows) {
        for (const RowsetValue& value : row)
            text += (value ? "[" + GbToUtf8(*value) + "]" : "~");
        text += "\n";
    }
    return text;
}

inline std::string WithCrLf(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A rule file as ADO writes it for a Jet table: single quotes, tabs, every rs: and dt: attribute
// it adds, s:extends, an alias (rs:name) for a column, character references of several forms,
// no attribute for a NULL value (nrend of the second row), a row in double quotes.
inline const char* const kAdoRuleFile = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='cid' rs:number='1' rs:basetable='webinfo' rs:basecolumn='cid' rs:keycolumn='true'
			 rs:autoincrement='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='name' rs:number='2' rs:nullable='true' rs:maydefer='true' rs:write='true'
			 rs:basetable='webinfo' rs:basecolumn='name'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:AttributeType name='yuming' rs:number='3' rs:nullable='true' rs:maydefer='true' rs:write='true'
			 rs:basetable='webinfo' rs:basecolumn='yuming'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:AttributeType name='mlstart' rs:number='4' rs:nullable='true' rs:maydefer='true' rs:write='true'
			 rs:basetable='webinfo' rs:basecolumn='mlstart'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:AttributeType name='mlend' rs:number='5' rs:nullable='true' rs:maydefer='true' rs:write='true'
			 rs:basetable='webinfo' rs:basecolumn='mlend'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:AttributeType name='nrstart' rs:number='6' rs:nullable='true' rs:maydefer='true' rs:write='true'
			 rs:basetable='webinfo' rs:basecolumn='nrstart'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:AttributeType name='nrend' rs:number='7' rs:nullable='true' rs:maydefer='true' rs:write='true'
			 rs:basetable='webinfo' rs:basecolumn='nrend'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:AttributeType name='delword' rs:number='8' rs:nullable='true' rs:maydefer='true' rs:write='true'
			 rs:basetable='webinfo' rs:basecolumn='delword'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:AttributeType name='c8' rs:name='dellink' rs:number='9' rs:nullable='true' rs:maydefer='true'
			 rs:write='true' rs:basetable='webinfo' rs:basecolumn='dellink'>
			<s:datatype dt:type='string' dt:maxLength='255'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row cid='3' name='起点中文' yuming='www.qidian.com' mlstart='&lt;div class=&quot;list&quot;&gt;'
		 mlend='&#x3c;/div&#x3e;' nrstart='&lt;div id=&apos;content&apos;&gt;' nrend='&lt;/div&gt;'
		 delword='广告&#x0d;&#x0a;请收藏本站' c8='\.gif$|ad\.js'/>
	<z:row cid='7' name='Tom &amp; Jerry' yuming='book.example.com' mlstart='' mlend="it's" nrstart='&#60;p&#62;'
		 delword='' c8=''/>
	<z:row cid="12" name="纵横" yuming="book.zongheng.com" mlstart="&lt;dl&gt;" mlend="&lt;/dl&gt;"
		 nrstart="" nrend="" delword="" c8=""/>
</rs:data>
</xml>
)";
