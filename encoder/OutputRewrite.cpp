/*
 * Rewrites records of ffmpeg's console text so the program can read them. RecordSplitter cuts the
 * raw byte stream into records, each ending at a "\r" or "\n". RewriteRecord then applies the
 * progress-time rewrite first and the Video stream-line rewrite second; each rewrite returns its
 * input unchanged when its marker is missing. ShowNames and RewriteRefusal are separate steps for
 * the caller, while the clock and field parsing helpers stay private to this file.
 */
#include "OutputRewrite.h"

#include "InputReaders.h"

#include <algorithm>
#include <cctype>

namespace wmaspi {

namespace {

bool IsDigit(char c)
{
    // Compares against the ASCII digit range directly, so neither the locale nor a negative char
    // can change the result, as they could with std::isdigit.
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits starting at `pos`; returns how many there were.
std::size_t DigitRun(const std::string& text, std::size_t pos)
{
    std::size_t end = pos;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return end - pos;
}

// Parses "[-]H+:MM:SS[.f+]" at `pos`. On success stores the replacement text
// in `seconds` and returns the length of the clock text; 0 when there is none.
std::size_t ParseClock(const std::string& text, std::size_t pos, std::string& seconds)
{
    std::size_t at = pos;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative)
        ++at;
    const std::size_t hourDigits = DigitRun(text, at);
    // Eleven digits keep the arithmetic far inside 64 bits.
    if (hourDigits == 0 || hourDigits > 11)
        return 0;
    const std::size_t hoursAt = at;
    at += hourDigits;
    // Minutes and seconds must be exactly two digits each, so "00:123:00" is rejected. Their range
    // is not checked, so "00:99:99" becomes 99*60+99 = 6039.
    if (at >= text.size() || text[at] != ':' || DigitRun(text, at + 1) != 2)
        return 0;
    const std::size_t minutesAt = at + 1;
    at += 3;
    if (at >= text.size() || text[at] != ':' || DigitRun(text, at + 1) != 2)
        return 0;
    const std::size_t secondsAt = at + 1;
    at += 3;
    std::string fraction;
    // A '.' with no digits after it stays outside the clock. For example, "time=00:00:01." becomes
    // "time=1 ." because a blank is then added before the dot.
    if (at < text.size() && text[at] == '.' && DigitRun(text, at + 1) > 0) {
        const std::size_t fractionDigits = DigitRun(text, at + 1);
        // The fraction is kept as text, dot included, so it is never rounded or shortened.
        fraction = text.substr(at, fractionDigits + 1);
        at += fractionDigits + 1;
    }
    const long long hours = std::stoll(text.substr(hoursAt, hourDigits));
    const long long minutes = std::stoll(text.substr(minutesAt, 2));
    const long long wholeSeconds = std::stoll(text.substr(secondsAt, 2));
    // Worked example: "01:02:03.45" gives 1*3600+2*60+3 = 3723, so `seconds` becomes "3723.45" and
    // the function returns 11. A leading '-' is copied over, so "-00:00:05" gives "-5".
    seconds = (negative ? "-" : "") + std::to_string(hours * 3600 + minutes * 60 + wholeSeconds) + fraction;
    return at - pos;
}

std::size_t TerminatorLength(const std::string& record)
{
    // Only the last byte counts as the terminator. The splitter ends every record at its first
    // "\r" or "\n", so a record holds at most one.
    return !record.empty() && (record.back() == '\n' || record.back() == '\r') ? 1 : 0;
}

// Splits at the commas that are not inside parentheses or brackets, and
// drops the commas that are, so "yuv420p(tv, bt709)" stays one field.
std::vector<std::string> TopLevelFields(const std::string& text)
{
    // Starts with one empty field, so text without any comma gives one field and empty text gives
    // {""}.
    std::vector<std::string> fields(1);
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',') {
            if (depth == 0) {
                fields.emplace_back();
                continue;
            }
            // A nested comma followed by a blank is dropped, and any other nested comma becomes a
            // blank. So "(tv, bt709)" becomes "(tv bt709)" and "(a,b)" becomes "(a b)". The
            // brackets themselves are kept.
            if (i + 1 < text.size() && text[i + 1] == ' ')
                continue;
            fields.back() += ' ';
            continue;
        }
        fields.back() += c;
    }
    return fields;
}

