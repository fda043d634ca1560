/*
 * Helpers shared by the window tests, which find the main window's controls by object name and
 * open windows in fixed ways. useTemporaryConfigHome must run first, since configHome and the
 * per-window state folders read the temporary folder it creates. Each opened window reloads the
 * one shared config from the settings file and gets a state folder of its own. runBatch drives a
 * conversion and pumps events until the window stops being busy.
 */
#include "apptest.h"

#include "app/application.h"
#include "app/filelist.h"
#include "app/mainform.h"
#include "app/settingsform.h"
#include "update/checkpad.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace AppTest {

namespace {
// Set by useTemporaryConfigHome and never freed; configHome and freshStateHome dereference it, so
// they need that call first.
QTemporaryDir *home = nullptr;

template <typename T> T *named(const Tmainform &window, const char *name)
{
    // Yields null when no child of type T carries that object name.
    return window.findChild<T *>(QLatin1String(name));
}
} // namespace

config &settings()
{
    // A function-local static, so every window of the run is built from this one object and tests
    // change its fields through the returned reference.
    static config testSettings;
    return testSettings;
}

TFileList *files(const Tmainform &window)
{
    return named<TFileList>(window, "files");
}

QProgressBar *progressBar(const Tmainform &window)
{
    return named<QProgressBar>(window, "progressBar");
}

QComboBox *formatBox(const Tmainform &window)
{
    return named<QComboBox>(window, "formatBox");
}

QLineEdit *outputFolder(const Tmainform &window)
{
    return named<QLineEdit>(window, "outputFolder");
}

QPushButton *browseButton(const Tmainform &window)
{
    return named<QPushButton>(window, "browseButton");
}

QPushButton *openFolderButton(const Tmainform &window)
{
    return named<QPushButton>(window, "openFolderButton");
}

QMenu *listMenu(const Tmainform &window)
{
    return named<QMenu>(window, "listMenu");
}

QMenu *toolsMenu(const Tmainform &window)
{
    return named<QMenu>(window, "toolsMenu");
}

Tsettingsform *settingsForm(Tmainform &window)
{
    return window.settingsForm();
}

TmGetNewVer *updater(const Tmainform &window)
{
    return window.findChild<TmGetNewVer *>();
}

void useTemporaryConfigHome()
{
    home = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit());
}

QString configHome()
{
    return home->path();
}

QStringList columnTexts(const QAbstractItemView *list, int column)
{
    QStringList texts;
    // Counts only top-level rows, under an invalid parent.
    for (int i = 0; i < list->model()->rowCount(); ++i)
        texts << cell(list, i, column).data().toString();
    return texts;
}

QModelIndex cell(const QAbstractItemView *list, int row, int column)
{
    return list->model()->index(row, column);
}

void selectRow(QAbstractItemView *list, int row)
{
    // ClearAndSelect with Rows drops any earlier selection and selects the whole row of the
    // column-0 index.
    list->selectionModel()->setCurrentIndex(cell(list, row),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // The old target is removed first because QFile::copy fails when the target already exists.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Each window keeps its list apart: one a test left without closing it would come back in the next.
void freshStateHome()
{
    static int windows = 0;
    // The counter is bumped before use, so the third window gets "<home>/state-3".
    qputenv("XDG_STATE_HOME",
            QFile::encodeName(QStringLiteral("%1/state-%2").arg(home->path()).arg(++windows)));
}

std::unique_ptr<Tmainform> openWindow(const QStringList &arguments, const RunOverrides &overrides)
{
    freshStateHome();
    // Reloaded from the file for each window, so values saved by an earlier window are seen.
    settings() = loadSettings();
    auto w = std::make_unique<Tmainform>(settings(), arguments, overrides);
    w->show();
    return w;
}

std::unique_ptr<Tmainform> openForBatch(const QStringList &files, const QString &outputFolder,
                                        const RunOverrides &overrides)
{
    freshStateHome();
    settings() = loadSettings();
    auto w = std::make_unique<Tmainform>(settings(), QStringList(), overrides);
    // These fields are set after the window is built from the loaded settings and before any file
    // is added.
    settings().output = outputFolder;
    settings().askoverwrite = false;
    settings().existing = 0;
    for (const QString &f : files)
        w->addfile(f);
    w->processfolder();
    w->show();
    return w;
}

bool runBatch(Tmainform *window, int timeoutMsecs)
{
    window->Convert();
    // qWaitFor keeps handling events while it polls, and returns false if the window is still busy
    // at the timeout.
    return QTest::qWaitFor([window] { return !window->isBusy(); }, timeoutMsecs);
}

QProcessEnvironment headlessEnvironment(const QString &configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_STATE_HOME"), configHome + QStringLiteral("/state"));
    // With no display variables and no platform named, the started program sees no display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

Trigger::Trigger(std::function<bool()> check)
{
    connect(this, &QTimer::timeout, this, [this, check = std::move(check)] {
        // Stopping after the first true makes the check succeed at most once.
        if (check())
            stop();
    });
    // An interval of 0 fires each time the event loop has no other events pending.
    start(0);
}

} // namespace AppTest
