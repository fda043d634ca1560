#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

// What /proc says of processes: their state letter and their parent.
namespace Processes {

// The fields after "pid (name) ": state, ppid, pgrp, ... The name may hold blanks and parentheses.
inline QList<QByteArray> statFields(int pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// 'R', 'S', 'T' (stopped), 'Z'...; 0 when there is no such process.
inline char state(int pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields[0].isEmpty() ? 0 : fields[0].at(0);
}

// Children of the process, ended but not yet reaped ones included.
inline QList<int> childrenOf(int parent = int(::getpid()))
{
    QList<int> children;
    const QByteArray self = QByteArray::number(parent);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QList<QByteArray> fields = statFields(entry.toInt());
        if (fields.size() > 1 && fields[1] == self)
            children.append(entry.toInt());
    }
    return children;
}

// Those children whose program has the name (as the kernel keeps it, at most 15 characters).
inline QList<int> childrenNamed(const QByteArray &name, int parent = int(::getpid()))
{
    QList<int> named;
    for (int pid : childrenOf(parent)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            named.append(pid);
    }
    return named;
}

} // namespace Processes
