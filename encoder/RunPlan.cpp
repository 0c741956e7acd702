#include "RunPlan.h"

#include "InputReaders.h"

namespace wmaspi {

namespace {

// The longest file name (not path) most file systems accept, in bytes.
constexpr std::size_t MaxFileNameBytes = 255;

bool IsSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string TemporaryPathFor(const std::string& output, long processId)
{
    std::size_t nameAt = output.size();
    while (nameAt > 0 && !IsSeparator(output[nameAt - 1]))
        --nameAt;
    const std::string folder = output.substr(0, nameAt);
    const std::string name = output.substr(nameAt);
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const std::string marker = ".partial-" + std::to_string(processId);
    const std::size_t fixedBytes = 1 + marker.size() + extension.size();
    const std::size_t room = fixedBytes < MaxFileNameBytes ? MaxFileNameBytes - fixedBytes : 0;
    return folder + "." + CutUtf8(stem, room) + marker + extension;
}

std::string FileUrl(const std::string& path, const std::string& workingFolder)
{
    if (!path.empty() && path[0] == '/')
        return "file:" + path;
    const bool endsInSeparator = !workingFolder.empty() && workingFolder.back() == '/';
    return "file:" + workingFolder + (endsInSeparator ? "" : "/") + path;
}

std::vector<std::string> InputRestrictions()
{
    return {"-protocol_whitelist", "file", "-format_whitelist", AllowedReaderList()};
}

RunPlan PlanRun(const std::vector<std::string>& arguments, long processId, const FileFacts& files)
{
    RunPlan plan;
    std::size_t input = arguments.size();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-i") {
            input = i;
            break;
        }
    }
    if (input + 1 >= arguments.size()) {
        plan.ffmpegArguments.push_back("-nostdin");
        plan.ffmpegArguments.insert(plan.ffmpegArguments.end(), arguments.begin(), arguments.end());
        return plan;
    }
    plan.input = arguments[input + 1];
    const std::string inputUrl = FileUrl(plan.input, files.workingFolder);
    plan.shownNames.emplace_back(inputUrl, plan.input);

    // The output is the last argument, after the input path and its "-i";
    // an argument that starts with "-" there would be read by ffmpeg as an
    // option, so it is no output.
    const bool hasOutput = input + 2 < arguments.size() && !arguments.back().empty() && arguments.back()[0] != '-';
    if (hasOutput) {
        plan.output = arguments.back();
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (i == input + 1)
                continue;
            if (arguments[i] == "-y")
                plan.overwrite = true;
            else if (arguments[i] == "-n")
                plan.overwrite = false;
        }
        // ffmpeg only compares the two names as text, so an output that
        // reaches the input by another path would be written over while it
        // is read.
        if (files.isSameFile(plan.input, plan.output)) {
            plan.outputIsInput = true;
            return plan;
        }
        plan.temporary = TemporaryPathFor(plan.output, processId);
        plan.shownNames.emplace_back(FileUrl(plan.temporary, files.workingFolder), plan.output);
    }

    std::vector<std::string>& ffmpeg = plan.ffmpegArguments;
    ffmpeg.push_back("-nostdin");
    // The adapter has settled whether an existing output may be replaced;
    // the temporary file it made must be overwritten, and a "-n" beside
    // ffmpeg's "-y" would end the run.
    if (hasOutput)
        ffmpeg.push_back("-y");
    const auto keep = [&](std::size_t i) { return !hasOutput || (arguments[i] != "-y" && arguments[i] != "-n"); };
    for (std::size_t i = 0; i < input; ++i) {
        if (keep(i))
            ffmpeg.push_back(arguments[i]);
    }
    const std::vector<std::string> restrictions = InputRestrictions();
    ffmpeg.insert(ffmpeg.end(), restrictions.begin(), restrictions.end());
    ffmpeg.push_back("-i");
    ffmpeg.push_back(inputUrl);
    const std::size_t optionsEnd = hasOutput ? arguments.size() - 1 : arguments.size();
    for (std::size_t i = input + 2; i < optionsEnd; ++i) {
        // The input named again (to read another stretch of it) is read as
        // the first one is: through the file protocol and the same readers.
        if (arguments[i] == "-i" && i + 1 < optionsEnd && arguments[i + 1] == plan.input) {
            ffmpeg.insert(ffmpeg.end(), restrictions.begin(), restrictions.end());
            ffmpeg.push_back("-i");
            ffmpeg.push_back(inputUrl);
            ++i;
            continue;
        }
        if (keep(i))
            ffmpeg.push_back(arguments[i]);
    }
    if (hasOutput)
        ffmpeg.push_back(FileUrl(plan.temporary, files.workingFolder));
    return plan;
}

} // namespace wmaspi
