#pragma once

#include <QString>

#include <functional>

// Decoding a file's audio with libavformat and libavcodec lives in a module of its own
// (tolvane-decode.so beside the program), loaded the first time something is decoded: those libraries
// and the codec libraries they bring cost every window tens of megabytes and every start their
// loading, though most runs never measure anything.
namespace DecodeModule {

struct Request
{
    QString stream;        // the encoder's specifier after "0:": "a:0", "2", "i:288"
    unsigned channels = 0; // 0: as decoded
    unsigned long sampleRate = 0;
    QString inputFormat; // a demuxer's name where the file's name does not tell it
};

struct Callbacks
{
    // Once the decoder is open, with the channels and rate the samples will come in; a text refuses.
    std::function<QString(unsigned channels, unsigned long sampleRate)> opened;
    // Interleaved 32-bit floats, whole frames.
    std::function<void(const float *samples, qint64 frames)> samples;
    // 0..100; false stops the decode ("Stopped").
    std::function<bool(int percent)> progress;
};

// Decodes the stream to its end; empty when all went well, else why not.
using Function = QString (*)(const QString &file, const Request &request, const Callbacks &callbacks);

// The module's function, loaded once; null with the reason when it cannot be.
Function function(QString *failure);

} // namespace DecodeModule
