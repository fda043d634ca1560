#pragma once

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QFont;
class QKeySequence;
class QMainWindow;
class QMenu;
class QPoint;
class QString;
class QToolBar;
class QToolButton;
class TFileList;

// What the menus, the list menu and the toolbar ask the window to do.
enum class Command
{
    AddFiles,
    AddFolder,
    Delete,
    Clear,
    FileProperties,
    Exit,
    Convert,
    Stop,
    Settings,
    HelpContents,
    CheckUpdates,
    ShowLog,
    Pause, // Resume while paused
    OpenList,
    SaveList
};

// The window's commands as a person gives them: the main menus, the list's menu and the toolbar's
// buttons. Each item names a Command, and every item goes to one handler.
class WindowCommands : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(WindowCommands)

public:
    using Handler = std::function<void(Command)>;

    // Fills the window's menu bar and the toolbar; the object is a child of the window.
    WindowCommands(QMainWindow *window, QToolBar *toolbar, Handler handler);

    // The main menu's item of this caption, its mnemonic marks left out; null when there is none.
    QAction *actionFor(const QString &caption) const;
    const QList<QAction *> &actions() const { return m_actions; }
    const QList<QToolButton *> &toolButtons() const { return m_toolButtons; }
    // Convert is enabled while no batch runs, Stop while a batch or a scan does, Pause while a batch
    // runs.
    void showBusy(bool batchRunning, bool busy);
    // Pause reads Resume while the batch is paused.
    void showPaused(bool paused);
    // Pause and Resume, on the menu item and the toolbar button.
    static QKeySequence pauseKey();
    // Save List is enabled while the list has rows.
    void showListFilled(bool filled);
    // The list's menu, its track menu filled and its log item enabled for the list's selected row.
    void popupListMenu(TFileList *files, const QPoint &globalPos);

private:
    // An action or tool button and the command it gives.
    struct Trigger
    {
        QObject *trigger;
        Command command;
    };

    void setupMenus(QMainWindow *window);
    void setupToolsMenu();
    void setupListMenu(QMainWindow *window);
    void setupToolbar(QToolBar *toolbar);
    void fitCaptions(QFont face);
    void connectTriggers();
    QAction *addAction(QMenu *menu, const QString &caption, const QKeySequence &key, const QString &icon,
                       Command command);

    Handler m_handler;
    std::vector<Trigger> m_triggers;
    QList<QAction *> m_actions; // of the main menu
    QList<QToolButton *> m_toolButtons;
    QStringList m_designedCaptions; // each tool button's caption in the program's own English
    QMenu *m_listMenu = nullptr;
    QMenu *m_trackMenu = nullptr;   // the selected row's audio streams
    QAction *m_logAction = nullptr; // the selected row's encoder log
    QMenu *m_toolsMenu = nullptr;
    QAction *m_pauseAction = nullptr;
    QToolButton *m_pauseButton = nullptr;
};
