#include "windowcommands.h"

#include "application.h"
#include "filelist.h"

#include "launch/tools.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {
QIcon icon(const QString &name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}
} // namespace

WindowCommands::WindowCommands(QMainWindow *window, QToolBar *toolbar, Handler handler)
    : QObject(window), m_handler(std::move(handler))
{
    setupMenus(window);
    setupListMenu(window);
    setupToolbar(toolbar);
    fitCaptions(window->font());
    setupToolsMenu();
    connectTriggers();
}

QAction *WindowCommands::addAction(QMenu *menu, const QString &caption, const QKeySequence &key,
                                   const QString &iconName, Command command)
{
    auto *action = new QAction(caption, menu);
    if (!key.isEmpty())
        action->setShortcut(key);
    if (!iconName.isEmpty())
        action->setIcon(icon(iconName));
    menu->addAction(action);
    m_actions << action;
    m_triggers.push_back({action, command});
    return action;
}

void WindowCommands::setupMenus(QMainWindow *window)
{
    QMenu *file = window->menuBar()->addMenu(QStringLiteral("&File"));
    addAction(file, QStringLiteral("&Add Files..."), QKeySequence(Qt::CTRL | Qt::Key_A),
              QStringLiteral("addfile"), Command::AddFiles);
    addAction(file, QStringLiteral("A&dd Folder"), QKeySequence(Qt::CTRL | Qt::Key_F),
              QStringLiteral("addfolder"), Command::AddFolder);
    addAction(file, QStringLiteral("De&lete Selected"), QKeySequence(Qt::Key_Delete),
              QStringLiteral("delete"), Command::Delete);
    addAction(file, QStringLiteral("&Clear All"), {}, QStringLiteral("clear"), Command::Clear);
    file->addSeparator();
    addAction(file, QStringLiteral("&Open List..."), QKeySequence(Qt::CTRL | Qt::Key_O),
              QStringLiteral("openlist"), Command::OpenList);
    addAction(file, QStringLiteral("&Save List..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
              QStringLiteral("savelist"), Command::SaveList)
        ->setEnabled(false);
    file->addSeparator();
    addAction(file, QStringLiteral("File &Properties"), QKeySequence(Qt::CTRL | Qt::Key_P),
              QStringLiteral("properties"), Command::FileProperties);
    file->addSeparator();
    addAction(file, QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_F4), QStringLiteral("exit"),
              Command::Exit);

    QMenu *action = window->menuBar()->addMenu(QStringLiteral("&Action"));
    addAction(action, QStringLiteral("&Convert"), QKeySequence(Qt::Key_F5), QStringLiteral("convert"),
              Command::Convert);
    addAction(action, QStringLiteral("&Stop"), QKeySequence(Qt::Key_F8), QStringLiteral("stop"),
              Command::Stop);
    // Ctrl+P is File Properties'; Pause has the shift of it, and the keyboard's own Pause key.
    m_pauseAction =
        addAction(action, QStringLiteral("&Pause"), pauseKey(), QStringLiteral("pause"), Command::Pause);
    m_pauseAction->setShortcuts({pauseKey(), QKeySequence(Qt::Key_Pause)});
    action->addSeparator();
    addAction(action, QStringLiteral("S&ettings"), QKeySequence(Qt::CTRL | Qt::Key_S),
              QStringLiteral("settings"), Command::Settings);

    m_toolsMenu = window->menuBar()->addMenu(QStringLiteral("&Tools"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));

    QMenu *help = window->menuBar()->addMenu(QStringLiteral("&Help"));
    addAction(help, QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1), QStringLiteral("help"),
              Command::HelpContents);
    help->addSeparator();
    addAction(help, QStringLiteral("Check &updates..."), {}, QStringLiteral("update"), Command::CheckUpdates);
}

void WindowCommands::setupToolsMenu()
{
    // The companion programs are no commands of the window: each item starts its own.
    for (const CompanionTool &tool : companionTools()) {
        QAction *action = m_toolsMenu->addAction(QIcon(QStringLiteral(":/icons/tool.svg")), tool.caption);
        connect(action, &QAction::triggered, this,
                [tool] { runGuarded([&tool] { runCompanionTool(tool); }); });
        m_actions << action;
    }
}

