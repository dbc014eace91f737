#pragma once
// The application object. Handlers are connected through ConnectGuarded, but an error can also
// escape an overridden event function; the last line of defence is here, where every event is
// delivered: such an error is shown in an error box and the event loop goes on.
#include <QApplication>

class Prompts;

class TaloranApplication : public QApplication {
public:
    TaloranApplication(int& argc, char** argv);

    // Where escaped errors are shown; without prompts they are written to the Qt log.
    void SetPrompts(Prompts* prompts) { prompts_ = prompts; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Report(const char* what);

    Prompts* prompts_ = nullptr;
    bool reporting_ = false;
};
