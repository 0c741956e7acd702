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

// What x264 says of the frames it wrote, by kind: their count and mean size.
struct FrameKinds {
    int frames = 0;
    qint64 bytes = 0;
    int keyframes = 0;
    qint64 keyframeBytes = 0;
};

FrameKinds FrameKindsOf(const QString& text)
{
    static const QRegularExpression kinds(
        QStringLiteral(R"(frame ([IPB]):\s*(\d+)\s+Avg QP:\s*[\d.]+\s+size:\s*(\d+))"));
    FrameKinds found;
    for (auto it = kinds.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch kind = it.next();
        const int count = kind.captured(2).toInt();
        const qint64 bytes = count * kind.captured(3).toLongLong();
        found.frames += count;
        found.bytes += bytes;
        if (kind.captured(1) == QStringLiteral("I")) {
            found.keyframes = count;
            found.keyframeBytes = bytes;
        }
    }
    return found;
}

// The bits a pixel of a frame took in the samples coded without loss, from
// what the cut's run printed (the picture's size, x264's frames); 0 when
// it does not say.
double LosslessBitsPerPixel(const QByteArray& output)
{
    const QString text = QString::fromUtf8(output);
    static const QRegularExpression size(QStringLiteral(R"(Video: .*, (\d{2,5})x(\d{2,5})[ ,\[])"));
    QRegularExpressionMatch picture;
    for (auto it = size.globalMatch(text); it.hasNext();)
        picture = it.next();
    const FrameKinds kinds = FrameKindsOf(text);
    if (!picture.hasMatch() || kinds.frames <= 0)
        return 0;
    const double pixels = picture.captured(1).toDouble() * picture.captured(2).toDouble();
    return pixels > 0 ? double(kinds.bytes) * 8 / kinds.frames / pixels : 0;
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

QStringList WithCrf(const QStringList& arguments, double crf)
{
    QStringList with = arguments;
    for (QString& word : with) {
        if (word == TargetCrfPlaceholder)
            word = CrfText(crf);
    }
    return with;
}

QList<SampleCut> SampleCuts(double clipStart, double clipLength)
{
    // A few stretches spread over the clip: the picture changes over a file
    // far more than within a second. Each is 3 s long, since an encoder
    // builds a picture up over the frames after a keyframe: scored on its
    // first second alone, a picture that keeps moving (a scroll, a pan)
    // looks far worse than in the whole file at the same value, and by the
    // third it is coded about as the whole file codes it. Two stretches of
    // 3 s followed the whole file better than three of 2 s, at the same
    // cost. The encoder's very first frames are worse still: it knows
    // nothing of the picture yet, where the later stretches follow on from
    // the frames before them; so the first stretch is led in by the second
    // before it, which is encoded but not scored. (A lead-in before every
    // stretch, each scored on 2 s, followed the whole file's score about
    // as well, but its size worse: the lead-ins' frames cost more than
    // most.) What the search costs grows with the frames, which stay a
    // small share of a long file.
    constexpr double WholeUpTo = 12;
    constexpr double SampleLength = 3;
    constexpr double LeadIn = 1;
    constexpr double Spacing = 60;
    constexpr int MostSamples = 10;
    const double start = std::max(0.0, clipStart);
    if (clipLength <= 0)
        return {{start, 10}};
    if (clipLength <= WholeUpTo)
        return {{start, clipLength}};
    const int count = std::clamp(int(std::ceil(clipLength / Spacing)) + 1, 2, MostSamples);
    const double part = clipLength / count;
    QList<SampleCut> cuts;
    for (int i = 0; i < count; ++i)
        cuts.append({start + part * (i + 0.5) - SampleLength / 2, SampleLength});
    const double lead = std::min(LeadIn, cuts.first().start - start);
    cuts.first().start -= lead;
    cuts.first().length += lead;
    cuts.first().lead = lead;
    return cuts;
}

QString SampleCutPath(const QString& output, const QString& tag)
{
    return SampleBase(output, tag) + QStringLiteral("-samples.mkv");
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
    startSearch();
}

QualitySampler::~QualitySampler()
{
    removeCuts();
}

void QualitySampler::startSearch(double bitsPerPixel)
{
    const double target = m_setup.singleTry ? 0 : TargetIn(m_metric, m_setup.target);
    const double start = m_setup.start.value_or(
        m_setup.singleTry ? QualitySearch::GuessStart(m_setup.scale, m_metric, target)
                          : QualitySearch::GuessFromDetail(m_setup.scale, m_metric, target, bitsPerPixel));
    m_search = QualitySearch(m_setup.scale, target, start, m_setup.singleTry ? 1 : 5);
}

void QualitySampler::removeCuts()
{
    // Whether or not the cut was seen finished: a run that ends as the
    // batch is stopped may have put it in place unseen. Only a file: what
    // else holds the name (a link, a pipe) was never the adapter's.
    const QString cut = SampleCutPath(m_setup.output, m_setup.tag);
    const QFileInfo held(cut);
    if (held.isFile() && !held.isSymLink())
        QFile::remove(cut);
}

QStringList QualitySampler::cutArguments() const
{
    // Every stretch read from the input in one run, each from the keyframe
    // before it but kept from its own start, and joined into one sample
    // without loss: each value tried is then one encode of it, and no try
    // decodes the frames before a stretch again. (Started at the keyframes
    // themselves, the stretches of a file whose keyframes are far apart
    // would all stand at the starts of its groups of pictures, the first at
    // the file's own start, which is often unlike the rest of it.)
    QStringList arguments{QStringLiteral("-y")};
    QString inputs;
    for (qsizetype k = 0; k < m_cuts.size(); ++k) {
        arguments << QStringLiteral("-ss") << Seconds(m_cuts.at(k).start) << QStringLiteral("-t")
                  << Seconds(m_cuts.at(k).length) << QStringLiteral("-i") << m_setup.input;
        inputs += QStringLiteral("[%1:v:0]").arg(k);
    }
    // The sample's times start at zero, whatever the time of the first frame
    // kept: the keyframes forced at its stretches and the lead-in left out
    // of the score are counted from there.
    const QString joined = m_cuts.size() > 1 ? inputs + QStringLiteral("concat=n=%1:v=1:a=0,").arg(m_cuts.size())
                                             : QStringLiteral("[0:v:0]");
    arguments << QStringLiteral("-filter_complex") << joined + QStringLiteral("setpts=PTS-STARTPTS[samples]")
              << QStringLiteral("-map") << QStringLiteral("[samples]");
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-qp") << QStringLiteral("0")
              << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-an")
              << QStringLiteral("-sn") << QStringLiteral("-dn") << SampleCutPath(m_setup.output, m_setup.tag);
    return arguments;
}

QStringList QualitySampler::tryArguments() const
{
    // The task's own switches at the value tried, for the picture alone: the
    // sample holds nothing else.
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
                                                          : QStringLiteral("--score=ssim")};
    // The lead-ins, where the sample's time stands in each.
    QStringList leads;
    double at = 0;
    for (const SampleCut& cut : m_cuts) {
        if (cut.lead > 0)
            leads << Seconds(at) + u'-' + Seconds(at + cut.lead);
        at += cut.length;
    }
    if (!leads.isEmpty())
        arguments << QStringLiteral("--score-skip=") + leads.join(u',');
    arguments << QStringLiteral("-y") << QStringLiteral("-i") << SampleCutPath(m_setup.output, m_setup.tag);
    arguments << encode;
    if (m_cuts.size() > 1 && encode.contains(QStringLiteral("libx264"))) {
        // Each stretch starts with a keyframe, where the encoder would
        // otherwise code the jump from the stretch before as an ordinary
        // frame that costs as much, and that no frame of the whole file
        // costs: keyframes x264 counts apart, so the estimate can replace
        // them with the whole file's own.
        QStringList times;
        double from = 0;
        for (const SampleCut& cut : m_cuts) {
            times << Seconds(from);
            from += cut.length;
        }
        arguments << QStringLiteral("-force_key_frames") << times.join(u',');
    }
    arguments << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-an") << QStringLiteral("-sn")
              << QStringLiteral("-dn") << SampleTryPath(m_setup.output, m_setup.tag);
    return arguments;
}

