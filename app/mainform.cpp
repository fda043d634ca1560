/*
 * Builds the main window and runs its life from start to close. The constructor creates the queue,
 * batch engine, list model and folder scan, lays out the controls, then calls FormCreate, which
 * restores the stored layout and chooses between an interactive start and an unattended one. The
 * toolbar commands and the output panel's controls reach their handlers through runGuarded.
 * Closing first asks FormCloseQuery, which refuses while a batch or a scan runs, then FormClose
 * keeps the list, stores the layout and saves the settings. endApplication ends the program
 * through a queued call on the event loop.
 */
#include "mainform.h"
#include "queuemodel.h"

#include "application.h"
#include "filelist.h"
#include "folderscan.h"
#include "ignoredcountlabel.h"
#include "outputpanel.h"
#include "settingsform.h"

#include "batch/conversionqueue.h"
#include "batch/queuekeeper.h"
#include "batch/unattendedrun.h"
#include "mediainfo/properties.h"
#include "platform/dialogs.h"
#include "platform/environment.h"
#include "platform/exception.h"
#include "platform/taskbarprogress.h"
#include "platform/versioninfo.h"
#include "update/checkpad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include <iterator>

// Resources of a static library are registered by hand.
static void initIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace {
// Maps a bare name to an SVG in the icons resource, e.g. "name" becomes ":/icons/name.svg".
QIcon icon(const QString &name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}
} // namespace

Tmainform::Tmainform(config &settings, const QStringList &arguments, const RunOverrides &overrides,
                     QWidget *parent)
    : QMainWindow(parent), m_settings(settings)
{
    // Registers the icon resources before icon() below looks any of them up.
    initIcons();
    // FormCreate replaces this title with the product name and file version read from the
    // executable.
    setWindowTitle(QStringLiteral("Tolvane"));
    setWindowIcon(icon(QStringLiteral("tolvane")));
    // The layout is drawn for 8 points; without Tahoma the desktop's own face is used at that size.
    QFont face = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                     ? QFont(QStringLiteral("Tahoma"))
                     : QApplication::font();
    face.setPointSize(8);
    setFont(face);
    // The queue comes first because the engine, model and scan below hold references to it, and
    // setupUi needs the model for the file list.
    m_queue = new ConversionQueue(this);
    m_engine = new BatchEngine(*m_queue, m_settings, overrides, this);
    m_model = new QueueModel(*m_queue, this);
    m_scan = new FolderScan(*m_queue, m_settings, this);
    m_ui.setupUi(this, m_settings);
    // Each toolbar or menu command comes back through runCommand, which picks its handler from a
    // table.
    m_commands = new WindowCommands(this, m_ui.toolbar, [this](Command command) { runCommand(command); });
    connectControls();
    statusBar()->setSizeGripEnabled(true);
    m_ignoredLabel = new IgnoredCountLabel(statusBar());
    // Wide enough at first for the longest format name to show whole; the box grows with the window.
    const QComboBox *formatBox = m_ui.output->formatBox();
    // How much wider the format box asks to be than it is now, never negative; e.g. a size hint of
    // 180 against a width of 150 adds 30 to the window's width.
    const int formatNameWidth = qMax(0, formatBox->sizeHint().width() - formatBox->width());
    // The client area as drawn, plus the menu bar and the status bar, so the client starts at its
    // design height.
    resize(MainWindowUi::designClient.width() + formatNameWidth, MainWindowUi::designClient.height() +
                                                                     menuBar()->sizeHint().height() +
                                                                     statusBar()->sizeHint().height());
    setMinimumSize(420, 290);
    FormCreate(arguments);
}

Tmainform::~Tmainform() = default;

void Tmainform::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Moves the controls to where their anchors put them for the new size.
    m_ui.applyAnchors();
}

