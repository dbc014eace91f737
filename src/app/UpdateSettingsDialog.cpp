/*
 * Edits an UpdateSchedule and the keep-in-tray flag through three check boxes and an hours spin
 * box. SetValues loads the values into the controls, and Schedule and KeepInTray read them back.
 * The interval box is enabled only while timed updates are checked.
 */
#include "app/UpdateSettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

UpdateSettingsDialog::UpdateSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateSettingsDialog"));
    setWindowTitle(QStringLiteral("更新设置"));

    atStartup_ = new QCheckBox(QStringLiteral("启动时更新全部书籍"), this);
    every_ = new QCheckBox(QStringLiteral("运行时定时更新全部书籍"), this);
    auto* hoursLabel = new QLabel(QStringLiteral("间隔(小时)(&H):"), this);
    hours_ = new QSpinBox(this);
    // Hours below 1 are not offered; Schedule reports a value of 0 to mean that timed updates are
    // off.
    hours_->setRange(1, UpdateSchedule::kMaxHours);
    hours_->setAccessibleName(QStringLiteral("间隔(小时)"));
    hoursLabel->setBuddy(hours_);
    tray_ = new QCheckBox(QStringLiteral("关闭窗口时保留在系统托盘"), this);

    auto* interval = new QHBoxLayout;
    interval->addSpacing(20);
    interval->addWidget(hoursLabel);
    interval->addWidget(hours_);
    interval->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setChecked emits toggled only when the state changes, so SetValues also sets the enabled
    // state directly.
    connect(every_, &QCheckBox::toggled, hours_, &QWidget::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(atStartup_);
    layout->addWidget(every_);
    layout->addLayout(interval);
    layout->addWidget(tray_);
    layout->addWidget(buttons);
    SetValues({}, false);
}

void UpdateSettingsDialog::SetValues(const UpdateSchedule& schedule, bool keepInTray)
{
    atStartup_->setChecked(schedule.atStartup);
    every_->setChecked(schedule.everyHours > 0);
    // A schedule with everyHours 0 still shows 6 in the disabled box, so ticking the box starts
    // from 6 hours and not from 1.
    hours_->setValue(schedule.everyHours > 0 ? schedule.everyHours : 6);
    hours_->setEnabled(schedule.everyHours > 0);
    tray_->setChecked(keepInTray);
}

UpdateSchedule UpdateSettingsDialog::Schedule() const
{
    return {.atStartup = atStartup_->isChecked(), .everyHours = every_->isChecked() ? hours_->value() : 0};
}

bool UpdateSettingsDialog::KeepInTray() const
{
    return tray_->isChecked();
}
