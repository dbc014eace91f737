// Process start: the Chinese translations of Qt's own dialogs, AppDir, then the windows.
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

#include "app/QtPrompts.h"
#include "app/TForm1.h"
#include "app/TaloranApp.h"
#include "app/TaloranApplication.h"
#include "toolkit/AppDir.h"
#include "toolkit/LibraryLocation.h"
#include "toolkit/TextCodec.h"

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TaloranApplication app(argc, argv);

    // Standard buttons and dialogs speak Chinese like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    // A system-wide install keeps the library in the user's data folder, where scripts/run puts
    // a private install too.
    const std::filesystem::path programFolder(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    const std::filesystem::path userFolder(
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .toStdString() +
        "/taloran");
    const std::filesystem::path libraryFolder = ChooseLibraryFolder(programFolder, userFolder);
    std::string error;
    if (!ProvideLibraryFolder(programFolder, libraryFolder, &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Taloran"), GbToQString(error));
        return 1;
    }
    SetAppDir(libraryFolder.string());

    QtPrompts prompts;
    app.SetPrompts(&prompts);
    TaloranApp taloran(prompts);
    prompts.SetParent(taloran.Form1());
    taloran.Show();
    return app.exec();
}
