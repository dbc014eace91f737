#include "app/TaloranApplication.h"

#include <QtGlobal>

#include <exception>

#include "toolkit/Prompts.h"
#include "toolkit/TextCodec.h"

TaloranApplication::TaloranApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TaloranApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report(nullptr);
    }
    return false;
}

void TaloranApplication::Report(const char* what)
{
    const std::string text = what ? std::string(what) : Utf8ToGb("未知错误");
    // The error box runs an event loop of its own; an error inside it is only logged.
    if (!prompts_ || reporting_) {
        qWarning("Unhandled error: %s", GbToUtf8(text).c_str());
        return;
    }
    reporting_ = true;
    prompts_->ReportError(text);
    reporting_ = false;
}
