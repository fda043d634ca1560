#pragma once

#include "batch/batchengine.h"
#include "mainwindowui.h"
#include "storedlayout.h"
#include "windowcommands.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class FolderScan;
class IgnoredCountLabel;
class QToolButton;
class QModelIndex;
class QueueModel;
class ConversionQueue;
class QueueKeeper;
class TFileInfo;
class LogWindow;
class TFileVersionInfo;
class Tsettingsform;
class TmGetNewVer;
class UnattendedRun;
namespace TaskbarProgress {
class Entry;
}

// The main window: shows the conversion queue and its batch, and forwards a person's commands to
// them. With "/AUTOMATE" first among the arguments it converts what they name and ends by itself.
class Tmainform : public QMainWindow
{
    Q_DECLARE_TR_FUNCTIONS(Tmainform)

public:
    Tmainform(config &settings, const QStringList &arguments, const RunOverrides &overrides = {},
              QWidget *parent = nullptr);
    ~Tmainform() override;

    // Commands of the menus, buttons and list.
    void AddFiles();
    void AddFolder();
    void Delete();
    void Clear();
    // The list as a playlist: its files added, or the list written as one.
    void openList();
    void saveList();
    void showFileProperties();
    void exitApplication();
    void Convert();
    void Cancel();
    // Pause, or Resume while paused.
    void pauseOrResume();
    void settingsbuttonClick();
    void showEncoderOptions();
    void formatboxChange();
    void selectpathClick();
    void openfolderClick();
    void checkForUpdates();
    void showHelpContents();
    void openMoreFormats();

    // Ways into the list. Each ends with processfolder, which scans the folders they named.
    void addfile(const QString &name);
    void addArgument(const QString &name);
    // Files a later start of the program handed over: listed as command-line names, the window in front
    // (on Wayland only with the activation token that start was given).
    void takeHandedFiles(const QStringList &files, const QString &activationToken = {});
    void queueFolder(const QString &folder);
    void dropNames(const QStringList &names);
    void processfolder();
    void popupListMenu(const QPoint &globalPos);

    // The output folder's controls are idle while outputs go beside their sources.
    void setOutputFolderEnabled(bool enabled);
    const QString &versionText() const { return m_versionText; }
    // The file of the first selected row; empty when none is selected.
    QString selectedSource() const;

    const ConversionQueue &queue() const { return *m_queue; }
    QueueModel *listModel() const { return m_model; }
    BatchEngine &engine() const { return *m_engine; }
    // A batch or a folder scan is running.
    bool isBusy() const;
    // Convert while nothing runs, Stop while a batch or a scan does.
    void showBusy();
    bool isAutomated() const { return m_run != nullptr; }

    // A termination signal: the batch stops as with Stop, then the program saves and ends with
    // 128 + the signal's number.
    void stopForSignal(int signalNumber);
    // The exit code an unattended run ends with, -1 before its batch has ended.
    int automateExitCode() const { return m_automateExitCode; }
    // Ends the program with that exit code without closing the window (nothing is saved).
    void endApplication(int exitCode);
    bool exitRequested() const { return m_exitRequested; }

    // The settings window, made when first asked for: it weighs more than a thousand rows of the list.
    Tsettingsform *settingsForm();
    // The File Properties window, once it has been opened.
    TFileInfo *fileProperties() const { return m_fileInfo; }
    // The selected row's encoder log, in a window of its own.
    void showLog();
    LogWindow *logWindow() const { return m_logWindow; }
    QAction *actionFor(const QString &caption) const { return m_commands->actionFor(caption); }
    QList<QAction *> windowActions() const { return m_commands->actions(); }
    QList<QToolButton *> toolButtons() const { return m_commands->toolButtons(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    using Handler = void (Tmainform::*)();

    void FormCreate(const QStringList &arguments);
    bool FormCloseQuery();
    void FormClose();
    void connectControls();
    void runCommand(Command command);
    void createUpdater();
    void connectQueue();
    void connectBatch();
    QModelIndex rowOf(int id) const;
    void refreshList();
    void showIgnored();
    void onterminate();
    void batchFinished();
    // The batch's progress and files left on the desktop's task bar.
    void showOnTaskbar();
    void endAfterSignal();

    config &m_settings;
    MainWindowUi m_ui;
    WindowCommands *m_commands = nullptr;
    ConversionQueue *m_queue = nullptr;
    QueueKeeper *m_keeper = nullptr; // the window's list kept between runs; none in an unattended run
    QueueModel *m_model = nullptr;
    BatchEngine *m_engine = nullptr;
    DialogQuestions m_questions;
    UnattendedRun *m_run = nullptr;              // only with "/AUTOMATE"
    TaskbarProgress::Entry *m_taskbar = nullptr; // none in an unattended run
    Tsettingsform *m_settingsForm = nullptr;
    TmGetNewVer *m_updater = nullptr;
    TFileInfo *m_fileInfo = nullptr;  // a child of the window, made when first asked for
    LogWindow *m_logWindow = nullptr; // the same
    std::unique_ptr<TFileVersionInfo> m_versionInfo;
    QString m_versionText;
    IgnoredCountLabel *m_ignoredLabel = nullptr;
    FolderScan *m_scan = nullptr;
    bool m_closing = false;
    bool m_exitRequested = false;
    int m_automateExitCode = -1;
    int m_signal = 0; // the termination signal that is ending the program
    StoredLayout m_layout;
};
