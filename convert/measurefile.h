#pragma once

#include "loudness.h"

#include <QString>

#include <functional>
#include <vector>

struct FileMeasure
{
    std::vector<LoudnessMeter> meters; // one per range of the request
    QString failure;                   // why nothing was measured; empty when the decode ended well
};

// Decodes one stream of a file with the encoder and measures it, on the calling thread: a finished
// output as a player hears it, or a source before it is normalised. progress gets 0..100 as the
// encoder reports it, and -1 every moment it says nothing; returning false ends the work as "Stopped".
// inputFormat names the file's container where its name does not tell ("mp3", "ogg", ...), as a
// temporary output's does not. A relative name is always a file, never an option or a protocol.
FileMeasure measureFile(const QString &encoderPath, const QString &file, const MeasureRequest &request,
                        const std::function<bool(int percent)> &progress = {},
                        const QString &inputFormat = {});
