#include "gui/window/EstimateDisplay.h"

#include "core/profiles/EditedProfile.h"
#include "core/storage/Preferences.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/BatchPanel.h"

#include <QTimer>

#include <memory>

void ShowEstimates(BatchDriver& driver, EditedProfile& profile, TaskListBinding& binding, BatchPanel& panel,
                   const Preferences* preferences)
{
    QObject::connect(&driver, &BatchDriver::estimateShown, &binding,
                     [&binding](const QString& fileName, const std::optional<TaskEstimate>& estimate) {
                         binding.setEstimate(fileName, estimate);
                     });
    QObject::connect(&binding, &TaskListBinding::estimatesChanged, &panel,
                     [&binding, &panel] { panel.showEstimateTotal(binding.estimateTotal()); });
    auto wasTarget = std::make_shared<bool>(false);
    const auto follow = [&binding, &profile, wasTarget] {
        const bool target = profile.value(EditedProfile::Video, QStringLiteral("Quality"))
                                .compare(QStringLiteral("Target"), Qt::CaseInsensitive) == 0;
        if (target != *wasTarget)
            binding.showEstimates(target);
        *wasTarget = target;
    };
    QObject::connect(&profile, &EditedProfile::rowsReset, &binding, follow);
    QObject::connect(&profile, &EditedProfile::valueChanged, &binding, follow);
    follow();

    // A run of changes (a folder of files added over many turns of the
    // event loop, a profile loaded) makes one pass over the list at most
    // every tenth of a second, so that a long list is not walked per change.
    auto* again = new QTimer(&binding);
    again->setSingleShot(true);
    again->setInterval(100);
    QObject::connect(again, &QTimer::timeout, &binding, [&driver, &binding] {
        if (const std::optional<EstimatesBeforeStart> early = driver.EstimatesOfList())
            binding.setEstimatesBeforeStart(early->known, early->atStart, early->measuring);
    });
    // A batch's own changes to the list (its statuses) leave its estimates be.
    const auto schedule = [again, &driver] {
        if (!driver.IsBusy() && !again->isActive())
            again->start();
    };
    QObject::connect(&profile, &EditedProfile::rowsReset, again, schedule);
    QObject::connect(&profile, &EditedProfile::valueChanged, again, schedule);
    if (QAbstractItemModel* queue = binding.sourceModel()) {
        QObject::connect(queue, &QAbstractItemModel::rowsInserted, again, schedule);
        QObject::connect(queue, &QAbstractItemModel::rowsRemoved, again, schedule);
        QObject::connect(queue, &QAbstractItemModel::modelReset, again, schedule);
        QObject::connect(queue, &QAbstractItemModel::dataChanged, again, schedule);
    }
    if (preferences)
        QObject::connect(preferences, &Preferences::changed, again, schedule);
    QObject::connect(&driver, &BatchDriver::estimateMeasured, again, schedule);
    schedule();
}
