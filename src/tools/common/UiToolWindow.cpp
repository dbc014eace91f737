/*
 * Holds what the tool dialogs share: a caption helper, the standard layout and button row, and
 * busy handling. SetBusyControls lists the controls, and SetBusy toggles them along with busy_.
 * reject and closeEvent check busy_ so the dialog stays open while work runs. ShowChapterProgress
 * writes to the main window's status panels and processes events, so the window repaints during a
 * long export.
 */
#include "tools/common/UiToolWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolkit/ErrorReport.h"

QLabel* BuddyLabel(const QString& caption, QWidget* control)
{
    // The label starts without a parent and gets one when the caller adds it to a layout.
    auto* label = new QLabel(caption);
    label->setBuddy(control);
    control->setAccessibleName(caption);
    return label;
}

ToolWindow::ToolWindow(ToolHost& host, QWidget* parent) : QDialog(parent), host_(host) {}

QVBoxLayout* ToolWindow::NewWindowLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(10);
    return layout;
}

QHBoxLayout* ToolWindow::NewOkCancelRow(QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("确定"));
    cancel = new QPushButton(QStringLiteral("取消"));
    // Enter presses ok. cancel is not auto-default, so focusing it does not take over that role.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void ToolWindow::SetBusyControls(std::initializer_list<QWidget*> controls)
{
    // Replaces any earlier list; SetBusy touches exactly these controls.
    busyControls_.assign(controls.begin(), controls.end());
}

void ToolWindow::SetBusy(bool busy)
{
    busy_ = busy;
    for (QWidget* control : busyControls_)
        control->setEnabled(!busy);
}

void ToolWindow::ShowChapterProgress(int number, int total, const std::string& title)
{
    host_.ShowStatus(0, Utf8ToGb("正在处理 ") + title);
    host_.ShowStatus(1, std::to_string(number) + "/" + std::to_string(total));
    // Lets repaints and user input through during the export. A close attempt that arrives now
    // reaches reject or closeEvent and is refused while busy_ is set.
    QCoreApplication::processEvents();
}

void ToolWindow::reject()
{
    if (!busy_)
        QDialog::reject();
}

void ToolWindow::closeEvent(QCloseEvent* event)
{
    ReportErrors(host_.UserPrompts(), [&] {
        // Ignoring the event keeps the window open until the work ends.
        if (busy_)
            event->ignore();
        else
            QDialog::closeEvent(event);
    });
}
