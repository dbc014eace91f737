#pragma once
// The pattern test tool's window.
#include <QWidget>

class Prompts;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    TForm4(Prompts& prompts, QWidget* parent = nullptr);

private:
    Prompts& prompts_;
};
