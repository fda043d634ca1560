#pragma once

#include <QFile>

// Peak and current resident size of this process, in KiB, as the kernel counts them ("VmHWM:", "VmRSS:").
inline qint64 statusKib(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

#include <QDir>
#include <unistd.h>

// The living children of this process (the probe programs among them), their peaks summed.
struct ChildrenFigures
{
    int count = 0;
    qint64 vmhwmKib = 0;
    qint64 privateKib = 0; // pages no other process shares: what they add to the window
    double cpuMs = 0;      // user and system time of all their threads
};

inline ChildrenFigures childrenFigures()
{
    ChildrenFigures f;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid.trimmed())));
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
            QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(QString::fromLatin1(pid.trimmed())));
            if (rollup.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : rollup.readAll().split('\n')) {
                    if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
                        f.privateKib += line.mid(14).trimmed().split(' ').value(0).toLongLong();
                }
            }
            if (!status.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
                continue;
            ++f.count;
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    f.vmhwmKib += line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
            // Fields 14 and 15 after the command's closing parenthesis: utime and stime in ticks.
            const QByteArray s = stat.readAll();
            const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
            f.cpuMs += (fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000.0 /
                       double(::sysconf(_SC_CLK_TCK));
        }
    }
    return f;
}
