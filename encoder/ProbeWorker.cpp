/*
 * Answers media probes in a long-running process: ServeProbes confines the process, bounds its
 * memory, greets, then reads zero-ended paths and writes one ProbeAnswer per path in arrival
 * order. ProbeAnswer opens the file only through the file protocol under a deadline, picks a
 * reader by content and refuses any not on AllowedReaderList. It then opens and reads the stream
 * info and builds the answer: the av_dump_format text caught through the log callback, then one
 * format line and one line per stream. The callback and CaptureDescription share the mutex-guarded
 * capture state, and ServeProbes must install the callback before any capture catches text.
 */
#include "ProbeWorker.h"

#include "Confinement.h"
#include "FfmpegProcess.h"
#include "InputReaders.h"
#include "OutputRewrite.h"
#include "RunPlan.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace wmaspi {

namespace {

using Clock = std::chrono::steady_clock;

// A file the libraries are still busy with after this long is given up as
// unreadable by the worker itself, where the reader stops to look; the
// program kills a worker stuck anywhere else a little later.
constexpr std::chrono::seconds FileTimeLimit{8};
// The most of a file's description passed on: a file with thousands of
// streams must not make an answer the program refuses to read whole.
constexpr std::size_t DescriptionLimit = 256 * 1024;

// What the libraries log. Only the description is wanted; their warnings
// about a damaged file would otherwise reach the program between answers.
std::mutex g_logLock;
// True only while CaptureDescription runs av_dump_format, so library messages at any other time
// are dropped.
bool g_capturing = false;
// av_log_format_line2's line-start flag, carried from call to call so a line split over several
// log calls gets one prefix; reset to 1 for each capture.
int g_printPrefix = 1;
// Checked against DescriptionLimit before each append, so it may pass the limit by the last line
// added.
std::string g_captured;

// Keeps only messages at AV_LOG_INFO or more severe. It formats into a 1024-byte buffer first;
// av_log_format_line2 returns the full length, and when that does not fit, the line is formatted
// again from the copied argument list into a buffer of exactly that size.
void OnLibraryLog(void* context, int level, const char* format, va_list arguments)
{
    std::lock_guard<std::mutex> hold(g_logLock);
    if (!g_capturing || level > AV_LOG_INFO || g_captured.size() >= DescriptionLimit)
        return;
    char line[1024];
    va_list again;
    // The first formatting uses up `arguments`, so the second needs a copy taken before it.
    va_copy(again, arguments);
    const int length = av_log_format_line2(context, level, format, arguments, line, sizeof line, &g_printPrefix);
    if (length >= int(sizeof line)) {
        std::vector<char> longer(std::size_t(length) + 1);
        int prefix = g_printPrefix;
        av_log_format_line2(context, level, format, again, longer.data(), int(longer.size()), &prefix);
        g_captured.append(longer.data());
    } else if (length > 0) {
        g_captured.append(line);
    }
    va_end(again);
}

// Clears and arms the capture under the lock, dumps, then disarms. The moved-from g_captured is
// cleared again at the next capture.
std::string CaptureDescription(AVFormatContext* context, const std::string& path)
{
    {
        std::lock_guard<std::mutex> hold(g_logLock);
        g_captured.clear();
        g_printPrefix = 1;
        g_capturing = true;
    }
    // Called without the lock held: OnLibraryLog takes the same non-recursive mutex for every line
    // this prints.
    av_dump_format(context, 0, path.c_str(), 0);
    std::lock_guard<std::mutex> hold(g_logLock);
    g_capturing = false;
    return std::move(g_captured);
}

// One point in time for the whole file, set when ProbeAnswer starts, so opening, probing and
// reading stream info share the same FileTimeLimit.
struct Deadline {
    Clock::time_point at;
};

// Used as the libraries' interrupt callback: a nonzero return tells the waiting I/O to give up.
int PastDeadline(void* opaque)
{
    return Clock::now() >= static_cast<Deadline*>(opaque)->at ? 1 : 0;
}

// Six fixed decimals, e.g. 25 gives "25.000000".
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Ticks times the time base, e.g. 90000 at 1/90000 gives "1.000000".
std::string Seconds(int64_t value, AVRational base)
{
    return Number(double(value) * av_q2d(base));
}

// Builds one answer line, a kind word followed by KEY=VALUE words. An empty value adds nothing, so
// a fact that is not known leaves no key at all.
class Words
{
public:
    explicit Words(const char* kind) : m_line(kind) {}
    Words& add(const char* key, const std::string& value)
    {
        if (!value.empty())
            m_line += std::string(" ") + key + "=" + EscapeWord(value);
        return *this;
    }
    Words& add(const char* key, const char* value) { return add(key, std::string(value ? value : "")); }
    Words& add(const char* key, long long value) { return add(key, std::to_string(value)); }
    // Zero or negative counts as unknown, e.g. a bit rate of 0 is left out.
    Words& addPositive(const char* key, long long value) { return value > 0 ? add(key, value) : *this; }
    std::string line() const { return m_line + "\n"; }

private:
    std::string m_line;
};

const char* KindOf(AVMediaType type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return "video";
    case AVMEDIA_TYPE_AUDIO:
        return "audio";
    case AVMEDIA_TYPE_SUBTITLE:
        return "subtitle";
    case AVMEDIA_TYPE_DATA:
        return "data";
    case AVMEDIA_TYPE_ATTACHMENT:
        return "attachment";
    default:
        return "other";
    }
}