std::optional<QStringList> QualitySampler::next()
{
    m_output.clear();
    switch (m_step) {
    case Step::Filters:
        return QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-filters")};
    case Step::Cut:
        return cutArguments();
    case Step::Try:
        return tryArguments();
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
    const bool ok = exitCode == 0 && !crashed;
    switch (m_step) {
    case Step::Filters: {
        // Without the list the search goes on with SSIM, which every ffmpeg has.
        const bool vmaf = ok && m_output.contains(" libvmaf ");
        FiltersKnown().insert(m_setup.encoderPath, vmaf);
        if (vmaf) {
            m_metric = QualityMetric::Vmaf;
            startSearch();
        }
        m_step = Step::Cut;
        return {};
    }
    case Step::Cut:
        if (!ok) {
            m_failure = QStringLiteral("the samples could not be cut from the input");
            m_step = Step::Done;
            return {};
        }
        // The first value from how much the samples held, coded without
        // loss, unless a file like this one has told it.
        startSearch(LosslessBitsPerPixel(m_output));
        m_step = Step::Try;
        m_crf = *m_search.next();
        return {};
    case Step::Try:
        return tryEnded(ok);
    case Step::Done:
        break;
    }
    return {};
}

QStringList QualitySampler::tryEnded(bool ok)
{
    static const QRegularExpression ssim(QStringLiteral(R"(All:([0-9.]+))"));
    static const QRegularExpression vmaf(QStringLiteral(R"(VMAF score[:=]\s*([0-9.]+))"));
    static const QRegularExpression size(QStringLiteral(R"(wmaspi: sample of (\d+) bytes encoded in (\d+) ms)"));
    const QString text = QString::fromUtf8(m_output);
    QRegularExpressionMatch score;
    for (auto it = (m_metric == QualityMetric::Vmaf ? vmaf : ssim).globalMatch(text); it.hasNext();)
        score = it.next();
    const QRegularExpressionMatch sized = size.match(text);
    if (!ok || !score.hasMatch() || !sized.hasMatch()) {
        m_failure = QStringLiteral("the sample encoded at CRF %1 could not be scored").arg(CrfText(m_crf));
        m_step = Step::Done;
        return {};
    }
    QualityTry attempt;
    attempt.crf = m_crf;
    attempt.score = score.captured(1).toDouble();
    attempt.bytes = sized.captured(1).toLongLong();
    attempt.encodeSeconds = sized.captured(2).toDouble() / 1000;
    // The sample's length: the furthest time its runs reached.
    QByteArray lines = m_output;
    lines.replace('\n', '\r');
    for (const QByteArray& line : lines.split('\r')) {
        double at = 0;
        if (ParseProgressTime(line, &at))
            attempt.seconds = std::max(attempt.seconds, at);
    }
    // x264 says its frames by kind at the end, with their mean sizes: the
    // picture's own bytes, without the container's (which the whole file
    // has once, not once a sample), and its keyframes, which start the
    // sample and each of its stretches.
    const FrameKinds kinds = FrameKindsOf(text);
    attempt.frames = kinds.frames;
    attempt.keyframeBytes = kinds.keyframeBytes;
    attempt.samples = kinds.keyframes;
    if (kinds.bytes > 0)
        attempt.bytes = kinds.bytes;
    m_search.add(attempt);
    const QString line = QStringLiteral("Quality: CRF %1 scores %2 %3 on %4 sample%5 (%6 s, %7 bytes)")
                             .arg(CrfText(m_crf))
                             .arg(m_metric == QualityMetric::Vmaf ? QStringLiteral("VMAF") : QStringLiteral("SSIM"))
                             .arg(attempt.score, 0, 'f', m_metric == QualityMetric::Vmaf ? 2 : 4)
                             .arg(m_cuts.size())
                             .arg(m_cuts.size() == 1 ? QString() : QStringLiteral("s"))
                             .arg(attempt.seconds, 0, 'f', 1)
                             .arg(attempt.bytes);
    if (const std::optional<double> crf = m_search.next())
        m_crf = *crf;
    else
        m_step = Step::Done;
    return {line};
}

QString QualitySampler::choiceLine() const
{
    return QStringLiteral("Quality: converting with CRF %1 after %2 tr%3: %4")
        .arg(CrfText(m_search.choice().crf))
        .arg(m_search.tries().size())
        .arg(m_search.tries().size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
        .arg(m_search.choice().reason);
}
