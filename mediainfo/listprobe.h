#pragma once

#include "sourceaudio.h"

#include <QByteArray>
#include <QString>

#include <vector>

// What the conversion list reads of a file: its audio streams, the video's codec text and its length.
struct ListProbe
{
    std::vector<AudioStream> streams;
    QString videoCodec;
    qint64 durationMs = 0;
};

// Reads the file in this process.
ListProbe probeForList(const QString &fileName);

// The probe program's side. The library serialises its callers on a lock of its own, so files read on
// several threads of one process go no faster; a process of its own for each core does. Requests and
// answers are frames: a 32-bit big-endian length, then that many bytes.
namespace ProbeProtocol {

// The first frame a probe program sends, once the library is loaded: it works.
QByteArray hello();
QByteArray encodeName(const QString &fileName);
bool decodeName(const QByteArray &frame, QString &fileName);
QByteArray encodeProbe(const ListProbe &probe);
bool decodeProbe(const QByteArray &frame, ListProbe &probe);

// The payload with its length before it.
QByteArray frame(const QByteArray &payload);
// The payload's length a frame's first four bytes give; -1 for more than any frame of ours.
qint64 payloadLength(const char header[4]);

// Blocking frame transfer on a descriptor; false at the end of data or on failure.
bool writeFrame(int fd, const QByteArray &payload);
bool readFrame(int fd, QByteArray &payload);

// The probe program: answers each name read from in with the file's facts on out, until in ends.
int serve(int in, int out);

} // namespace ProbeProtocol
