#include "core/conversion/QualitySampler.h"

#include "core/conversion/ProgressParse.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Per adapter: whether its ffmpeg has the libvmaf filter.
QHash<QString, bool>& FiltersKnown()
{
    static QHash<QString, bool> known;
    return known;
}

// The longest run of output worth keeping: the score and the size come last.
constexpr qsizetype KeptOutput = 64 * 1024;

QString Seconds(double seconds)
{
    return QString::number(std::max(0.0, seconds), 'f', 3);
}

// The part of the output's name a sample's name is made from, cut so that
// the whole stays a file name.
QString SampleBase(const QString& output, const QString& tag)
{
    const QFileInfo info(output);
    QString stem = info.completeBaseName();
    while (stem.toUtf8().size() > 150)
        stem.chop(1);
    return info.path() + QStringLiteral("/.") + stem + QStringLiteral(".partial-") + tag;
}

bool IsStreamMapping(const QString& option)
{
    return option == QStringLiteral("-map") || option == QStringLiteral("-map_metadata") ||
           option == QStringLiteral("-map_chapters") || option.startsWith(QStringLiteral("-metadata")) ||
           option.startsWith(QStringLiteral("-disposition")) || option.startsWith(QStringLiteral("-c:s")) ||
           option.startsWith(QStringLiteral("-codec:s"));
}

} // namespace

TargetRequest ReadTargetRequest(const QStringList& arguments)
{
    TargetRequest request;
    QString target;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word == QStringLiteral("-target-quality") && i + 1 < arguments.size()) {
            target = arguments.at(++i);
            continue;
        }
        if (word == TargetCrfPlaceholder)
            request.wanted = true;
        if ((word == QStringLiteral("-c:v") || word == QStringLiteral("-vcodec")) && i + 1 < arguments.size())
            request.encoder = arguments.at(i + 1);
        request.arguments << word;
    }
    if (!request.wanted)
        return request;
    bool isNumber = false;
    const double value = target.trimmed().toDouble(&isNumber);
    if (!isNumber || value <= 0 || value >= 1)
        request.problem = target.isEmpty()
                              ? QStringLiteral("The profile asks for a target quality but names none.")
                              : QStringLiteral("The target quality \"%1\" is not a number between 0 and 1, such as "
                                               "0.96.")
                                    .arg(target);
    else
        request.target = value;
    if (request.problem.isEmpty() && !CrfScaleOf(request.encoder))
        request.problem = QStringLiteral("The video encoder \"%1\" has no constant quality to search for a target "
                                         "with.")
                              .arg(request.encoder);
    return request;
}

QStringList WithCrf(const QStringList& arguments, int crf)
{
    QStringList with = arguments;
    for (QString& word : with) {
        if (word == TargetCrfPlaceholder)
            word = QString::number(crf);
    }
    return with;
}

QList<SampleCut> SampleCuts(double clipStart, double clipLength)
{
    constexpr double WholeUpTo = 12;
    constexpr double SampleLength = 2;
    constexpr double Spacing = 20;
    constexpr int MostSamples = 10;
    const double start = std::max(0.0, clipStart);
    if (clipLength <= 0)
        return {{start, 10}};
    if (clipLength <= WholeUpTo)
        return {{start, clipLength}};
    const int count = std::clamp(int(std::ceil(clipLength / Spacing)), 1, MostSamples);
    const double part = clipLength / count;
    QList<SampleCut> cuts;
    for (int i = 0; i < count; ++i)
        cuts.append({start + part * (i + 0.5) - SampleLength / 2, SampleLength});
    return cuts;
}

QString SampleCutPath(const QString& output, const QString& tag, int k, bool matroska)
{
    return SampleBase(output, tag) + QStringLiteral("-sample%1.").arg(k + 1) +
           (matroska ? QStringLiteral("mkv") : QStringLiteral("mov"));
}

