#pragma once

#include "core/conversion/QualitySampler.h"
#include "core/conversion/SizeEstimate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class PlanSampling;

// Before Start, the size and time of a conversion at a quality come from
// its samples, through the adapter, one file at a time in the background:
// one quick try at a constant quality, the whole search for a target (whose
// value found lets the batch's own search start there). Each result is kept
// under the key of what it was measured for (the file as it was, the
// switches, the clip), so that a list shown again, or the same profile
// chosen again, costs no second run; a key no longer wanted is not
// measured.
class QuickEstimates final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickEstimates)

public:
    explicit QuickEstimates(QString encoderPath, QObject* parent = nullptr);
    ~QuickEstimates() override;

    // What a try for `key` found: nullopt while it is not measured; a
    // measured nullopt when the try failed.
    std::optional<std::optional<TaskEstimate>> measured(const QString& key) const;
    // The value a search for `key` chose; nullopt for none.
    std::optional<double> chosenValue(const QString& key) const;
    struct Try {
        QString key;
        SamplerSetup setup;
        double audioBitRate = 0;
    };
    // Measures each of `tries` not measured yet, in their order, and
    // nothing else: a waiting try not among them is forgotten, and one
    // running ends.
    void measureOnly(const QList<Try>& tries);
    // Ends the try running and forgets the waiting keys; what was measured
    // stays. A batch needs the processor and the adapter.
    void pause();

    // The key of a try: what its result depends on.
    static QString KeyOf(const SamplerSetup& setup, qint64 inputBytes, const QString& modified);

signals:
    // A try ended, `key`'s result is known.
    void measuredOne(const QString& key);

private:
    void enqueue(const Try& one);

    QString m_encoderPath;
    // Made at the first try wanted: a window whose profile never asks for a
    // constant quality never makes it.
    std::unique_ptr<PlanSampling> m_sampling;
    struct Result {
        std::optional<TaskEstimate> estimate;
        double chosen = -1;
    };
    QHash<QString, Result> m_results;
    // Handed to the sampling, by its index; the index's key.
    QHash<int, QString> m_queued;
    QSet<QString> m_waiting;
    int m_nextIndex = 0;
};