// Length of a "WxH" frame size at the start of `text` (after its blanks),
// measured from the first digit; 0 when the field does not start with one.
std::size_t FrameSizeLength(const std::string& text, std::size_t start)
{
    const std::size_t widthDigits = DigitRun(text, start);
    if (widthDigits == 0 || start + widthDigits >= text.size() || text[start + widthDigits] != 'x')
        return 0;
    const std::size_t heightDigits = DigitRun(text, start + widthDigits + 1);
    if (heightDigits == 0)
        return 0;
    const std::size_t end = start + widthDigits + 1 + heightDigits;
    // A letter or digit right after the height rejects the match. For example, "0x1a" gives 0, so
    // part of a hex number is not taken for a size.
    if (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
        return 0;
    return end - start;
}

} // namespace

std::string RewriteProgressTime(const std::string& record)
{
    static const std::string marker = "time=";
    std::string result;
    std::size_t copied = 0;
    std::size_t found = record.find(marker);
    while (found != std::string::npos) {
        const std::size_t clockAt = found + marker.size();
        std::string seconds;
        const std::size_t clockLength = ParseClock(record, clockAt, seconds);
        if (clockLength == 0) {
            // The search resumes after this marker, so "time=N/A" stays in place and later markers
            // are still tried.
            found = record.find(marker, clockAt);
            continue;
        }
        result.append(record, copied, clockAt - copied);
        result += seconds;
        copied = clockAt + clockLength;
        // A blank is added only when none follows already. So "time=00:00:01.00bitrate" becomes
        // "time=1.00 bitrate".
        if (copied >= record.size() || record[copied] != ' ')
            result += ' ';
        found = record.find(marker, copied);
    }
    // `copied` stays 0 only when nothing was replaced, because any replacement moves it past the
    // marker.
    if (copied == 0)
        return record;
    result.append(record, copied, std::string::npos);
    return result;
}

std::string RewriteVideoStreamLine(const std::string& record)
{
    static const std::string marker = "Video:";
    const std::size_t stream = record.find("Stream #");
    if (stream == std::string::npos)
        return record;
    const std::size_t video = record.find(marker, stream);
    if (video == std::string::npos)
        return record;
    const std::size_t bodyAt = video + marker.size();
    // The terminator is kept out of the fields so the last field does not carry it. It is put back
    // unchanged at the end.
    const std::size_t terminator = TerminatorLength(record);
    std::vector<std::string> fields = TopLevelFields(record.substr(bodyAt, record.size() - terminator - bodyAt));

    std::size_t sizeIndex = fields.size();
    std::size_t sizeStart = 0;
    std::size_t sizeLength = 0;
    // The search starts at field 1 because field 0 is the codec. `sizeStart` and `sizeLength` keep
    // the values from the matching field when the loop breaks.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        sizeStart = fields[i].find_first_not_of(' ');
        if (sizeStart == std::string::npos)
            continue;
        sizeLength = FrameSizeLength(fields[i], sizeStart);
        if (sizeLength > 0) {
            sizeIndex = i;
            break;
        }
    }

    std::vector<std::string> rewritten;
    // The size is moved only when at least one field lies between the codec and the size. Worked
    // example: " h264, yuv420p, 320x240 [SAR 1:1 DAR 4:3], 25 fps" becomes " h264, yuv420p,
    // 320x240, [SAR 1:1 DAR 4:3], 25 fps". When no size is found, the fields are only rejoined,
    // with their nested commas already removed.
    if (sizeIndex >= 2 && sizeIndex < fields.size()) {
        // Codec, then everything up to the size as one pixel-format field,
        // then the size alone, then what trailed it (such as "[SAR 1:1 DAR 4:3]").
        rewritten.push_back(fields[0]);
        std::string pixelFormat;
        // The fields between the codec and the size are joined without commas, each keeping its
        // leading blank.
        for (std::size_t i = 1; i < sizeIndex; ++i)
            pixelFormat += fields[i];
        rewritten.push_back(pixelFormat);
        const std::string& sizeField = fields[sizeIndex];
        rewritten.push_back(' ' + sizeField.substr(sizeStart, sizeLength));
        const std::string trailing = sizeField.substr(sizeStart + sizeLength);
        if (trailing.find_first_not_of(' ') != std::string::npos)
            rewritten.push_back(trailing);
        rewritten.insert(rewritten.end(), fields.begin() + static_cast<long>(sizeIndex) + 1, fields.end());
    } else {
        rewritten = fields;
    }

    std::string result = record.substr(0, bodyAt);
    for (std::size_t i = 0; i < rewritten.size(); ++i) {
        if (i > 0)
            result += ',';
        result += rewritten[i];
    }
    result.append(record, record.size() - terminator, terminator);
    return result;
}

