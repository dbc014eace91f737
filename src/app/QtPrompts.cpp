#include "app/QtPrompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "toolkit/TextCodec.h"

bool QtPrompts::AskYesNo(const std::string& text)
{
    return QMessageBox::question(parent_, QStringLiteral("提示信息"), GbToQString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtPrompts::Inform(const std::string& text)
{
    QMessageBox::information(parent_, QApplication::applicationName(), GbToQString(text));
}

void QtPrompts::ReportError(const std::string& text)
{
    QMessageBox::critical(parent_, QApplication::applicationName(), GbToQString(text));
}

bool QtPrompts::AskText(const std::string& caption, const std::string& label, std::string& value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, GbToQString(caption), GbToQString(label),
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
    return ChosenPath(QFileDialog::getOpenFileName(parent_, GbToQString(caption), QString(),
                                                   GbToQString(filter)));
}

std::filesystem::path QtPrompts::AskSaveFile(const std::string& caption,
                                             const std::filesystem::path& proposed,
                                             const std::string& filter)
{
    return ChosenPath(QFileDialog::getSaveFileName(parent_, GbToQString(caption),
                                                   PathForDialog(proposed), GbToQString(filter),
                                                   nullptr, QFileDialog::DontConfirmOverwrite));
}

std::filesystem::path QtPrompts::AskFolder(const std::string& caption)
{
    return ChosenPath(QFileDialog::getExistingDirectory(parent_, GbToQString(caption)));
}
