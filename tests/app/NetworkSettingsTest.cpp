// "网络设置": what it saves, and what its "测试" says.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/NetworkSettingsDialog.h"
#include "support/FakeNovelSite.h"
#include "support/ProxyServers.h"
#include "support/TempAppDir.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/IniFile.h"

namespace {

// The dialog lives in an inner scope so it is destroyed before the file is read back. The saved
// proxy is then loaded twice, once by LoadProxySettings and once by a fresh dialog, and both must
// give the same five values.
TEST(NetworkSettingsTest, SavesTheProxyWithAScrambledPasswordAndEveryFieldIsNamed)
{
    TempAppDir dir;
    const std::string ini = dir.File("sysset.ini");
    {
        NetworkSettingsDialog dialog(ini);
        // Only direct children of the dialog that are line edits, combo boxes or spin boxes are
        // checked. The class name in the failure message tells which kind of control lacks an
        // accessible name.
        for (QWidget* field : dialog.findChildren<QWidget*>()) {
            if (field->isWidgetType() &&
                (qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) ||
                 qobject_cast<QSpinBox*>(field)) &&
                field->parentWidget() == &dialog) {
                EXPECT_FALSE(field->accessibleName().isEmpty()) << field->metaObject()->className();
            }
        }
        EXPECT_FALSE(dialog.HostEdit->isEnabled());  // no proxy by default
        // The expected value below shows that index 2 is saved as ProxyKind::Socks5.
        dialog.KindBox->setCurrentIndex(2);
        dialog.HostEdit->setText(QStringLiteral("127.0.0.1"));
        dialog.PortBox->setValue(1080);
        dialog.UserEdit->setText(QStringLiteral("me"));
        dialog.PasswordEdit->setText(QStringLiteral("pa55word"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const ProxySettings saved = LoadProxySettings(TIniFile(ini));
    EXPECT_EQ(saved, (ProxySettings{ProxyKind::Socks5, "127.0.0.1", 1080, "me", "pa55word"}));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(ini, bytes));
    // The whole file is searched as raw bytes, so the password typed above must not appear
    // anywhere in it.
    EXPECT_EQ(bytes.find("pa55word"), std::string::npos);

    NetworkSettingsDialog again(ini);  // shows what is stored
    EXPECT_EQ(again.Proxy(), saved);
}

// Index 1 pairs with the HTTP ProxyServer started here. The port comes from that server because it
// is only known at run time.
TEST(NetworkSettingsTest, TheTestFetchesThroughTheProxyOffTheWindowsThread)
{
    TempAppDir dir;
    FakeNovelSite site;
    site.SetPage("/probe.htm", "<html>ok</html>");
    ProxyServer proxy(ProxyKind::Http);
    NetworkSettingsDialog dialog(dir.File("sysset.ini"));
    dialog.KindBox->setCurrentIndex(1);
    dialog.HostEdit->setText(QStringLiteral("127.0.0.1"));
    dialog.PortBox->setValue(proxy.Port());
    dialog.TestAddressEdit->setText(QString::fromStdString(site.Address("/probe.htm")));

    dialog.TestButton->click();
    EXPECT_FALSE(dialog.TestButton->isEnabled());  // the click returned before the fetch ended
    QElapsedTimer clock;
    clock.start();
    // Events are pumped in 20 ms slices so the finished test can reach the dialog and enable the
    // button again. After 20 s the loop gives up, and the checks below then fail.
    while (!dialog.TestButton->isEnabled() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_TRUE(dialog.TestResult->text().startsWith(QStringLiteral("成功：HTTP/1.1 200 OK")))
        << dialog.TestResult->text().toStdString();
    // The fake site must have seen the probe path exactly once.
    EXPECT_EQ(site.RequestedPaths(), std::vector<std::string>({"/probe.htm"}));
}

}  // namespace
