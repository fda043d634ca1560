#pragma once

#include "measurefile.h"

#include <functional>

// Decodes one audio stream of a file in this process and measures each range of it: an output just
// written, as a player decodes it, or a source before it is normalised. The stream is the request's
// specifier as the encoder reads it ("a:0", "1", "i:288"); the channels and rate of the request are
// what the measure gets, converted as the encoder converts (5.1 down to stereo with the same matrix);
// 0 for either: as decoded.
// Faster than starting an encoder, whose start alone costs more than decoding minutes of compressed
// audio. progress gets 0..100 and may stop the work by returning false ("Stopped").
FileMeasure decodeAndMeasure(const QString &file, const MeasureRequest &request,
                             const QString &inputFormat = {},
                             const std::function<bool(int percent)> &progress = {});
