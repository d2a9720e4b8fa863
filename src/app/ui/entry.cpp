#include "app/ui/entry.h"

#include "app/desktop_integration.h"
#include "app/info_base.h"
#include "app/program_dir.h"
#include "app/ui/Wait.h"
#include "app/ui/app_windows.h"
#include "app/ui/start.h"
#include "data/errors.h"
#include "data/guarded.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "data/registry_store.h"
#include "data/services.h"
#include "data/settings.h"
#include "platform/fonts.h"
#include "platform/qt_dialogs.h"
#include "platform/resources.h"
#include "platform/tray_icon.h"
#include "sheet/ui/Torg5.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace torgal {

namespace {

// The program's private font, registered for the run when it lies in the program directory.
class PrivateFont {
public:
    explicit PrivateFont(const Locations& loc) {
        const QString path = loc.programFile(QStringLiteral("SSERIFE0.fon"));
        if (QFileInfo::exists(path))
            id_ = QFontDatabase::addApplicationFont(path);
    }
    ~PrivateFont() {
        if (id_ >= 0)
            QFontDatabase::removeApplicationFont(id_);
    }

private:
    int id_ = -1;
};

// Qt's own texts (standard buttons, colour, font and file dialogs) in Russian, from the
// translations installed with the Qt packages. Without them those texts stay English.
void loadQtTranslations(QTranslator& translator) {
    if (!translator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qWarning("Qt translations qtbase_ru.qm not found in %s",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

} // namespace

int runProgram(QApplication& app, const EntryHooks& hooks) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator qtTexts;
    loadQtTranslations(qtTexts);
    QCoreApplication::installTranslator(&qtTexts);
    initResources();
    installFontSubstitutes();

    QtDialogs qtDialogs;
    Dialogs& dialogs = hooks.dialogs ? *hooks.dialogs : qtDialogs;
    SystemClock clock;
    Locations locations;
    Services services{locations, dialogs, clock};

    try {
        // 1. No base chosen yet; the private font for the run.
        locations.clearBase();
        PrivateFont font(locations);

        // 2. The application's title and icon. The name is what the task bar and untitled windows show
        // (and the window class); no display name, which X11 would append to every window's caption.
        app.setApplicationName(QStringLiteral("Торгаль 1.5"));
        app.setDesktopFileName(QStringLiteral("torgal"));
        app.setWindowIcon(applicationIcon());

        // A missing program directory is made ready here, so that every way of starting the
        // program (menu entry, terminal, run command) finds the same bases. A failure ends the
        // program with its message before anything else is written.
        prepareProgramDir(locations.programDir(), clock.today());

        // 3. Is the chooser wanted?
        bool chooserWanted = true;
        {
            const IniFile ini = settings::fileFor(locations, settings::start::Show);
            if (ini.exists())
                chooserWanted = settings::read(ini, settings::start::Show);
        }

        // 4. First-run set-up of the machine.
        RegistryStore registry;
        XdgDesktopIntegration desktop(QStringLiteral(":/icons/torgal-256.png"));
        firstRunSetup(registry, locations.programDir(), QApplication::applicationFilePath(), desktop);

        // 5. The information-base chooser; Cancel ends the program before any table is touched.
        std::unique_ptr<TfmStart> chooser;
        if (chooserWanted) {
            chooser = std::make_unique<TfmStart>(services);
            if (chooser->failed())
                return 0;
            chooser->show();
            chooser->repaint();
            const bool ok = hooks.runChooser ? hooks.runChooser(*chooser) : chooser->exec() == QDialog::Accepted;
            chooser->hide();
            if (!ok)
                return 0;
        }

        // 6. The wait window, painted before the long load.
        auto wait = std::make_unique<TFormWait>();
        wait->centreOn(nullptr);
        wait->showAndRepaint();

        // 7. The main window: the base is opened and checked, then the sheet is loaded.
        BaseTables tables;
        BaseLock lock;
        QString detail;
        const QString failure = openBase(locations, chooserWanted, chooser ? chooser->selectedBase() : QString(),
                                         chooser ? chooser->chosenDir() : QString(), tables, lock, &detail);
        if (!failure.isEmpty()) {
            wait.reset();
            dialogs.error(messageWithDetail(failure, detail));
            return 0;
        }
        std::unique_ptr<TForm1> main;
        if (!guarded(dialogs, [&] { main = std::make_unique<TForm1>(services, tables, *wait, AppWindows::make); }))
            return 0;
        if (!hooks.dialogs)
            qtDialogs.setParent(main.get());

        // 8. The wait window goes.
        wait.reset();

        // 9. The message loop, until the main window is closed.
        main->setMinimumSize(660, 460);
        main->showMaximized();
        // The program ends with the main window's close sequence, not when the last visible window
        // closes: with the main window hidden in the tray, closing a message box must not end it.
        app.setQuitOnLastWindowClosed(false);
        QObject::connect(main.get(), &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        if (hooks.mainWindowShown)
            QTimer::singleShot(0, main.get(), [&] { hooks.mainWindowShown(*main); });
        const int code = app.exec();

        // 10. Teardown: the main window (and its tray icon), the font, the base name.
        main.reset();
        locations.clearBase();
        return code;
    } catch (const std::exception& e) {
        reportError(dialogs, e);
        return 1;
    }
}

} // namespace torgal
