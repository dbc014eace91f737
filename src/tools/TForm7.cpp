/*
 * Sets up the forum poster dialog. Open only keeps a copy of the book and leaves the title as it
 * is.
 */
#include "tools/TForm7.h"

TForm7::TForm7(ToolHost& host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("自动发帖"));
    resize(600, 440);
}

void TForm7::Open(const TMType& book)
{
    book_ = book;
}