void Tmainform::connectControls()
{
    // Wraps a member handler in a slot that runs it through runGuarded; the handler is captured by
    // value, so the slot stays usable after this function returns.
    const auto guarded = [this](Handler handler) {
        return [this, handler] { runGuarded([&] { (this->*handler)(); }); };
    };
    const OutputPanel *output = m_ui.output;
    connect(output->formatBox(), &QComboBox::activated, this, guarded(&Tmainform::formatboxChange));
    connect(output->encoderOptionsButton(), &QPushButton::clicked, this,
            guarded(&Tmainform::showEncoderOptions));
    connect(output->moreFormatsLink(), &QLabel::linkActivated, this, guarded(&Tmainform::openMoreFormats));
    connect(output->browseButton(), &QPushButton::clicked, this, guarded(&Tmainform::selectpathClick));
    connect(output->openFolderButton(), &QPushButton::clicked, this, guarded(&Tmainform::openfolderClick));
    // connectBatch ends by setting the Convert or Stop state once.
    connectQueue();
    connectBatch();
}

// Indexes the handler table by the command's value, so the table must list the handlers in
// Command's order; the static_assert catches a count mismatch, such as a new command after
// SaveList with no handler, but not a reordering.
void Tmainform::runCommand(Command command)
{
    // In the order of Command.
    static constexpr Handler handlers[] = {&Tmainform::AddFiles,
                                           &Tmainform::AddFolder,
                                           &Tmainform::Delete,
                                           &Tmainform::Clear,
                                           &Tmainform::showFileProperties,
                                           &Tmainform::exitApplication,
                                           &Tmainform::Convert,
                                           &Tmainform::Cancel,
                                           &Tmainform::settingsbuttonClick,
                                           &Tmainform::showHelpContents,
                                           &Tmainform::checkForUpdates,
                                           &Tmainform::showLog,
                                           &Tmainform::pauseOrResume,
                                           &Tmainform::openList,
                                           &Tmainform::saveList};
    static_assert(std::size(handlers) == size_t(Command::SaveList) + 1);
    const Handler handler = handlers[int(command)];
    runGuarded([this, handler] { (this->*handler)(); });
}

void Tmainform::popupListMenu(const QPoint &globalPos)
{
    m_commands->popupListMenu(m_ui.files, globalPos);
}

void Tmainform::FormCreate(const QStringList &arguments)
{
    setAcceptDrops(true);
    // The version resource is read from the executable; its FileVersion goes into the title and is
    // also kept for versionText.
    m_versionInfo = std::make_unique<TFileVersionInfo>(QCoreApplication::applicationFilePath());
    setWindowTitle(m_versionInfo->value(QStringLiteral("ProductName")) + QLatin1Char(' ') +
                   m_versionInfo->value(QStringLiteral("FileVersion")));
    m_versionText = m_versionInfo->value(QStringLiteral("FileVersion"));
    // Restores the window and list geometry stored in the settings; FormClose stores them back.
    m_layout.apply(this, m_ui.files, m_settings);
    // Fills the output folder and format from the settings.
    m_ui.output->showStored();
    // Outputs beside their sources need no folder; the settings window keeps this once it is made.
    setOutputFolderEnabled(!m_settings.samefolder);
    // Made in both modes, so checkForUpdates always has m_updater until FormClose deletes it.
    createUpdater();

    // The unattended switch counts only first; anywhere else it is a name like the others.
    const bool automate =
        !arguments.isEmpty() && arguments.constFirst().toUpper() == QLatin1String("/AUTOMATE");
    // The list of the last window comes first, then what this start was given.
    if (!automate) {
        // The keeper works in the state folder; open() loads the last window's list and returns a
        // message, empty when there is nothing to tell.
        m_keeper = new QueueKeeper(*m_queue, Environment::stateFolder(), this);
        connect(m_keeper, &QueueKeeper::failed, this,
                [this](const QString &text) { statusBar()->showMessage(text); });
        if (const QString told = m_keeper->open(); !told.isEmpty())
            statusBar()->showMessage(told);
    }
    // In an unattended run the switch itself is skipped; e.g. the arguments "/AUTOMATE" and
    // "a.wav" add only a.wav.
    for (qsizetype i = automate ? 1 : 0; i < arguments.size(); ++i)
        addArgument(arguments.at(i));
    if (automate) {
        m_run = new UnattendedRun(*m_queue, *m_engine, this);
        connect(m_run, &UnattendedRun::ended, this, [this](int code) {
            // Closed normally so the settings are saved; the run ends even if the window was never
            // shown, or is still being created when the batch ends at once.
            m_automateExitCode = code;
            if (m_run->endsByClosing())
                close();
            endApplication(code);
        });
    } else {
        // The engine may ask questions through dialogs only in an interactive run.
        m_engine->setQuestions(&m_questions);
        // Only an interactive run shows progress on the task bar, through showOnTaskbar and
        // batchFinished.
        m_taskbar = new TaskbarProgress::Entry(QStringLiteral("com.morvexa.Tolvane"), this);
    }
    // Starts a scan of any folders the arguments named; with none, it reports ignored files and,
    // in an unattended run, tells the run that its queue is complete.
    processfolder();
}