// Empty when the key is missing; without AV_DICT_MATCH_CASE the key matches in any case.
std::string Tag(const AVDictionary* tags, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
    return entry ? entry->value : "";
}

std::string Ratio(int num, int den)
{
    return std::to_string(num) + ":" + std::to_string(den);
}

// Named as the description names it ("top first" for a field order read
// as swapped too, the field coded first being the one that counts).
const char* FieldOrderOf(AVFieldOrder order)
{
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return "progressive";
    case AV_FIELD_TT:
    case AV_FIELD_TB:
        return "top first";
    case AV_FIELD_BB:
    case AV_FIELD_BT:
        return "bottom first";
    default:
        return "";
    }
}

// Constant when the stream's average rate is the rate its timing is laid
// out at; variable when both are known and differ.
const char* RateModeOf(const AVStream* stream)
{
    // Both rates must be valid fractions, or the mode is left out.
    const AVRational average = stream->avg_frame_rate;
    const AVRational real = stream->r_frame_rate;
    if (average.num <= 0 || average.den <= 0 || real.num <= 0 || real.den <= 0)
        return "";
    const double a = av_q2d(average);
    const double r = av_q2d(real);
    // Within 0.1% of the real rate counts as the same, e.g. 30000/1001 against 30: the gap 0.02997
    // is within 0.03, so "cfr"; 23.5 against 24 gives "vfr".
    return std::fabs(a - r) <= r * 0.001 ? "cfr" : "vfr";
}

// The rate in kilobits, truncated. A stream that states no rate but has fixed bits per sample gets
// one computed, e.g. 16 bits × 48000 Hz × 2 channels = 1536000, so 1536.
long long KilobitsOf(const AVCodecParameters* codec)
{
    int64_t rate = codec->bit_rate;
    // Uncompressed sound says its rate by its layout, as the description does.
    const int bits = av_get_bits_per_sample(codec->codec_id);
    if (rate <= 0 && bits > 0)
        rate = int64_t(bits) * codec->sample_rate * codec->ch_layout.nb_channels;
    return rate > 0 ? rate / 1000 : 0;
}

