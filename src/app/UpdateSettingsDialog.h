#pragma once
// "更新设置": the start-up update, the update every N hours, and whether closing the window
// keeps the program in the tray.
#include <QDialog>

#include "engine/UpdateScheduler.h"

class QCheckBox;
class QSpinBox;

class UpdateSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateSettingsDialog(QWidget* parent = nullptr);

    void SetValues(const UpdateSchedule& schedule, bool keepInTray);
    UpdateSchedule Schedule() const;
    bool KeepInTray() const;

    QCheckBox* AtStartup() const { return atStartup_; }
    QCheckBox* Every() const { return every_; }
    QSpinBox* Hours() const { return hours_; }
    QCheckBox* Tray() const { return tray_; }

private:
    QCheckBox* atStartup_ = nullptr;
    QCheckBox* every_ = nullptr;
    QSpinBox* hours_ = nullptr;
    QCheckBox* tray_ = nullptr;
};
