#pragma once
// The forum poster's window.
#include <QDialog>

#include "db/Records.h"

class ToolHost;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    TForm7(ToolHost& host, QWidget* parent = nullptr);

    // Takes the book whose chapters are to be posted; shown modally afterwards.
    void Open(const TMType& book);
    const TMType& Book() const { return book_; }

private:
    ToolHost& host_;
    TMType book_;
};
