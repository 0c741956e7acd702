// The adapter's rewriting of ffmpeg's console text. That text carries
// anyone's bytes (titles, comments and other metadata of the input file), so
// the splitter and the rewriter must hold up on any of them:
// - records cut from any byte stream, fed in any chunk sizes, add up to the
//   stream again, each ending at its first "\r" or "\n";
// - a rewritten record keeps its terminator and gains no other;
// - a record without a progress time or a Video stream line passes unchanged;
// - a progress time and a frame size written around fuzzed bytes still reach
//   the program's own progress and probe parses with the right values.

#include "FuzzCheck.h"
#include "OutputRewrite.h"
#include "core/conversion/ProbeParse.h"
#include "core/conversion/ProgressParse.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

bool endsRecord(char c)
{
    return c == '\r' || c == '\n';
}

std::vector<std::string> splitAll(const std::string& stream, const uint8_t* sizes, size_t sizeCount,
                                  std::string& partial)
{
    wmaspi::RecordSplitter splitter;
    std::vector<std::string> records;
    std::size_t at = 0;
    std::size_t turn = 0;
    while (at < stream.size()) {
        const std::size_t chunk = sizeCount == 0 ? stream.size() : 1 + sizes[turn++ % sizeCount] % 64;
        const std::size_t take = std::min(chunk, stream.size() - at);
        splitter.feed(stream.data() + at, take);
        at += take;
        std::string record;
        while (splitter.next(record))
            records.push_back(record);
    }
    partial = splitter.hasPartial() ? splitter.takePartial() : std::string();
    return records;
}

void checkRecord(const std::string& record)
{
    const std::string rewritten = wmaspi::RewriteRecord(record);
    const bool terminated = !record.empty() && endsRecord(record.back());
    if (terminated) {
        FUZZ_CHECK(!rewritten.empty() && rewritten.back() == record.back(), "the record lost its terminator");
    }
    const std::size_t body = rewritten.size() - (terminated ? 1 : 0);
    FUZZ_CHECK(rewritten.find_first_of("\r\n") >= body, "the rewrite put a terminator inside the record");
    if (record.find("time=") == std::string::npos && record.find("Stream #") == std::string::npos)
        FUZZ_CHECK(rewritten == record, "a record without anything to rewrite changed");
    // Each clock text turns into a number of at most its own length plus a
    // blank, and each Video field gains at most one comma and one blank.
    FUZZ_CHECK(rewritten.size() <= 2 * record.size() + 2, "the rewrite grew the record out of bounds");
}

// "time=H:MM:SS.ff" with numbers from the input, between fuzzed bytes, must
// reach the progress parse as the same number of seconds.
void checkProgressTime(const uint8_t* data, size_t size, const std::string& noise)
{
    if (size < 6)
        return;
    const unsigned hours = (data[0] | (data[1] << 8)) % 10000;
    const unsigned minutes = data[2] % 60;
    const unsigned seconds = data[3] % 60;
    const unsigned hundredths = data[4] % 100;
    char clock[40];
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u.%02u", hours, minutes, seconds, hundredths);
    std::string before = noise.substr(0, noise.size() / 2);
    // The parse reads the first "time" of the record, so the fuzzed prefix
    // must not hold one.
    for (std::size_t at = before.find("time"); at != std::string::npos; at = before.find("time"))
        before[at] = '_';
    for (char& c : before) {
        if (endsRecord(c))
            c = ' ';
    }
    const std::string record = "frame=  1 fps=0.0 " + before + " time=" + clock + " bitrate=N/A\r";
    const std::string rewritten = wmaspi::RewriteRecord(record);
    double parsed = -1;
    FUZZ_CHECK(ParseProgressTime(QByteArray::fromStdString(rewritten), &parsed),
               "no progress time in " + QString::fromStdString(rewritten));
    const double expected = hours * 3600.0 + minutes * 60.0 + seconds + hundredths / 100.0;
    FUZZ_CHECK(std::fabs(parsed - expected) < 0.001,
               "a progress time read wrong from " + QString::fromStdString(rewritten));
}

// A Video stream line whose codec and pixel-format fields hold fuzzed bytes
// in parentheses must give the probe parse the frame size as its third field.
void checkVideoLine(const uint8_t* data, size_t size, const std::string& noise)
{
    if (size < 4)
        return;
    const unsigned width = 1 + (data[0] | (data[1] << 8)) % 8192;
    const unsigned height = 1 + (data[2] | (data[3] << 8)) % 8192;
    std::string inside;
    for (const char c : noise) {
        // Brackets of its own would end the parenthesis early, and a record
        // ends at its terminator.
        if (c != '(' && c != ')' && c != '[' && c != ']' && !endsRecord(c) && c != '\0')
            inside += c;
    }
    const std::string frameSize = std::to_string(width) + "x" + std::to_string(height);
    const std::string record = "  Stream #0:0: Video: h264 (" + inside + "), yuv420p(tv, " + inside + "), " +
                               frameSize + " [SAR 1:1 DAR 4:3], 25 fps\n";
    const std::string rewritten = wmaspi::RewriteRecord(record);
    const QByteArray probe =
        "  Duration: 00:00:01.00, start: 0.000000, bitrate: 1 kb/s\n" + QByteArray::fromStdString(rewritten);
    const ProbeFindings findings = ParseProbeChunk(probe, QString());
    FUZZ_CHECK(findings.videoSize.trimmed() == QString::fromStdString(frameSize),
               "the frame size read as '" + findings.videoSize + "' from " + QString::fromStdString(rewritten));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string stream(reinterpret_cast<const char*>(data), size);

    // The first bytes also choose the chunk sizes of a second, piecemeal feed.
    const size_t sizeCount = std::min<size_t>(size, 16);
    std::string wholePartial;
    const std::vector<std::string> whole = splitAll(stream, data, 0, wholePartial);
    std::string piecePartial;
    const std::vector<std::string> pieces = splitAll(stream, data, sizeCount, piecePartial);
    FUZZ_CHECK(whole == pieces && wholePartial == piecePartial, "chunk sizes changed the records");

    std::string joined;
    for (const std::string& record : whole) {
        FUZZ_CHECK(!record.empty() && endsRecord(record.back()), "a record without its terminator");
        FUZZ_CHECK(record.find_first_of("\r\n") == record.size() - 1, "a record holding two terminators");
        joined += record;
        checkRecord(record);
    }
    FUZZ_CHECK(wholePartial.find_first_of("\r\n") == std::string::npos, "a terminator left in the partial tail");
    checkRecord(wholePartial);
    FUZZ_CHECK(joined + wholePartial == stream, "the records do not add up to the stream");

    const std::string noise = size > 6 ? stream.substr(6, 200) : std::string();
    checkProgressTime(data, size, noise);
    checkVideoLine(data, size, noise);
    return 0;
}
