#pragma once

#include "sourceaudio.h"

#include <QDataStream>

// An audio stream's facts in a data stream, as the probe program hands them over and the kept list
// keeps them: fixed widths, so both ends agree whatever the platform's int is.
inline QDataStream &operator<<(QDataStream &s, const AudioStream &a)
{
    return s << a.specifier << qint32(a.number) << quint32(a.libraryNumber) << a.language << a.title
             << a.formatName << a.isDefault << a.codec << a.littleEndian << a.unsignedSamples
             << a.floatingPoint << qint32(a.bitDepth) << qint64(a.bitRate) << qint32(a.sampleRate)
             << qint32(a.channels);
}

inline QDataStream &operator>>(QDataStream &s, AudioStream &a)
{
    qint32 number = 0, bitDepth = 0, sampleRate = 0, channels = 0;
    quint32 libraryNumber = 0;
    qint64 bitRate = 0;
    s >> a.specifier >> number >> libraryNumber >> a.language >> a.title >> a.formatName >> a.isDefault >>
        a.codec >> a.littleEndian >> a.unsignedSamples >> a.floatingPoint >> bitDepth >> bitRate >>
        sampleRate >> channels;
    a.number = number;
    a.libraryNumber = libraryNumber;
    a.bitDepth = bitDepth;
    a.bitRate = bitRate;
    a.sampleRate = sampleRate;
    a.channels = channels;
    return s;
}
