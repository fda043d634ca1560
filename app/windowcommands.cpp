/*
 * Builds the main window's commands: the menu bar, a context menu for the file list, a toolbar of
 * fixed-size buttons and a Tools menu of companion programs. Each menu item or button made for a
 * command is recorded as a trigger that pairs it with its Command. connectTriggers, run last in
 * the constructor, connects every recorded trigger to the one handler. showBusy, showPaused and
 * showListFilled later walk those triggers, or the stored pause action and button, to keep
 * enabling and captions in step with the batch. Tools items skip the handler and start their
 * program directly.
 */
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

// The order matters: setupToolsMenu fills the menu that setupMenus made, fitCaptions needs the
// buttons and designed captions that setupToolbar recorded, and connectTriggers connects only the
// triggers recorded before it runs.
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

// Each main-menu action goes into m_actions, where actionFor finds it by caption, and into
// m_triggers, where connectTriggers and the state methods reach it. An empty key or icon name
// leaves that property unset.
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
    QMenu *file = window->menuBar()->addMenu(tr("&File"));
    addAction(file, tr("&Add Files..."), QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("addfile"),
              Command::AddFiles);
    addAction(file, tr("A&dd Folder"), QKeySequence(Qt::CTRL | Qt::Key_F), QStringLiteral("addfolder"),
              Command::AddFolder);
    addAction(file, tr("De&lete Selected"), QKeySequence(Qt::Key_Delete), QStringLiteral("delete"),
              Command::Delete);
    addAction(file, tr("&Clear All"), {}, QStringLiteral("clear"), Command::Clear);
    file->addSeparator();
    addAction(file, tr("&Open List..."), QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("openlist"),
              Command::OpenList);
    // Save List starts disabled; showListFilled enables it once the list has rows.
    addAction(file, tr("&Save List..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
              QStringLiteral("savelist"), Command::SaveList)
        ->setEnabled(false);
    file->addSeparator();
    addAction(file, tr("File &Properties"), QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("properties"),
              Command::FileProperties);
    file->addSeparator();
    addAction(file, tr("E&xit"), QKeySequence(Qt::ALT | Qt::Key_F4), QStringLiteral("exit"), Command::Exit);

    QMenu *action = window->menuBar()->addMenu(tr("&Action"));
    addAction(action, tr("&Convert"), QKeySequence(Qt::Key_F5), QStringLiteral("convert"), Command::Convert);
    addAction(action, tr("&Stop"), QKeySequence(Qt::Key_F8), QStringLiteral("stop"), Command::Stop);
    // Ctrl+P is File Properties'; Pause has the shift of it, and the keyboard's own Pause key.
    m_pauseAction = addAction(action, tr("&Pause"), pauseKey(), QStringLiteral("pause"), Command::Pause);
    // setShortcuts replaces the single key that addAction set, so both Ctrl+Shift+P and the Pause
    // key fire the action.
    m_pauseAction->setShortcuts({pauseKey(), QKeySequence(Qt::Key_Pause)});
    action->addSeparator();
    addAction(action, tr("S&ettings"), QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("settings"),
              Command::Settings);

    // Left empty here; setupToolsMenu fills it after the toolbar is built.
    m_toolsMenu = window->menuBar()->addMenu(tr("&Tools"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));

    QMenu *help = window->menuBar()->addMenu(tr("&Help"));
    addAction(help, tr("&Contents"), QKeySequence(Qt::Key_F1), QStringLiteral("help"), Command::HelpContents);
    help->addSeparator();
    addAction(help, tr("Check &updates..."), {}, QStringLiteral("update"), Command::CheckUpdates);
}

void WindowCommands::setupToolsMenu()
{
    // The companion programs are no commands of the window: each item starts its own.
    for (const CompanionTool &tool : companionTools()) {
        QAction *action = m_toolsMenu->addAction(QIcon(QStringLiteral(":/icons/tool.svg")), tool.caption);
        // The outer lambda holds its own copy of the tool, so the inner reference stays valid
        // after the loop's variable is gone.
        connect(action, &QAction::triggered, this,
                [tool] { runGuarded([&tool] { runCompanionTool(tool); }); });
        // Kept in m_actions so actionFor finds it, but not in m_triggers, so showBusy never
        // disables it.
        m_actions << action;
    }
}