// Common keys first, then those of the stream's kind; "und" counts as no language.
std::string StreamLine(const AVStream* stream)
{
    const AVCodecParameters* codec = stream->codecpar;
    Words words("stream");
    words.add("index", (long long)stream->index).add("kind", KindOf(codec->codec_type));
    words.add("codec", avcodec_get_name(codec->codec_id));
    words.add("profile", avcodec_profile_name(codec->codec_id, codec->profile));
    std::string language = Tag(stream->metadata, "language");
    if (language == "und")
        language.clear();
    words.add("language", language).add("title", Tag(stream->metadata, "title"));
    if (stream->disposition & AV_DISPOSITION_DEFAULT)
        words.add("default", 1LL);
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        words.add("attached_pic", 1LL);
    words.addPositive("bit_rate", KilobitsOf(codec));
    if (stream->start_time != AV_NOPTS_VALUE)
        words.add("start", Seconds(stream->start_time, stream->time_base));
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        words.add("duration", Seconds(stream->duration, stream->time_base));

    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
        const AVPixelFormat format = AVPixelFormat(codec->format);
        const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(format);
        if (pixels) {
            words.add("pix_fmt", pixels->name);
            words.addPositive("bit_depth", pixels->comp[0].depth);
        }
        words.addPositive("width", codec->width).addPositive("height", codec->height);
        // The stream's own aspect ratio wins whenever its numerator is nonzero; otherwise the
        // codec's is used.
        AVRational sample = stream->sample_aspect_ratio.num ? stream->sample_aspect_ratio : codec->sample_aspect_ratio;
        if (sample.num > 0 && sample.den > 0 && codec->width > 0 && codec->height > 0) {
            AVRational display{};
            // The display ratio is the picture size times the sample ratio, reduced: 720×576 at
            // 16:15 gives 11520:8640, which is 4:3.
            av_reduce(&display.num, &display.den, int64_t(codec->width) * sample.num,
                      int64_t(codec->height) * sample.den, 1024 * 1024);
            words.add("sar", Ratio(sample.num, sample.den)).add("dar", Ratio(display.num, display.den));
        }
        words.add("rate_mode", RateModeOf(stream));
        if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            words.add("fps", Number(av_q2d(stream->avg_frame_rate)));
        if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
            words.add("tbr", Number(av_q2d(stream->r_frame_rate)));
        words.add("field_order", FieldOrderOf(codec->field_order));
        if (codec->color_range != AVCOL_RANGE_UNSPECIFIED)
            words.add("range", av_color_range_name(codec->color_range));
        if (codec->color_space != AVCOL_SPC_UNSPECIFIED)
            words.add("matrix", av_color_space_name(codec->color_space));
        if (codec->color_primaries != AVCOL_PRI_UNSPECIFIED)
            words.add("primaries", av_color_primaries_name(codec->color_primaries));
        if (codec->color_trc != AVCOL_TRC_UNSPECIFIED)
            words.add("transfer", av_color_transfer_name(codec->color_trc));
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        // A display matrix has nine 32-bit entries; a zero or NaN rotation is left out. Without a
        // matrix, the "rotate" tag is passed on as its text.
        if (matrix && size >= 9 * sizeof(int32_t)) {
            const double rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            if (!std::isnan(rotation) && rotation != 0)
                words.add("rotation", Number(rotation));
        } else if (!Tag(stream->metadata, "rotate").empty()) {
            words.add("rotation", Tag(stream->metadata, "rotate"));
        }
    } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
        words.addPositive("sample_rate", codec->sample_rate);
        words.addPositive("channels", codec->ch_layout.nb_channels);
        char layout[128] = {};
        if (codec->ch_layout.nb_channels > 0 &&
            av_channel_layout_describe(&codec->ch_layout, layout, sizeof layout) > 0)
            words.add("channel_layout", layout);
    }
    return words.line();
}