std::string ShowNames(const std::string& record, const std::vector<std::pair<std::string, std::string>>& names)
{
    std::vector<const std::pair<std::string, std::string>*> longestFirst;
    for (const auto& name : names) {
        // Empty names are skipped. An empty match would advance `at` by zero and loop forever.
        if (!name.first.empty())
            longestFirst.push_back(&name);
    }
    // Longest first, so "file:/abs/clip.avi" is replaced whole before "clip.avi" could match
    // inside it. A stable sort lets the earlier of two equal-length names win.
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const auto* a, const auto* b) { return a->first.size() > b->first.size(); });
    std::string result;
    std::size_t at = 0;
    while (at < record.size()) {
        const std::pair<std::string, std::string>* match = nullptr;
        for (const auto* name : longestFirst) {
            if (record.compare(at, name->first.size(), name->first) == 0) {
                match = name;
                break;
            }
        }
        if (match) {
            result += match->second;
            at += match->first.size();
        } else {
            // When no name matches, one byte is copied. Replaced text is never scanned again.
            result += record[at++];
        }
    }
    return result;
}

std::string RefusedReaderIn(const std::string& record)
{
    static const std::string marker = "] Format not on whitelist '";
    const std::size_t markerAt = record.find(marker);
    if (record.empty() || record[0] != '[' || markerAt == std::string::npos)
        return std::string();
    const std::size_t at = record.find(" @ ");
    // The name ends at the earliest of " @ ", the marker, or a comma. So "[mov,mp4 @ 0x…] Format
    // not on whitelist '…'" gives "mov". A record like "[ @ …" gives an empty name, which callers
    // treat as no refusal.
    const std::size_t nameEnd = std::min({at, markerAt, record.find(',')});
    return record.substr(1, nameEnd - 1);
}

std::string RewriteRefusal(const std::string& record)
{
    const std::string reader = RefusedReaderIn(record);
    if (reader.empty())
        return record;
    // The marker contains ']', so this find succeeds. The new record keeps the bracketed prefix
    // and always ends in "\n".
    const std::size_t prefixEnd = record.find(']') + 1;
    return record.substr(0, prefixEnd) + " The " + reader + " reader is refused: " + WhyRefused(reader) + ".\n";
}

std::string RewriteRecord(const std::string& record)
{
    return RewriteVideoStreamLine(RewriteProgressTime(record));
}

void RecordSplitter::feed(const char* data, std::size_t size)
{
    // When every byte has been handed out, the buffer is emptied here so it does not grow. Partly
    // read data is compacted in next() instead.
    if (m_read > 0 && m_read == m_buffer.size()) {
        m_buffer.clear();
        m_read = 0;
    }
    m_buffer.append(data, size);
}

bool RecordSplitter::next(std::string& record)
{
    // "\r" and "\n" each end a record, so "\r\n" gives two records, the second being just "\n".
    const std::size_t end = m_buffer.find_first_of("\r\n", m_read);
    if (end == std::string::npos) {
        // When no complete record remains, the bytes already handed out are dropped and the
        // unfinished tail moves to the front.
        if (m_read > 0) {
            m_buffer.erase(0, m_read);
            m_read = 0;
        }
        return false;
    }
    record.assign(m_buffer, m_read, end + 1 - m_read);
    m_read = end + 1;
    return true;
}

std::string RecordSplitter::takePartial()
{
    std::string rest = m_buffer.substr(m_read);
    m_buffer.clear();
    m_read = 0;
    return rest;
}

} // namespace wmaspi
