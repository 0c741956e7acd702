/*
 * Keeps estimates measured by sampling, under the keys made by KeyOf, and hands the tries not yet
 * measured to a PlanSampling made at the first enqueue. Each try handed over gets a new index.
 * m_queued maps that index back to its key, and m_waiting holds the keys handed over but not yet
 * answered. The sampled handler keeps a result only for a key still waiting, so answers for tries
 * dropped by measureOnly or pause are ignored. Stored results are never removed here.
 */
#include "gui/window/QuickEstimates.h"

#include "core/conversion/PlanEstimate.h"

#include <QStringList>

#include <utility>

QuickEstimates::QuickEstimates(QString encoderPath, QObject* parent)
    : QObject(parent), m_encoderPath(std::move(encoderPath))
{
}

QuickEstimates::~QuickEstimates() = default;

std::optional<std::optional<TaskEstimate>> QuickEstimates::measured(const QString& key) const
{
    // A key absent from m_results gives the outer nullopt. A stored failed try gives an inner
    // nullopt.
    const auto found = m_results.constFind(key);
    if (found == m_results.cend())
        return std::nullopt;
    return found->estimate;
}

std::optional<double> QuickEstimates::chosenValue(const QString& key) const
{
    const auto found = m_results.constFind(key);
    // The stored default of -1, or any negative value, means the search chose nothing.
    if (found == m_results.cend() || found->chosen < 0)
        return std::nullopt;
    return found->chosen;
}

QString QuickEstimates::KeyOf(const SamplerSetup& setup, qint64 inputBytes, const QString& modified)
{
    // Fields are joined with character 1, and the arguments with character 0, so no usual text can
    // collide. The start counts only for a single try, and the target only for a search. A single
    // try therefore keeps its key when only the target changes.
    return QStringList{setup.input,
                       QString::number(inputBytes),
                       modified,
                       QString::number(setup.clipStart, 'g', 10),
                       QString::number(setup.clipLength, 'g', 10),
                       setup.singleTry && setup.start ? QString::number(*setup.start) : QString(),
                       setup.singleTry ? QString() : QString::number(setup.target, 'g', 10),
                       setup.arguments.join(QChar(0))}
        .join(QChar(1));
}

void QuickEstimates::measureOnly(const QList<Try>& tries)
{
    QList<const Try*> toMeasure;
    QSet<QString> keys;
    for (const Try& one : tries) {
        // Tries already measured are skipped, and so are repeats within `tries`.
        if (m_results.contains(one.key) || keys.contains(one.key))
            continue;
        keys.insert(one.key);
        toMeasure << &one;
    }
    bool unwanted = false;
    // A waiting key exists only after enqueue, so when one is unwanted, m_sampling has already
    // been made.
    for (const QString& key : std::as_const(m_waiting))
        unwanted = unwanted || !keys.contains(key);
    // The sampling's queue cannot drop one entry: with a try no longer
    // wanted among those waiting it starts over, in the list's order. The
    // try running is lost, which only a change of the list or the profile
    // causes.
    if (unwanted) {
        m_sampling->stop();
        m_queued.clear();
        m_waiting.clear();
    }
    // After a reset every try to measure is queued again. Without one, tries already waiting keep
    // their place and are not queued twice.
    for (const Try* one : std::as_const(toMeasure)) {
        if (!m_waiting.contains(one->key))
            enqueue(*one);
    }
}

void QuickEstimates::pause()
{
    // Before the first try there is nothing to stop.
    if (!m_sampling)
        return;
    m_sampling->stop();
    m_queued.clear();
    m_waiting.clear();
}

void QuickEstimates::enqueue(const Try& one)
{
    if (!m_sampling) {
        m_sampling = std::make_unique<PlanSampling>(m_encoderPath);
        connect(m_sampling.get(), &PlanSampling::sampled, this,
                [this](int index, const std::optional<TaskEstimate>& estimate, const QStringList&, double chosen) {
                    // take gives an empty key for an index cleared by a stop. remove fails for a
                    // key no longer waiting. Either way the answer is dropped.
                    const QString key = m_queued.take(index);
                    if (key.isEmpty() || !m_waiting.remove(key))
                        return;
                    m_results.insert(key, {estimate, chosen});
                    emit measuredOne(key);
                });
    }
    m_waiting.insert(one.key);
    // Indices only grow, so an answer for a try handed over before a stop never matches a later
    // one.
    const int index = m_nextIndex++;
    m_queued.insert(index, one.key);
    m_sampling->enqueue(index, one.setup, one.audioBitRate);
}