QString SampleTryPath(const QString& output, const QString& tag)
{
    const QString suffix = QFileInfo(output).suffix();
    return SampleBase(output, tag) + QStringLiteral("-try") + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QualitySampler::QualitySampler(SamplerSetup setup)
    : m_setup(std::move(setup)), m_cuts(SampleCuts(m_setup.clipStart, m_setup.clipLength)),
      m_search(m_setup.scale, 0, 0)
{
    const auto known = FiltersKnown().constFind(m_setup.encoderPath);
    if (known != FiltersKnown().cend()) {
        m_metric = *known ? QualityMetric::Vmaf : QualityMetric::Ssim;
        m_step = Step::Cut;
    }
    const double target = m_setup.singleTry ? 0 : TargetIn(m_metric, m_setup.target);
    const int start = m_setup.start.value_or(QualitySearch::GuessStart(m_setup.scale, m_metric, target));
    m_search = QualitySearch(m_setup.scale, target, start, m_setup.singleTry ? 1 : 5);
}

QualitySampler::~QualitySampler()
{
    removeCuts();
}

void QualitySampler::removeCuts()
{
    // Every name a cut may have, not only those seen finished: a run that
    // ends as the batch is stopped may have put its cut in place unseen.
    for (qsizetype k = 0; k < m_cuts.size(); ++k) {
        for (const bool matroska : {false, true})
            QFile::remove(SampleCutPath(m_setup.output, m_setup.tag, int(k), matroska));
    }
    m_cutFiles.clear();
}

QStringList QualitySampler::cutArguments(int k) const
{
    const SampleCut& cut = m_cuts.at(k);
    return {QStringLiteral("-y"),  QStringLiteral("-ss"),  Seconds(cut.start),
            QStringLiteral("-t"),  Seconds(cut.length),    QStringLiteral("-i"),
            m_setup.input,         QStringLiteral("-map"), QStringLiteral("0:v:0"),
            QStringLiteral("-c"),  QStringLiteral("copy"), QStringLiteral("-an"),
            QStringLiteral("-sn"), QStringLiteral("-dn"),  SampleCutPath(m_setup.output, m_setup.tag, k, m_matroska)};
}

QStringList QualitySampler::tryArguments(int k) const
{
    // The task's own switches at the value tried, for the picture alone: the
    // cut holds nothing else.
    QStringList encode;
    const QStringList switches = WithCrf(m_setup.arguments, m_crf);
    for (qsizetype i = 0; i < switches.size(); ++i) {
        if (IsStreamMapping(switches.at(i))) {
            ++i;
            continue;
        }
        encode << switches.at(i);
    }
    QStringList arguments{m_metric == QualityMetric::Vmaf ? QStringLiteral("--score=vmaf")
                                                          : QStringLiteral("--score=ssim"),
                          QStringLiteral("-y"), QStringLiteral("-i"), m_cutFiles.value(k)};
    arguments << encode << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-an")
              << QStringLiteral("-sn") << QStringLiteral("-dn") << SampleTryPath(m_setup.output, m_setup.tag);
    return arguments;
}

std::optional<QStringList> QualitySampler::next()
{
    m_output.clear();
    switch (m_step) {
    case Step::Filters:
        return QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-filters")};
    case Step::Cut:
        return cutArguments(m_sample);
    case Step::Try:
        return tryArguments(m_sample);
    case Step::Done:
        break;
    }
    return std::nullopt;
}

void QualitySampler::read(const QByteArray& chunk)
{
    m_output += chunk;
    if (m_output.size() > KeptOutput)
        m_output = m_output.right(KeptOutput);
}

QStringList QualitySampler::ended(int exitCode, bool crashed)
{
    QStringList lines;
    const bool ok = exitCode == 0 && !crashed;
    switch (m_step) {
    case Step::Filters: {
        // Without the list the search goes on with SSIM, which every ffmpeg has.
        const bool vmaf = ok && m_output.contains(" libvmaf ");
        FiltersKnown().insert(m_setup.encoderPath, vmaf);
        if (vmaf) {
            m_metric = QualityMetric::Vmaf;
            const double target = m_setup.singleTry ? 0 : TargetIn(m_metric, m_setup.target);
            m_search = QualitySearch(m_setup.scale, target,
                                     m_setup.start.value_or(QualitySearch::GuessStart(m_setup.scale, m_metric, target)),
                                     m_setup.singleTry ? 1 : 5);
        }
        m_step = Step::Cut;
        break;
    }
    case Step::Cut:
        if (const QString cut = SampleCutPath(m_setup.output, m_setup.tag, m_sample, m_matroska);
            QFileInfo::exists(cut))
            m_cutFiles << cut;
        // A picture QuickTime cannot hold makes ffmpeg refuse the cut; a
        // run that was killed says nothing about the container.
        if (!ok && !crashed && !m_matroska) {
            m_matroska = true;
            break;
        }
        if (!ok) {
            m_failure = QStringLiteral("a sample could not be cut from the input");
            m_step = Step::Done;
            break;
        }
        if (++m_sample < m_cuts.size())
            break;
        m_sample = 0;
        m_step = Step::Try;
        m_crf = *m_search.next();
        m_scoreSum = m_scoreWeight = m_encodeSeconds = m_seconds = 0;
        m_bytes = m_keyframeBytes = 0;
        m_frames = 0;
        break;
    case Step::Try: {
        static const QRegularExpression ssim(QStringLiteral(R"(All:([0-9.]+))"));
        static const QRegularExpression vmaf(QStringLiteral(R"(VMAF score[:=]\s*([0-9.]+))"));
        static const QRegularExpression size(QStringLiteral(R"(wmaspi: sample of (\d+) bytes encoded in (\d+) ms)"));
        const QString text = QString::fromUtf8(m_output);
        QRegularExpressionMatch score;
        for (auto it = (m_metric == QualityMetric::Vmaf ? vmaf : ssim).globalMatch(text); it.hasNext();)
            score = it.next();
        const QRegularExpressionMatch sized = size.match(text);
        if (!ok || !score.hasMatch() || !sized.hasMatch()) {
            m_failure = QStringLiteral("the sample encoded at CRF %1 could not be scored").arg(m_crf);
            m_step = Step::Done;
            break;
        }
        // The sample's length: the furthest time its runs reached.
        double seconds = 0;
        for (const QByteArray& line : m_output.split('\r')) {
            double at = 0;
            if (ParseProgressTime(line, &at))
                seconds = std::max(seconds, at);
        }
        const double weight = seconds > 0 ? seconds : 1;
        m_scoreSum += score.captured(1).toDouble() * weight;
        m_scoreWeight += weight;
        m_seconds += seconds;
        m_bytes += sized.captured(1).toLongLong();
        m_encodeSeconds += sized.captured(2).toDouble() / 1000;
        // x264 says its frames by kind at the end, the keyframes' mean size
        // with them: the first of them is the one that starts the sample.
        static const QRegularExpression kinds(
            QStringLiteral(R"(frame ([IPB]):\s*(\d+)\s+Avg QP:\s*[\d.]+\s+size:\s*(\d+))"));
        for (auto it = kinds.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch kind = it.next();
            m_frames += kind.captured(2).toInt();
            if (kind.captured(1) == QStringLiteral("I"))
                m_keyframeBytes += kind.captured(3).toLongLong();
        }
        if (++m_sample < m_cutFiles.size())
            break;
        lines << QStringLiteral("Quality: CRF %1 scores %2 %3 on %4 sample%5 (%6 s, %7 bytes)")
                     .arg(m_crf)
                     .arg(m_metric == QualityMetric::Vmaf ? QStringLiteral("VMAF") : QStringLiteral("SSIM"))
                     .arg(m_scoreSum / m_scoreWeight, 0, 'f', m_metric == QualityMetric::Vmaf ? 2 : 4)
                     .arg(m_cutFiles.size())
                     .arg(m_cutFiles.size() == 1 ? QString() : QStringLiteral("s"))
                     .arg(m_seconds, 0, 'f', 1)
                     .arg(m_bytes);
        finishTry();
        break;
    }
    case Step::Done:
        break;
    }
    return lines;
}

void QualitySampler::finishTry()
{
    const bool keyframesKnown = m_keyframeBytes > 0 && m_frames > 0;
    m_search.add({m_crf, m_scoreSum / m_scoreWeight, m_bytes, m_seconds, m_encodeSeconds,
                  keyframesKnown ? m_keyframeBytes : 0, keyframesKnown ? int(m_cutFiles.size()) : 0,
                  keyframesKnown ? m_frames : 0});
    m_sample = 0;
    m_scoreSum = m_scoreWeight = m_encodeSeconds = m_seconds = 0;
    m_bytes = m_keyframeBytes = 0;
    m_frames = 0;
    if (const std::optional<int> crf = m_search.next()) {
        m_crf = *crf;
        return;
    }
    m_step = Step::Done;
}

QString QualitySampler::choiceLine() const
{
    return QStringLiteral("Quality: converting with CRF %1 after %2 tr%3: %4")
        .arg(m_search.choice().crf)
        .arg(m_search.tries().size())
        .arg(m_search.tries().size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
        .arg(m_search.choice().reason);
}