void Tmainform::takeHandedFiles(const QStringList &files, const QString &activationToken)
{
    for (const QString &file : files)
        addArgument(file);
    // Scans any folders among the handed names, as at start.
    processfolder();
    if (isMinimized())
        showNormal();
    raise();
    // Qt's Wayland plugin hands the compositor the token it finds here, once, with the activation.
    if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    activateWindow();
}

// Allows closing only while neither a batch nor a folder scan runs; otherwise it warns and
// refuses.
bool Tmainform::FormCloseQuery()
{
    if (!isBusy())
        return true;
    Dialogs::message(this, tr("Operation in progress. Please wait..."), tr("Operation in progress"),
                     Dialogs::Icon::Warning);
    return false;
}

void Tmainform::closeEvent(QCloseEvent *event)
{
    // m_closing turns away a second close, e.g. one from endAfterSignal or the unattended run, so
    // nothing is saved twice.
    if (m_closing || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    FormClose();
    event->accept();
}

void Tmainform::FormClose()
{
    // A keeper exists only in an interactive run; the keeplist setting is passed to its close.
    if (m_keeper)
        m_keeper->close(m_settings.keeplist);
    // Stored before SaveConfig, so the saved settings include the geometry.
    m_layout.store(this, m_ui.files, m_settings);
    // A failed save is reported and does not stop the window from closing.
    try {
        SaveConfig(m_settings);
    } catch (const Exception &e) {
        Dialogs::message(this, errorReportText(e.message()), QStringLiteral("Tolvane"), Dialogs::Icon::Error);
    }
    // Both pointers are reset after deletion, so settingsForm() would make a new window rather
    // than reach a deleted one.
    delete m_settingsForm;
    m_settingsForm = nullptr;
    delete m_updater;
    m_updater = nullptr;
}

void Tmainform::exitApplication()
{
    close();
}

void Tmainform::formatboxChange()
{
    // Keeps the chosen format's index in the settings at once.
    m_ui.output->storeFormat();
}

void Tmainform::showEncoderOptions()
{
    // Settings pages after the first follow the format list, so format index 0 opens page 1.
    settingsForm()->selectPage(m_ui.output->formatBox()->currentIndex() + 1);
    settingsbuttonClick();
}

void Tmainform::settingsbuttonClick()
{
    settingsForm()->showCentred();
}

Tsettingsform *Tmainform::settingsForm()
{
    // Made on first use and kept; FormClose deletes it.
    if (!m_settingsForm)
        m_settingsForm = new Tsettingsform(this, m_settings);
    return m_settingsForm;
}

void Tmainform::setOutputFolderEnabled(bool enabled)
{
    m_ui.output->setFolderEnabled(enabled);
}

void Tmainform::selectpathClick()
{
    m_ui.output->chooseFolder();
}

void Tmainform::openfolderClick()
{
    m_ui.output->openFolder();
}

void Tmainform::endApplication(int exitCode)
{
    // exitRequested tells callers that the program is ending.
    m_exitRequested = true;
    // Queued, so it also works while the window is still being created.
    QMetaObject::invokeMethod(
        qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