// The context's times are in AV_TIME_BASE units and are turned into seconds here; creation_time
// only reports that the tag exists, never its value.
std::string FormatLine(const AVFormatContext* context)
{
    Words words("format");
    words.add("name", context->iformat->name);
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        words.add("duration", Seconds(context->duration, AVRational{1, AV_TIME_BASE}));
    if (context->start_time != AV_NOPTS_VALUE)
        words.add("start", Seconds(context->start_time, AVRational{1, AV_TIME_BASE}));
    // The bit rate in bits per second, truncated to kilobits.
    words.addPositive("bit_rate", context->bit_rate / 1000);
    words.addPositive("chapters", context->nb_chapters);
    if (!Tag(context->metadata, "creation_time").empty())
        words.add("creation_time", 1LL);
    return words.line();
}

// The description, line by line, as the program reads ffmpeg's: rewritten
// as the adapter rewrites ffmpeg's text.
std::string TextLines(const std::string& description)
{
    // Each record is handed to RewriteRecord with its newline, then stripped of trailing CR and LF
    // and escaped, so one "text" word stays on one line. A final piece without a newline still
    // becomes a line; an empty description gives none.
    std::string lines;
    std::size_t from = 0;
    while (from < description.size()) {
        std::size_t end = description.find('\n', from);
        if (end == std::string::npos)
            end = description.size();
        // At the last piece end equals the size, and substr clamps the length.
        std::string record = RewriteRecord(description.substr(from, end - from + 1));
        while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
            record.pop_back();
        lines += "text " + EscapeWord(record) + "\n";
        from = end + 1;
    }
    return lines;
}

const std::string Unreadable = "done unreadable\n";

// stat follows links, so a link to a regular file passes.
bool IsRegularFile(const std::string& path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// E.g. "a b=c%" becomes "a%20b%3Dc%25"; bytes from 0x80 up pass unchanged.
std::string EscapeWord(const std::string& value)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Up to 0x20 covers NUL, the control bytes and the blank.
        if (byte <= 0x20 || byte == 0x7f || c == '%' || c == '=') {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xf];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string ProbeAnswer(const std::string& path, const std::string& workingFolder)
{
    // Pipes, devices and folders would block or never end; they are no media.
    if (path.empty() || !IsRegularFile(path))
        return Unreadable;
    Deadline deadline{Clock::now() + FileTimeLimit};
    const AVIOInterruptCB interrupt{PastDeadline, &deadline};
    const std::string url = FileUrl(path, workingFolder);

    // The reader is picked by the content, as ffmpeg does, and looked at
    // before it reads anything: one that is not allowed leaves the file to
    // ffmpeg, which refuses it in its own words.
    AVDictionary* ioOptions = nullptr;
    // Only the file protocol may be opened, here and by anything the reader opens later.
    av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
    AVIOContext* io = nullptr;
    const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &interrupt, &ioOptions);
    av_dict_free(&ioOptions);
    if (opened < 0)
        return Unreadable;
    const AVInputFormat* reader = nullptr;
    // The reader is chosen from the content already in `io`, with the default probe size.
    if (av_probe_input_buffer2(io, &reader, url.c_str(), nullptr, 0, 0) < 0 || !reader) {
        avio_closep(&io);
        return Unreadable;
    }
    // A reader's name may list several names joined by commas; it is allowed when any of them is
    // in the list, and refused under its first name.
    if (av_match_list(reader->name, AllowedReaderList().c_str(), ',') <= 0) {
        avio_closep(&io);
        const std::string name(reader->name);
        return "done unknown reader=" + EscapeWord(name.substr(0, name.find(','))) + "\n";
    }

    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        avio_closep(&io);
        return Unreadable;
    }
    context->pb = io;
    // With custom I/O set, avformat_close_input leaves `io` open, so it is closed here after the
    // context.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->interrupt_callback = interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", AllowedReaderList().c_str(), 0);
    // As ffmpeg reads a transport stream: every program's streams.
    av_dict_set(&options, "scan_all_pmts", "1", 0);
    // Giving the reader found above skips a second probe of the content.
    const int read = avformat_open_input(&context, url.c_str(), reader, &options);
    av_dict_free(&options);
    if (read < 0) {
        // A context that failed to open is freed already; the reading is ours.
        avio_closep(&io);
        return Unreadable;
    }
    std::string answer;
    // A stream-info failure still gets a full answer when some streams were found.
    if (avformat_find_stream_info(context, nullptr) >= 0 || context->nb_streams > 0) {
        answer = TextLines(CaptureDescription(context, path));
        answer += FormatLine(context);
        for (unsigned i = 0; i < context->nb_streams; ++i)
            answer += StreamLine(context->streams[i]);
        answer += "done ok\n";
    } else {
        answer = Unreadable;
    }
    // The context goes first, since it reads through `io`.
    avformat_close_input(&context);
    avio_closep(&io);
    return answer;
}

