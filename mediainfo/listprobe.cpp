/*
 * Reads a file's audio streams, video codec and length, either in this process or through a
 * separate probe program. The probe program exchanges QDataStream payloads over descriptors, each
 * sent as a four-byte length and then its bytes. serve first sends hello once the library loads,
 * then answers each name frame with a probe frame until its input ends.
 */
#include "listprobe.h"

#include "mediainfodll.h"
#include "mediainfolib.h"
#include "streamdata.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <cerrno>
#include <unistd.h>

ListProbe probeForList(const QString &fileName)
{
    const TMediaInfoDll info(fileName);
    ListProbe p;
    p.streams = audioStreamsOf(info);
    p.videoCodec = info.GetVideoCodec();
    p.durationMs = info.GetDuration();
    return p;
}

namespace ProbeProtocol {

namespace {
// Names and a file's facts are small; anything larger is not a frame of ours.
constexpr quint32 maxFrame = 16 * 1024 * 1024;
constexpr quint32 version = 1;

// A single read or write may move fewer bytes than asked, so this loops until size reaches zero.
// An EINTR is retried, while a read that returns 0 (end of data) ends the loop with false.
bool transfer(int fd, char *data, size_t size, bool reading)
{
    while (size > 0) {
        const ssize_t n = reading ? ::read(fd, data, size) : ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

QByteArray hello()
{
    QByteArray frame;
    QDataStream s(&frame, QIODevice::WriteOnly);
    s << QByteArray("tolvane-probe") << version;
    return frame;
}

QByteArray encodeName(const QString &fileName)
{
    QByteArray frame;
    QDataStream s(&frame, QIODevice::WriteOnly);
    s << fileName;
    return frame;
}

bool decodeName(const QByteArray &frame, QString &fileName)
{
    QDataStream s(frame);
    s >> fileName;
    // atEnd refuses a frame with bytes left after the name.
    return s.status() == QDataStream::Ok && s.atEnd();
}

QByteArray encodeProbe(const ListProbe &probe)
{
    QByteArray frame;
    QDataStream s(&frame, QIODevice::WriteOnly);
    s << quint32(probe.streams.size());
    for (const AudioStream &a : probe.streams)
        s << a;
    s << probe.videoCodec << probe.durationMs;
    return frame;
}

bool decodeProbe(const QByteArray &frame, ListProbe &probe)
{
    QDataStream s(frame);
    quint32 count = 0;
    s >> count;
    // The bound stops a forged count from sizing the vector beyond the frame: a 10-byte frame
    // claiming 4,000,000,000 streams is refused before resize.
    if (s.status() != QDataStream::Ok || count > quint32(frame.size()))
        return false;
    probe.streams.resize(count);
    for (AudioStream &a : probe.streams)
        s >> a;
    s >> probe.videoCodec >> probe.durationMs;
    return s.status() == QDataStream::Ok && s.atEnd();
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray bytes(4, Qt::Uninitialized);
    // A 300-byte payload gets the header 00 00 01 2C.
    qToBigEndian(quint32(payload.size()), bytes.data());
    return bytes + payload;
}

qint64 payloadLength(const char header[4])
{
    const quint32 length = qFromBigEndian<quint32>(header);
    // maxFrame is 16,777,216 bytes; any larger length gives -1, so readFrame fails without
    // allocating anything.
    return length > maxFrame ? -1 : qint64(length);
}

bool writeFrame(int fd, const QByteArray &payload)
{
    QByteArray bytes = frame(payload);
    return transfer(fd, bytes.data(), size_t(bytes.size()), false);
}

bool readFrame(int fd, QByteArray &payload)
{
    char header[4];
    if (!transfer(fd, header, sizeof header, true))
        return false;
    const qint64 length = payloadLength(header);
    if (length < 0)
        return false;
    payload.resize(length);
    return transfer(fd, payload.data(), size_t(length), true);
}

int serve(int in, int out)
{
    // The result is 1 when the library will not load, when hello cannot be sent, or when a name or
    // answer fails. It is 0 once readFrame returns false, whether the input ended or a frame was
    // bad.
    if (!MediaInfoLib::api() || !writeFrame(out, hello()))
        return 1;
    QByteArray frame;
    QString fileName;
    while (readFrame(in, frame)) {
        if (!decodeName(frame, fileName) || !writeFrame(out, encodeProbe(probeForList(fileName))))
            return 1;
    }
    return 0;
}

} // namespace ProbeProtocol
