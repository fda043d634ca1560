/*
 * Makes small media files for tests by running ffmpeg on lavfi sources, and reads their tags back
 * through ffprobe's JSON output. make adds one generated input per enabled stream, a test pattern
 * for video and a 440 Hz sine for audio, then the caller's output options, then the path. tagsOf
 * merges the container's tags and every stream's tags into one map.
 */
#include "testmedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>

namespace TestMedia {

QString ffmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

bool make(const QString &path, const Clip &clip)
{
    const QString seconds = QString::number(clip.seconds);
    // "-y" overwrites an existing file, and "-v error" keeps stderr to the errors that the warning
    // below prints.
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    if (clip.video)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc=size=160x120:rate=10:duration=") + seconds;
    if (clip.audio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + seconds;
    // Options placed before the path apply to that output, so codec or metadata choices in
    // extraOutputArgs take effect there.
    args << clip.extraOutputArgs << path;
    QProcess p;
    p.start(ffmpeg(), args);
    // A timeout, a crash and a nonzero code all count as failure; when ffmpeg is not found, start
    // fails and the wait returns false at once.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "ffmpeg failed for" << path << p.readAllStandardError();
        return false;
    }
    return true;
}

QVariantMap tagsOf(const QString &file)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"), QStringLiteral("json"), file});
    // The result is not checked: with no output the JSON parse yields an empty object, and so an
    // empty map.
    p.waitForFinished(60000);
    const QJsonObject all = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QVariantMap tags;
    // insert replaces a key already present, so a stream's tag overrides a container tag of the
    // same capitalised name, and a later stream's tag overrides an earlier one's.
    const auto take = [&tags](const QJsonObject &o) {
        for (auto it = o.begin(); it != o.end(); ++it)
            tags.insert(it.key().toUpper(), it.value().toString());
    };
    take(all.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject());
    for (const auto &stream : all.value(QStringLiteral("streams")).toArray())
        take(stream.toObject().value(QStringLiteral("tags")).toObject());
    return tags;
}

} // namespace TestMedia