namespace {

// Loops over partial writes and retries after EINTR. It fails on any other error, e.g. EPIPE once
// SIGPIPE is ignored.
bool WriteAll(int output, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(output, text.data() + done, text.size() - done);
        if (written > 0)
            done += std::size_t(written);
        else if (written < 0 && errno != EINTR)
            return false;
    }
    return true;
}

// E.g. "wmaspi-probe-worker 1 confinement=landlock abi=7 sockets=refused"; the reason appears only
// when the process is not confined, and abi only when it is above zero.
std::string Greeting(const ConfinementOutcome& outcome)
{
    Words words(ProbeWorkerGreeting);
    words.add("confinement", outcome.kind == ConfinementOutcome::Kind::Confined ? "landlock" : "none");
    words.addPositive("abi", outcome.landlockAbi);
    words.add("sockets", outcome.socketsRefused ? "refused" : "open");
    if (outcome.kind != ConfinementOutcome::Kind::Confined)
        words.add("reason", outcome.reason);
    return words.line();
}

} // namespace

int ServeProbes(int input, int output)
{
    // A program that has gone ends the worker at its next answer.
    std::signal(SIGPIPE, SIG_IGN);
    // Installed before any probe, or av_dump_format's text would reach the default log instead of
    // the capture.
    av_log_set_callback(OnLibraryLog);
    // Read once before confinement; every relative path is made absolute from it.
    const std::string workingFolder = WorkingFolder();

    const ConfinementOutcome outcome = ConfineThisProcess(ProbeWorkerRequest());
    // Without its fence the worker does not probe: the program then probes
    // through ffmpeg, which is fenced in (or says why not) run by run.
    if (outcome.kind == ConfinementOutcome::Kind::Failed)
        return 1;
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_PROBE_WORKER_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FW_PROBE_WORKER_SANITIZED)
        // A sanitizer build's shadow memory, reserved at start, would count
        // against the bound and leave nothing for the probes.
#else
    BoundData(MemoryBoundMiB());
#endif
    // The greeting is sent only once the fence and the bound are in place, so it states what the
    // worker runs under.
    if (!WriteAll(output, Greeting(outcome)))
        return 1;

    std::string pending;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(input, buffer, sizeof buffer);
        // End of input ends the worker with status 0; an unfinished path left in `pending` gets no
        // answer.
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        // Paths may arrive split across reads or several to a read: "a\0b" answers "a" and keeps
        // "b" until its zero byte arrives. Two zeros in a row give an empty path, which is
        // answered "done unreadable".
        pending.append(buffer, std::size_t(got));
        std::size_t from = 0;
        for (std::size_t end; (end = pending.find('\0', from)) != std::string::npos; from = end + 1) {
            if (!WriteAll(output, ProbeAnswer(pending.substr(from, end - from), workingFolder)))
                return 1;
        }
        pending.erase(0, from);
    }
}

// On ERANGE the buffer doubles, 4096 then 8192 and so on; any other getcwd error gives "/".
std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace wmaspi
