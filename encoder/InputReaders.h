#pragma once

#include <string>
#include <vector>

// Which of ffmpeg's readers (demuxers) may open a file handed to the
// adapter. ffmpeg picks the reader by the file's content, not by its name,
// so a file called "holiday.mp4" may turn out to be a playlist or a list of
// other files that the reader then opens in turn. Those readers are
// refused, and so are the ones that read a device, the screen or the
// network. Everything else that FFmpeg 5.1 reads is allowed by name; a
// reader that a later ffmpeg adds is refused until it is looked at.
namespace wmaspi {

struct RefusedReader {
    const char* name;
    // Why it is refused, worded to follow "refused: ".
    const char* why;
};

// The readers refused on purpose, each with its reason.
const std::vector<RefusedReader>& RefusedReaders();

// The readers that may open an input, as ffmpeg's "-format_whitelist"
// takes them: their names separated by commas.
const std::string& AllowedReaderList();

// The reason a reader is refused: its entry's, or a general one for a
// reader that is not on the allowed list for want of being known.
std::string WhyRefused(const std::string& reader);

} // namespace wmaspi
