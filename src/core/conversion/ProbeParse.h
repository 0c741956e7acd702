#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One stream of the input as ffmpeg's description of it names it.
struct ProbeStream {
    enum class Kind { Video, Audio, Subtitle, Other };

    Kind kind = Kind::Other;
    int index = -1;   // N of "Stream #0:N"
    QString codec;    // "h264", "aac", "subrip"
    QString language; // "fre" of "Stream #0:2(fre)"; empty when none is named
    QString title;    // "title" of the stream's own metadata
    bool isDefault = false;
    // A still picture that goes with the sound (a cover), not a picture
    // that moves.
    bool attachedPicture = false;

    // Known from the probe worker (ProbeWorkerAnswer.h) only: ffmpeg's
    // text does not say them. Empty or 0 where unknown.
    QString profile;       // "High", "LC", "Main 10"
    QString sampleAspect;  // "1:1", the shape of one pixel
    QString frameRateMode; // "cfr" or "vfr", as the stream's rates say
    double startSeconds = 0;
    double durationSeconds = 0;

    // Pictures only; empty or 0 where the line does not say.
    QString pixelFormat; // "yuv420p10le"
    int bitDepth = 0;    // bits per sample of the pixel format
    // "progressive", "top first" or "bottom first" (a field order ffmpeg
    // reads as swapped counts as the field coded first); empty when unknown.
    QString fieldOrder;
    QString colorRange;     // "tv" (limited) or "pc" (full)
    QString colorMatrix;    // "bt2020nc"
    QString colorPrimaries; // "bt2020"
    QString colorTransfer;  // "smpte2084", "arib-std-b67"
    double fps = 0;         // the average rate, "fps"
    double tbr = 0;         // the rate the stream's timing is guessed at, "tbr"
    int width = 0;          // the coded frame size, "1280x720"
    int height = 0;
    QString displayAspect; // "16:9" of "[SAR 1:1 DAR 16:9]"
    // The turn a player gives the picture, in degrees, from its display
    // matrix (or an older file's "rotate" tag); 0 when none.
    double rotation = 0;

    // Sound only.
    int sampleRate = 0;    // "44100 Hz"
    QString channelLayout; // "stereo", "5.1(side)"
    int channels = 0;      // from the layout; 0 when unknown

    // The stream's own bit rate in kb/s; 0 where the container does not say
    // (Matroska names none per stream).
    int bitRate = 0;
};

// What the probe learned about the input as a whole and each of its streams.
struct ProbeFacts {
    QList<ProbeStream> streams; // in the file's order
    // The container's start ("start:" of the "Duration" line), in seconds.
    double startSeconds = 0;
    // The "Duration" line's length in seconds (0 when "N/A") and the
    // file's overall bit rate in kb/s (0 when not said).
    double durationSeconds = 0;
    int bitRate = 0;
    bool hasChapters = false;
    bool hasCreationTime = false; // a "creation_time" in the file's metadata

    // The reader that read the file ("mov,mp4,m4a,3gp,3g2,mj2") and whether
    // the probe worker did, so every field above it knows is filled; from
    // ffmpeg's text, only what that text says.
    QString formatName;
    bool fromWorker = false;
};

// What one chunk of the encoder's probe output says about a file.
struct ProbeFindings {
    QString duration;  // as printed, e.g. "00:03:25.96"
    QString videoSize; // the frame-size field with its leading blank, e.g. " 640x480"
    // Filled by the probe service from the probe's whole output
    // (ParseProbeFacts), not by ParseProbeChunk.
    ProbeFacts facts;
};

// Parses one output chunk of a probe of `path`: the text after the echoed
// path, then the field after "Duration:" up to its comma, then the third
// comma-separated field of the "Video" stream line. Missing markers give
// empty or partial texts rather than an error. The chunk is taken up to its
// first zero byte.
ProbeFindings ParseProbeChunk(const QByteArray& chunk, const QString& path);

// Reads the streams, the chapters and the metadata that matter for a
// conversion out of a probe's whole output, ffmpeg's text as it stands or as
// the adapter rewrote it. Only the text after the echoed `path` counts, so a
// name cannot pass for a stream. Lines it does not know are passed over.
ProbeFacts ParseProbeFacts(const QByteArray& output, const QString& path);
