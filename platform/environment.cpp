/*
 * Answers where and how the program runs. It chooses Qt's platform before the application object
 * exists and tells afterwards whether no display is in use. It also gives the program's own
 * folders and finds the encoder, with a path that tests can set in place of the search.
 */
#include "environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Environment {

bool selectPlatform()
{
    // A platform the user set is left alone.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // On Unix outside macOS, having neither an X11 nor a Wayland display means no window can be
    // shown.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
#endif
    return false;
}

bool isHeadless()
{
    // Read as a property, so that a program without windows need not load the window system.
    const QCoreApplication *app = QCoreApplication::instance();
    const QString platform = app ? app->property("platformName").toString() : QString();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool willBeHeadless()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // startsWith also accepts a platform name followed by its options, such as "offscreen:" and
    // more.
    return platform.startsWith("offscreen") || platform.startsWith("minimal");
}

QString programFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

QString stateFolder()
{
    // As freedesktop.org says of these variables: a relative value is to be ignored.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty or relative XDG_STATE_HOME falls back to the default under the home folder.
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state)
                             ? state
                             : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/Morvexa"));
}

QString executableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

namespace {
QString &encoderOverride()
{
    // Lives for the whole run; while it is empty, encoderPath searches.
    static QString path;
    return path;
}
} // namespace

QString encoderPath()
{
    // The search order is the test override, then the program's folder, then PATH.
    if (!encoderOverride().isEmpty())
        return encoderOverride();
    const QString beside = programFolder() + QStringLiteral("/ffmpeg") + executableSuffix();
    if (QFileInfo(beside).isFile())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // When PATH has no encoder either, the program-folder path is returned even though it does not
    // exist.
    return onPath.isEmpty() ? beside : onPath;
}

void setEncoderPathForTesting(const QString &path)
{
    encoderOverride() = path;
}

} // namespace Environment
