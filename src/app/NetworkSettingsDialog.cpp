/*
 * Edits the proxy settings kept in the ini file and tests a connection through them. The
 * constructor builds the form, loads the stored settings into it and sets which fields are
 * enabled. Proxy reads the fields back into a ProxySettings. Both accept (to save) and StartTest
 * (to probe) use it, so a test runs with what is on screen, saved or not.
 */
#include "app/NetworkSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

#include "net/HttpTransport.h"
#include "toolkit/IniFile.h"
#include "toolkit/TextCodec.h"

namespace {

QString Q(const std::string& gb)
{
    // Q turns a string in the encoding GbToUtf8 reads into a QString; G goes the other way through
    // Utf8ToGb.
    return QString::fromStdString(GbToUtf8(gb));
}

std::string G(const QString& text)
{
    return Utf8ToGb(text.toStdString());
}

}  // namespace

NetworkSettingsDialog::NetworkSettingsDialog(std::string iniPath, QWidget* parent)
    : QDialog(parent), iniPath_(std::move(iniPath))
{
    setWindowTitle(QStringLiteral("网络设置"));
    auto* form = new QFormLayout;
    KindBox = new QComboBox(this);
    // The item order must follow ProxyKind. The index is cast to ProxyKind in Proxy and a stored
    // kind is cast back to an index below, so inserting an item shifts every kind.
    KindBox->addItems(
        {QStringLiteral("不使用代理"), QStringLiteral("HTTP 代理"), QStringLiteral("SOCKS5 代理")});
    HostEdit = new QLineEdit(this);
    PortBox = new QSpinBox(this);
    PortBox->setRange(1, 65535);
    PortBox->setValue(8080);
    UserEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    TestAddressEdit = new QLineEdit(QStringLiteral("http://www.baidu.com/"), this);
    TestButton = new QPushButton(QStringLiteral("测试"), this);
    TestResult = new QLabel(this);
    TestResult->setWordWrap(true);
    TestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // QFormLayout makes each caption its field's buddy; the names are for readers of the screen
    // that do not follow buddies.
    const struct {
        const char* caption;
        QWidget* field;
    } rows[] = {{"代理类型(&K):", KindBox}, {"代理主机(&H):", HostEdit}, {"端口(&P):", PortBox},
                {"用户名(&U):", UserEdit},  {"密码(&W):", PasswordEdit}, {"测试地址(&A):", TestAddressEdit}};
    for (const auto& row : rows) {
        QString name = QString::fromUtf8(row.caption);
        form->addRow(name, row.field);
        // The part from '(' on, holding the shortcut marker and colon, is cut off, so screen
        // readers hear only the caption's words.
        name.truncate(name.indexOf('('));
        row.field->setAccessibleName(name);
    }
    form->addRow(TestButton);
    TestResult->setAccessibleName(QStringLiteral("测试结果"));
    form->addRow(TestResult);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &NetworkSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NetworkSettingsDialog::reject);
    connect(KindBox, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    connect(TestButton, &QPushButton::clicked, this, [this] { StartTest(); });

    const ProxySettings stored = LoadProxySettings(TIniFile(iniPath_));
    KindBox->setCurrentIndex(static_cast<int>(stored.kind));
    HostEdit->setText(Q(stored.host));
    // A stored port of 0 or less leaves the default 8080 in the box, which accepts only 1 to
    // 65535.
    if (stored.port > 0)
        PortBox->setValue(stored.port);
    UserEdit->setText(Q(stored.user));
    PasswordEdit->setText(Q(stored.password));
    // Called directly because setCurrentIndex emits no change signal when the index is already 0.
    // Without this call the fields would stay enabled with no proxy chosen.
    KindChanged();
}

ProxySettings NetworkSettingsDialog::Proxy() const
{
    ProxySettings proxy;
    proxy.kind = static_cast<ProxyKind>(KindBox->currentIndex());
    // With no proxy, host, port and credentials keep ProxySettings' defaults, whatever the
    // disabled fields still hold.
    if (proxy.kind == ProxyKind::None)
        return proxy;
    proxy.host = G(HostEdit->text().trimmed());
    proxy.port = PortBox->value();
    proxy.user = G(UserEdit->text());
    proxy.password = G(PasswordEdit->text());
    return proxy;
}

void NetworkSettingsDialog::KindChanged()
{
    const bool used = KindBox->currentIndex() != 0;
    for (QWidget* field : {static_cast<QWidget*>(HostEdit), static_cast<QWidget*>(PortBox),
                           static_cast<QWidget*>(UserEdit), static_cast<QWidget*>(PasswordEdit)})
        field->setEnabled(used);
}

void NetworkSettingsDialog::accept()
{
    const ProxySettings proxy = Proxy();
    // If a proxy kind is chosen but InUse rejects the settings, the window stays open with a
    // message instead of saving.
    if (proxy.kind != ProxyKind::None && !proxy.InUse()) {
        TestResult->setText(QStringLiteral("请填写代理主机和端口"));
        return;
    }
    TIniFile file(iniPath_);
    // A failed save also keeps the window open; only a written file closes it through
    // QDialog::accept.
    if (!SaveProxySettings(file, proxy)) {
        TestResult->setText(QStringLiteral("无法写入设置文件 sysset.ini"));
        return;
    }
    QDialog::accept();
}

void NetworkSettingsDialog::StartTest()
{
    const ProxySettings proxy = Proxy();
    const std::string address = G(TestAddressEdit->text().trimmed());
    TestButton->setEnabled(false);
    TestResult->setText(QStringLiteral("正在测试..."));
    // The probe blocks for up to its deadline: it runs on a thread of its own, which outlives
    // the window if need be and then goes by itself.
    auto outcome = std::make_shared<std::string>();
    QThread* probe =
        QThread::create([proxy, address, outcome] { *outcome = ProbeConnection(proxy, address); });
    // The thread deletes itself once it finishes. The second connection has `this` as context, so
    // Qt drops it if the dialog is destroyed first. Otherwise it runs on the dialog's thread,
    // where the label and button may be touched.
    connect(probe, &QThread::finished, probe, &QObject::deleteLater);
    connect(probe, &QThread::finished, this, [this, outcome] {
        TestResult->setText(Q(*outcome));
        TestButton->setEnabled(true);
    });
    probe->start();
}
