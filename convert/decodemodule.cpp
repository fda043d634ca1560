/*
 * Decodes one audio stream of a file with FFmpeg, converts it to interleaved float at the asked
 * channel count and rate, and passes it on through callbacks; the module exports only a function
 * that returns decodeStream. decodeStream opens and probes the file, picks the first audio stream
 * matching the specifier and opens its decoder. It then reports the output format to the caller,
 * sets up the resampler, and reads packets, decoding and converting each one. Last, it flushes the
 * decoder and the resampler. Errors come back as text, and an empty string means success.
 */
#include "decodemodule.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace {

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Owns every FFmpeg object of one decode, so each early return in decodeStream frees whatever was
// set up so far; the free functions take null pointers.
struct Decoding
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *resampler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    ~Decoding()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

} // namespace

namespace {

QString decodeStream(const QString &file, const DecodeModule::Request &request,
                     const DecodeModule::Callbacks &callbacks)
{
    unsigned channels = request.channels;
    unsigned long sampleRate = request.sampleRate;
    Decoding d;
    // Always a file: a name is never taken for a protocol.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(file).absoluteFilePath());
    const AVInputFormat *format = request.inputFormat.isEmpty()
                                      ? nullptr
                                      : av_find_input_format(request.inputFormat.toUtf8().constData());
    int status = avformat_open_input(&d.format, url.constData(), format, nullptr);
    if (status >= 0)
        status = avformat_find_stream_info(d.format, nullptr);
    const AVCodec *codec = nullptr;
    // stream starts as the open or probe error, or as "not found" so that the loop searches. The
    // loop stops at the first match and considers only audio streams, so a specifier naming a
    // video stream finds nothing.
    int stream = status < 0 ? status : AVERROR_STREAM_NOT_FOUND;
    for (unsigned i = 0; status >= 0 && i < d.format->nb_streams && stream < 0; ++i) {
        AVStream *st = d.format->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
            avformat_match_stream_specifier(d.format, st, request.stream.toUtf8().constData()) > 0)
            stream = int(i);
    }
    // A matched stream with no decoder in this build becomes a decoder-not-found error.
    if (stream >= 0 && !(codec = avcodec_find_decoder(d.format->streams[stream]->codecpar->codec_id)))
        stream = AVERROR_DECODER_NOT_FOUND;
    if (stream < 0)
        return errorText(stream);
    // Everything else is dropped unread by the demuxer.
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        d.format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    d.codec = avcodec_alloc_context3(codec);
    status = avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar);
    if (status >= 0)
        status = avcodec_open2(d.codec, codec, nullptr);
    if (status < 0)
        return errorText(status);
    // As decoded where nothing else is asked: resampling would only cost time.
    if (sampleRate == 0)
        sampleRate = (unsigned long)(qMax(0, d.codec->sample_rate));
    if (channels == 0)
        channels = unsigned(qMax(0, d.codec->ch_layout.nb_channels));
    // The caller sees the final format before any decoding and may refuse it, for example when
    // there are zero channels.
    if (const QString refused = callbacks.opened(channels, sampleRate); !refused.isEmpty())
        return refused;
    AVChannelLayout out;
    // The default layout for the count, so 2 gives stereo; the resampler mixes the source layout
    // into it and converts to float at the chosen rate.
    av_channel_layout_default(&out, int(channels));
    status = swr_alloc_set_opts2(&d.resampler, &out, AV_SAMPLE_FMT_FLT, int(sampleRate), &d.codec->ch_layout,
                                 d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr);
    if (status >= 0)
        status = swr_init(d.resampler);
    // Released here whether or not the resampler setup succeeded.
    av_channel_layout_uninit(&out);
    if (status < 0)
        return errorText(status);
    std::vector<float> samples;
    const AVStream *st = d.format->streams[stream];
    // Progress needs the container's duration; when it is unknown, no progress is reported at all.
    const double seconds = d.format->duration > 0 ? d.format->duration / double(AV_TIME_BASE) : 0;
    int told = -1;
    const auto convert = [&](const AVFrame *frame) {
        // An upper bound on the output frames for this input plus what the resampler still holds.
        // The buffer is that many frames times channels, because the output is interleaved. A null
        // frame flushes the resampler.
        const int most = swr_get_out_samples(d.resampler, frame ? frame->nb_samples : 0);
        if (most <= 0)
            return;
        samples.resize(std::size_t(most) * channels);
        auto *outData = reinterpret_cast<uint8_t *>(samples.data());
        const int got = swr_convert(d.resampler, &outData, most,
                                    frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr,
                                    frame ? frame->nb_samples : 0);
        if (got > 0)
            callbacks.samples(samples.data(), got);
    };
    const auto drain = [&] {
        int got;
        while ((got = avcodec_receive_frame(d.codec, d.frame)) >= 0) {
            convert(d.frame);
            av_frame_unref(d.frame);
        }
        // EAGAIN (more input needed) and EOF are the normal ends of a drain and count as success.
        return got == AVERROR(EAGAIN) || got == AVERROR_EOF ? 0 : got;
    };
    while ((status = av_read_frame(d.format, d.packet)) >= 0) {
        if (d.packet->stream_index == stream) {
            if (callbacks.progress && seconds > 0 && d.packet->pts != AV_NOPTS_VALUE) {
                // A packet at 45 s of a 90 s file gives 50; the value is clamped because a pts may
                // fall outside 0..duration. Only a changed percent is passed on, and false stops
                // the decode.
                const int percent =
                    qBound(0, int(100 * d.packet->pts * av_q2d(st->time_base) / seconds), 100);
                if (percent != told && !callbacks.progress(told = percent)) {
                    av_packet_unref(d.packet);
                    return QStringLiteral("Stopped");
                }
            }
            status = avcodec_send_packet(d.codec, d.packet);
            if (status >= 0)
                status = drain();
        }
        av_packet_unref(d.packet);
        // Sound that cannot be decoded has no loudness worth telling.
        if (status < 0)
            return QStringLiteral("the audio could not be decoded: ") + errorText(status);
    }
    // The read loop ends on any negative status, and only end of file counts as a complete read.
    if (status != AVERROR_EOF)
        return QStringLiteral("the file could not be read: ") + errorText(status);
    // A null packet puts the decoder in drain mode so its buffered frames come out.
    avcodec_send_packet(d.codec, nullptr);
    if ((status = drain()) < 0)
        return QStringLiteral("the audio could not be decoded: ") + errorText(status);
    convert(nullptr); // what the resampler still holds
    return QString();
}

} // namespace

// extern "C" keeps the exported name unmangled, so it can be looked up by name.
extern "C" Q_DECL_EXPORT DecodeModule::Function tolvaneDecodeStream()
{
    return &decodeStream;
}
