#pragma once
// What the tools' windows share: captions that name their controls, and the modal window that
// runs a long export on the user-interface thread while showing its progress in the main
// window's status bar, and cannot be closed meanwhile.
#include <QDialog>

#include <initializer_list>
#include <string>
#include <vector>

#include "toolkit/TextCodec.h"
#include "tools/common/ToolHost.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A caption for `control`: its buddy (Alt+letter and a click reach the control), and the name
// the accessibility bus knows the control by.
QLabel* BuddyLabel(const QString& caption, QWidget* control);

class ToolWindow : public QDialog {
    Q_OBJECT
public:
    ToolWindow(ToolHost& host, QWidget* parent = nullptr);

public slots:
    // Esc and the frame's close button do nothing while the work runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

    // The window's outer layout, with the margins and spacing all tool windows share.
    QVBoxLayout* NewWindowLayout();
    // The row of "确定" (the default button) and "取消" at the foot of the window.
    QHBoxLayout* NewOkCancelRow(QPushButton*& ok, QPushButton*& cancel);

    // The controls that are disabled while the work runs.
    void SetBusyControls(std::initializer_list<QWidget*> controls);
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }

    // Runs `work` with the window busy. When it raises, the status bar says `failedUtf8` and
    // the error goes on to the caller (the handler guard shows it).
    template <class Work>
    auto RunBusy(const char* failedUtf8, Work&& work)
    {
        SetBusy(true);
        try {
            auto result = work();
            SetBusy(false);
            return result;
        } catch (...) {
            SetBusy(false);
            host_.ShowStatus(0, Utf8ToGb(failedUtf8));
            throw;
        }
    }

    // Progress of the work: the chapter being worked on and the count, with the window kept
    // responsive (repaints; the close attempts are refused).
    void ShowChapterProgress(int number, int total, const std::string& title);

    ToolHost& host_;

private:
    std::vector<QWidget*> busyControls_;
    bool busy_ = false;
};
