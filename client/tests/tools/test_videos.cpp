/*
 * Draws one small picture, compresses it to JPEG in memory and has libavformat store it three
 * times in a "mov" container, at the start, middle and end of the wanted length. Header, packets
 * and trailer go out in that order, and the result is true only if each packet and the trailer
 * were written.
 */
#include "tools/test_videos.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace test {

bool writeVideo(const QString& path, double seconds)
{
    QImage frame(32, 32, QImage::Format_RGB32);
    frame.fill(Qt::darkBlue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPG");
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mov", name.constData()) < 0 || !out)
        return false;
    bool ok = false;
    if (AVStream* stream = avformat_new_stream(out, nullptr)) {
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
        stream->codecpar->width = frame.width();
        stream->codecpar->height = frame.height();
        // Only a request: avformat_write_header may choose another time base, so the packet times
        // below are rescaled to the stream's actual one.
        stream->time_base = AVRational{1, 1000};
        if (avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0) {
            ok = true;
            // For 2.5 seconds the frames stand at 0, 1250 and 2500 ms.
            const qint64 lastMs = qint64(seconds * 1000);
            for (const qint64 ms : {qint64(0), lastMs / 2, lastMs}) {
                AVPacket* packet = av_packet_alloc();
                if (!packet || av_new_packet(packet, int(jpeg.size())) < 0) {
                    ok = false;
                    av_packet_free(&packet);
                    break;
                }
                std::memcpy(packet->data, jpeg.constData(), size_t(jpeg.size()));
                packet->pts = packet->dts = av_rescale_q(ms, AVRational{1, 1000}, stream->time_base);
                packet->duration = av_rescale_q(40, AVRational{1, 1000}, stream->time_base);
                packet->stream_index = stream->index;
                packet->flags |= AV_PKT_FLAG_KEY;
                // The call stands left of && so it runs even after an earlier failure, which ok
                // still remembers.
                ok = av_interleaved_write_frame(out, packet) >= 0 && ok;
                av_packet_free(&packet);
            }
            ok = av_write_trailer(out) >= 0 && ok;
            avio_closep(&out->pb);
        }
    }
    avformat_free_context(out);
    return ok;
}

} // namespace test
