#include "gui/window/EstimateDisplay.h"

#include "core/profiles/EditedProfile.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/BatchPanel.h"

#include <memory>

void ShowEstimates(BatchDriver& driver, EditedProfile& profile, TaskListBinding& binding, BatchPanel& panel)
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
}
