#include "app/QtPrompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "toolkit/TextCodec.h"

QWidget* QtPrompts::Owner() const
{
    // A box belongs to the window the user is working in. The rule editor stays on top of the
    // main window, so a box owned by the main window would open hidden behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return parent_;
}

bool QtPrompts::AskYesNo(const std::string& text)
{
    return QMessageBox::question(Owner(), QStringLiteral("提示信息"), GbToQString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QtPrompts::Inform(const std::string& text)
{
    QMessageBox::information(Owner(), QApplication::applicationName(), GbToQString(text));
}

void QtPrompts::ReportError(const std::string& text)
{
    QMessageBox::critical(Owner(), QApplication::applicationName(), GbToQString(text));
}

bool QtPrompts::AskText(const std::string& caption, const std::string& label, std::string& value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(Owner(), GbToQString(caption), GbToQString(label),
                                                 QLineEdit::Normal, GbToQString(value), &ok);
    if (ok)
        value = QStringToGb(answer);
    return ok;
}

namespace {

// Qt hands out file names as QStrings; the file system takes the bytes Qt encodes them to.
std::filesystem::path ChosenPath(const QString& chosen)
{
    if (chosen.isEmpty())
        return {};
    return std::filesystem::path(QFile::encodeName(chosen).toStdString());
}

QString PathForDialog(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

}  // namespace

std::filesystem::path QtPrompts::AskOpenFile(const std::string& caption, const std::string& filter)
{
    return ChosenPath(
        QFileDialog::getOpenFileName(Owner(), GbToQString(caption), QString(), GbToQString(filter)));
}

std::filesystem::path QtPrompts::AskSaveFile(const std::string& caption,
                                             const std::filesystem::path& proposed, const std::string& filter)
{
    return ChosenPath(QFileDialog::getSaveFileName(Owner(), GbToQString(caption), PathForDialog(proposed),
                                                   GbToQString(filter), nullptr,
                                                   QFileDialog::DontConfirmOverwrite));
}

std::filesystem::path QtPrompts::AskFolder(const std::string& caption)
{
    return ChosenPath(QFileDialog::getExistingDirectory(Owner(), GbToQString(caption)));
}
