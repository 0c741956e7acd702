#pragma once

#include <QString>

// Short real clips made at test time with ffmpeg's synthetic sources, so no
// media file is ever checked in. Each kind writes its own container, whatever
// the path's extension; give the path the extension named here.
namespace TestMedia {

enum class Kind {
    Mpeg4Avi,        // MPEG-4 Part 2 video + MP3 audio in AVI, 320x240
    H264Mp4Bt709,    // H.264 tagged bt709 + AAC in MP4, 320x240
    DvdVob,          // MPEG-2 video + AC-3 stereo 48 kHz in a DVD program stream (.vob), 352x240 at 29.97
    InterlacedMpeg2, // interlaced MPEG-2 video (top field first) + MP2 stereo in a program stream (.mpg), 352x288
    WindowsMedia,    // WMV 8 video + WMA 2 stereo in ASF (.asf), 320x240
    H264TenBit,      // 10-bit 4:2:0 H.264 + AAC stereo in Matroska (.mkv), 320x240
    PhoneRotated,    // H.264 + AAC stereo in MP4 (.mp4), 320x180 at 30, the video track turned by 90 degrees
    Surround51,      // H.264 + AC-3 5.1 with side speakers in Matroska (.mkv), 320x240
    HiResPcmMov,     // H.264 + 96 kHz 24-bit PCM stereo in QuickTime (.mov), 320x240
    SixtyFps,        // H.264 at 60 frames per second + AAC stereo in MP4 (.mp4), 320x240
    UltraHd,         // H.264 3840x2160 + AAC stereo in MP4 (.mp4); keep it to a fraction of a second
    OddSize,         // MPEG-4 Part 2 321x241 + MP3 stereo in AVI (.avi)
    AudioOnly,       // AAC stereo 44.1 kHz in MP4 audio (.m4a), no video
    VideoOnly,       // H.264 in MP4 (.mp4), 320x240, no audio
};

// Writes a clip of `seconds` to `path`; returns false (with a warning) when
// ffmpeg is missing or fails.
bool MakeClip(const QString& path, double seconds, Kind kind = Kind::Mpeg4Avi);

// Duration of a media file in seconds as ffprobe reads it, -1 on failure.
double ProbeDuration(const QString& path);

// The codec name of the first stream of the given type ("video" or
// "audio") as ffprobe reads it; empty when there is none.
QString ProbeCodec(const QString& path, const QString& streamType);

} // namespace TestMedia
