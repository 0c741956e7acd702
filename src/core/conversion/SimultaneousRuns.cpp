#include "core/conversion/SimultaneousRuns.h"

#include <QThread>

#include <algorithm>

namespace {

// The encoders that spread one run over several cores by themselves, as
// ffmpeg names them.
bool SpreadsOverCores(const QString& encoder)
{
    static const QStringList Wide{QStringLiteral("libx264"), QStringLiteral("libx264rgb"), QStringLiteral("libx265"),
                                  QStringLiteral("h264"), QStringLiteral("hevc")};
    return Wide.contains(encoder, Qt::CaseInsensitive);
}

} // namespace

int AutoSimultaneousRuns(int cores, const QStringList& optionArguments)
{
    if (cores <= 1)
        return 1;
    // With no video at all, the video encoder named by the profile never runs.
    if (optionArguments.contains(QStringLiteral("-vn")))
        return cores;
    bool wide = false;
    for (qsizetype i = 0; i + 1 < optionArguments.size(); ++i) {
        const QString& option = optionArguments.at(i);
        if (option == QStringLiteral("-c:v") || option == QStringLiteral("-vcodec") ||
            option == QStringLiteral("-codec:v"))
            wide = SpreadsOverCores(optionArguments.at(i + 1));
    }
    return wide ? std::clamp(cores / 4, 2, cores) : cores;
}

int UsableCores()
{
    return std::max(1, QThread::idealThreadCount());
}

int SimultaneousRuns(int chosen, const QStringList& optionArguments)
{
    return chosen >= 1 ? chosen : AutoSimultaneousRuns(UsableCores(), optionArguments);
}
