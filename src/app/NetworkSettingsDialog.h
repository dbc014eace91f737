#pragma once
// "网络设置": the proxy every request of the program goes through (updates, the rule trial, the
// forum poster), kept in "sysset.ini", and a "测试" that fetches an address through it.
#include <QDialog>

#include <string>

#include "net/ProxySettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class NetworkSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `iniPath`: the settings file the proxy is read from and saved to.
    explicit NetworkSettingsDialog(std::string iniPath, QWidget* parent = nullptr);

    // What the fields say now.
    ProxySettings Proxy() const;

    QComboBox* KindBox = nullptr;
    QLineEdit* HostEdit = nullptr;
    QSpinBox* PortBox = nullptr;
    QLineEdit* UserEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLineEdit* TestAddressEdit = nullptr;
    QPushButton* TestButton = nullptr;
    QLabel* TestResult = nullptr;

public slots:
    // Saves and closes; a file that cannot be written keeps the window open and says so.
    void accept() override;

private:
    void KindChanged();
    void StartTest();

    std::string iniPath_;
};
