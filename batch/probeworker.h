#pragma once

#include "mediainfo/listprobe.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A probe program of one thread's own, started when first asked and ended with the object. A file
// that crashes or hangs the library costs that program, not the list: the file gets no facts and the
// next one a new program.
class ProbeWorker
{
public:
    // A file may take answerMsecs before its program is given up.
    explicit ProbeWorker(QByteArray program = defaultProgram(), int answerMsecs = 60000);
    ~ProbeWorker();
    ProbeWorker(const ProbeWorker &) = delete;
    ProbeWorker &operator=(const ProbeWorker &) = delete;

    // The file's facts; nothing when no probe program works here, and the caller reads the file itself.
    std::optional<ListProbe> probe(const QString &fileName);

    // The probe program beside the running one, else the one of the build; empty when there is none.
    static QByteArray defaultProgram();

private:
    bool start();
    void end();
    bool receive(QByteArray &payload);

    QByteArray m_program;
    int m_answerMsecs;
    qint64 m_pid = 0;
    qintptr m_toChild = -1;
    qintptr m_fromChild = -1;
    bool m_unusable = false;
};