void WindowCommands::setupListMenu(QMainWindow *window)
{
    // The list menu's shortcuts are shown there but served by the main menu's twins.
    m_listMenu = new QMenu(window);
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    // These items go only into m_triggers, not m_actions, so actionFor never returns them. With
    // Qt::WidgetShortcut their keys fire only while the menu itself has focus.
    const auto listItem = [this](const QString &caption, const QKeySequence &key, const QString &iconName,
                                 Command command) {
        auto *a = m_listMenu->addAction(icon(iconName), caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        m_triggers.push_back({a, command});
    };
    listItem(tr("&Add File..."), QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("addfile"),
             Command::AddFiles);
    listItem(tr("&Delete File..."), QKeySequence(Qt::Key_Delete), QStringLiteral("delete"), Command::Delete);
    listItem(tr("&Clear All"), {}, QStringLiteral("clear"), Command::Clear);
    listItem(tr("File &Properties"), QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("properties"),
             Command::FileProperties);
    // Filled for the selected row as the menu opens.
    m_trackMenu = m_listMenu->addMenu(tr("Audio &track"));
    m_trackMenu->setObjectName(QStringLiteral("trackMenu"));
    // It has no key or icon; popupListMenu enables it only while a row is selected.
    m_logAction = m_listMenu->addAction(tr("Show &log…"));
    m_logAction->setObjectName(QStringLiteral("logAction"));
    m_triggers.push_back({m_logAction, Command::ShowLog});
    m_listMenu->addSeparator();
    listItem(tr("Con&vert"), QKeySequence(Qt::Key_F5), QStringLiteral("convert"), Command::Convert);
    listItem(tr("&Help"), QKeySequence(Qt::Key_F1), QStringLiteral("help"), Command::HelpContents);
}

void WindowCommands::setupToolbar(QToolBar *toolbar)
{
    // A tip of its own where a language says in the caption less than the tip should (German "Datei").
    const auto button = [this, toolbar](const char *caption, const QString &iconName, Command command,
                                        const QKeySequence &key = {}, const QString &tip = {}) {
        auto *b = new QToolButton(toolbar);
        b->setText(tr(caption));
        // An explicit tip replaces the translated caption. With a key, the key is appended in the
        // platform's notation, as in "Convert (F5)".
        const QString said = tip.isEmpty() ? b->text() : tip;
        b->setToolTip(key.isEmpty()
                          ? said
                          : QStringLiteral("%1 (%2)").arg(said, key.toString(QKeySequence::NativeText)));
        b->setIcon(icon(iconName));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // 57 by 52 pixels as designed; fitCaptions may only make a button wider.
        b->setFixedSize(57, 52);
        toolbar->addWidget(b);
        m_toolButtons << b;
        // The untranslated caption is stored at the same index as its button, which fitCaptions
        // relies on.
        m_designedCaptions << QString::fromUtf8(caption);
        m_triggers.push_back({b, command});
    };
    button(QT_TR_NOOP("Add file"), QStringLiteral("addfile"), Command::AddFiles,
           QKeySequence(Qt::CTRL | Qt::Key_A), tr("Add file", "tool tip"));
    button(QT_TR_NOOP("Add folder"), QStringLiteral("addfolder"), Command::AddFolder,
           QKeySequence(Qt::CTRL | Qt::Key_F), tr("Add folder", "tool tip"));
    button(QT_TR_NOOP("Delete"), QStringLiteral("delete"), Command::Delete, QKeySequence(Qt::Key_Delete));
    button(QT_TR_NOOP("Clear"), QStringLiteral("clear"), Command::Clear);
    toolbar->addSeparator();
    button(QT_TR_NOOP("Convert"), QStringLiteral("convert"), Command::Convert, QKeySequence(Qt::Key_F5));
    button(QT_TR_NOOP("Stop"), QStringLiteral("stop"), Command::Stop, QKeySequence(Qt::Key_F8));
    button(QT_TR_NOOP("Pause"), QStringLiteral("pause"), Command::Pause, pauseKey());
    // The lambda has just appended the Pause button; showPaused and fitCaptions reach it through
    // this pointer.
    m_pauseButton = m_toolButtons.back();
    toolbar->addSeparator();
    button(QT_TR_NOOP("Settings"), QStringLiteral("settings"), Command::Settings,
           QKeySequence(Qt::CTRL | Qt::Key_S));
    button(QT_TR_NOOP("Help"), QStringLiteral("help"), Command::HelpContents, QKeySequence(Qt::Key_F1));
}

void WindowCommands::fitCaptions(QFont face)
{
    // Captions must fit the narrow buttons; a face wider than the designed one gets a smaller size. The
    // designed captions decide it, so every language reads in one size; a translation longer than its
    // caption widens its button instead.
    constexpr int room = 49;
    const auto widest = [this](const QFont &font) {
        int w = 0;
        for (const QString &caption : std::as_const(m_designedCaptions))
            w = qMax(w, QFontMetrics(font).horizontalAdvance(caption));
        return w;
    };
    // The size shrinks in half-point steps until the widest designed caption fits in 49 pixels or
    // the size reaches 6 points. A face set in pixels reports a point size of -1 and is left as it
    // is.
    while (widest(face) > room && face.pointSizeF() > 6)
        face.setPointSizeF(face.pointSizeF() - 0.5);
    const QFontMetrics metrics(face);
    for (qsizetype i = 0; i < m_toolButtons.size(); ++i) {
        QToolButton *b = m_toolButtons.at(i);
        b->setFont(face);
        int needs = metrics.horizontalAdvance(b->text());
        if (b == m_pauseButton)
            needs = qMax(needs, metrics.horizontalAdvance(tr("Resume")));
        const int designed = qMax(room, metrics.horizontalAdvance(m_designedCaptions.at(i)));
        // A button grows only by what its text needs beyond the larger of 49 and its designed
        // caption. For example, with a designed caption of 45 pixels and a translation of 60, the
        // width becomes 57 + 60 - 49 = 68.
        if (needs > designed)
            b->setFixedWidth(b->width() + needs - designed);
    }
}

void WindowCommands::connectTriggers()
{
    for (const Trigger &t : m_triggers) {
        // Each lambda captures its own command by value, so the loop's reference need not outlive
        // the loop.
        const auto run = [this, command = t.command] { m_handler(command); };
        // Actions connect on triggered and tool buttons on clicked; a trigger of any other type
        // stays unconnected.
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
        // The mnemonic is removed from a copy, so the action's text is untouched; "&Add Files..."
        // matches "Add Files...". Only main-menu and Tools items are searched.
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
    // The rule applies alike to the twins in the menu bar, the list menu and the toolbar: Convert
    // is off while a batch runs, Stop is on only while busy, and Pause is on only while a batch
    // runs. All other commands are left as they are.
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
    // A batch that ends while paused would otherwise leave the Resume caption showing.
    if (!batchRunning)
        showPaused(false);
}

void WindowCommands::showPaused(bool paused)
{
    const QString caption = paused ? tr("Resume") : tr("Pause");
    const QIcon face = icon(paused ? QStringLiteral("resume") : QStringLiteral("pause"));
    // The menu text keeps its mnemonic and the button caption does not. The tooltip is rebuilt
    // because it repeats the caption.
    m_pauseAction->setText(paused ? tr("&Resume") : tr("&Pause"));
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
    // The track submenu is refilled from the current selection each time, before the menu shows.
    // popup returns at once, without waiting for a choice.
    files->fillTrackMenu(m_trackMenu);
    m_logAction->setEnabled(files->selectedIndex() >= 0);
    m_listMenu->popup(globalPos);
}