void WindowCommands::setupListMenu(QMainWindow *window)
{
    // The list menu's shortcuts are shown there but served by the main menu's twins.
    m_listMenu = new QMenu(window);
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    const auto listItem = [this](const QString &caption, const QKeySequence &key, const QString &iconName,
                                 Command command) {
        auto *a = m_listMenu->addAction(icon(iconName), caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        m_triggers.push_back({a, command});
    };
    listItem(QStringLiteral("&Add File..."), QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("addfile"),
             Command::AddFiles);
    listItem(QStringLiteral("&Delete File..."), QKeySequence(Qt::Key_Delete), QStringLiteral("delete"),
             Command::Delete);
    listItem(QStringLiteral("&Clear All"), {}, QStringLiteral("clear"), Command::Clear);
    listItem(QStringLiteral("File &Properties"), QKeySequence(Qt::CTRL | Qt::Key_P),
             QStringLiteral("properties"), Command::FileProperties);
    // Filled for the selected row as the menu opens.
    m_trackMenu = m_listMenu->addMenu(QStringLiteral("Audio &track"));
    m_trackMenu->setObjectName(QStringLiteral("trackMenu"));
    m_logAction = m_listMenu->addAction(QStringLiteral("Show &log\u2026"));
    m_logAction->setObjectName(QStringLiteral("logAction"));
    m_triggers.push_back({m_logAction, Command::ShowLog});
    m_listMenu->addSeparator();
    listItem(QStringLiteral("Con&vert"), QKeySequence(Qt::Key_F5), QStringLiteral("convert"),
             Command::Convert);
    listItem(QStringLiteral("&Help"), QKeySequence(Qt::Key_F1), QStringLiteral("help"),
             Command::HelpContents);
}

void WindowCommands::setupToolbar(QToolBar *toolbar)
{
    const auto button = [this, toolbar](const QString &caption, const QString &iconName, Command command,
                                        const QKeySequence &key = {}) {
        auto *b = new QToolButton(toolbar);
        b->setText(caption);
        b->setToolTip(key.isEmpty()
                          ? caption
                          : QStringLiteral("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText)));
        b->setIcon(icon(iconName));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(57, 52);
        toolbar->addWidget(b);
        m_toolButtons << b;
        m_triggers.push_back({b, command});
    };
    button(QStringLiteral("Add file"), QStringLiteral("addfile"), Command::AddFiles,
           QKeySequence(Qt::CTRL | Qt::Key_A));
    button(QStringLiteral("Add folder"), QStringLiteral("addfolder"), Command::AddFolder,
           QKeySequence(Qt::CTRL | Qt::Key_F));
    button(QStringLiteral("Delete"), QStringLiteral("delete"), Command::Delete, QKeySequence(Qt::Key_Delete));
    button(QStringLiteral("Clear"), QStringLiteral("clear"), Command::Clear);
    toolbar->addSeparator();
    button(QStringLiteral("Convert"), QStringLiteral("convert"), Command::Convert, QKeySequence(Qt::Key_F5));
    button(QStringLiteral("Stop"), QStringLiteral("stop"), Command::Stop, QKeySequence(Qt::Key_F8));
    button(QStringLiteral("Pause"), QStringLiteral("pause"), Command::Pause, pauseKey());
    m_pauseButton = m_toolButtons.back();
    toolbar->addSeparator();
    button(QStringLiteral("Settings"), QStringLiteral("settings"), Command::Settings,
           QKeySequence(Qt::CTRL | Qt::Key_S));
    button(QStringLiteral("Help"), QStringLiteral("help"), Command::HelpContents, QKeySequence(Qt::Key_F1));
}

void WindowCommands::fitCaptions(QFont face)
{
    // Captions must fit the narrow buttons; a face wider than the designed one gets a smaller size.
    const auto widest = [this](const QFont &font) {
        int w = 0;
        for (QToolButton *b : std::as_const(m_toolButtons))
            w = qMax(w, QFontMetrics(font).horizontalAdvance(b->text()));
        return w;
    };
    while (widest(face) > 49 && face.pointSizeF() > 6)
        face.setPointSizeF(face.pointSizeF() - 0.5);
    for (QToolButton *b : std::as_const(m_toolButtons))
        b->setFont(face);
}

void WindowCommands::connectTriggers()
{
    for (const Trigger &t : m_triggers) {
        const auto run = [this, command = t.command] { m_handler(command); };
        if (auto *action = qobject_cast<QAction *>(t.trigger))
            connect(action, &QAction::triggered, this, run);
        else if (auto *button = qobject_cast<QToolButton *>(t.trigger))
            connect(button, &QToolButton::clicked, this, run);
    }
}

QAction *WindowCommands::actionFor(const QString &caption) const
{
    // Captions are compared without their mnemonic marks.
    for (QAction *a : m_actions) {
        if (QString(a->text()).remove(QLatin1Char('&')) == caption)
            return a;
    }
    return nullptr;
}

QKeySequence WindowCommands::pauseKey()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
}

void WindowCommands::showBusy(bool batchRunning, bool busy)
{
    for (const Trigger &t : m_triggers) {
        auto *widget = qobject_cast<QWidget *>(t.trigger);
        auto *action = qobject_cast<QAction *>(t.trigger);
        const auto enable = [&](bool on) {
            if (widget)
                widget->setEnabled(on);
            if (action)
                action->setEnabled(on);
        };
        if (t.command == Command::Convert)
            enable(!batchRunning);
        else if (t.command == Command::Stop)
            enable(busy);
        else if (t.command == Command::Pause)
            enable(batchRunning);
    }
    if (!batchRunning)
        showPaused(false);
}

void WindowCommands::showPaused(bool paused)
{
    const QString caption = paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
    const QIcon face = icon(paused ? QStringLiteral("resume") : QStringLiteral("pause"));
    m_pauseAction->setText(paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
    m_pauseAction->setIcon(face);
    m_pauseButton->setText(caption);
    m_pauseButton->setIcon(face);
    m_pauseButton->setToolTip(
        QStringLiteral("%1 (%2)").arg(caption, pauseKey().toString(QKeySequence::NativeText)));
}

void WindowCommands::showListFilled(bool filled)
{
    for (const Trigger &t : m_triggers) {
        if (t.command == Command::SaveList)
            static_cast<QAction *>(t.trigger)->setEnabled(filled);
    }
}

void WindowCommands::popupListMenu(TFileList *files, const QPoint &globalPos)
{
    files->fillTrackMenu(m_trackMenu);
    m_logAction->setEnabled(files->selectedIndex() >= 0);
    m_listMenu->popup(globalPos);
}
