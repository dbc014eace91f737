/*
 * Sets up the TXT export dialog. Open keeps a copy of the book to export and shows its name in the
 * title, after converting the stored name through GbToQString.
 */
#include "tools/TForm5.h"

#include "toolkit/TextCodec.h"

TForm5::TForm5(ToolHost& host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("TXT文档制作"));
    resize(520, 360);
}

void TForm5::Open(const TMType& book)
{
    book_ = book;
    setWindowTitle(QStringLiteral("TXT文档制作[") + GbToQString(book.name) + QStringLiteral("]"));
}
