#pragma once

#include <QIcon>

namespace dorix {

// The wizard's five steps, in the order of the outlook bar.
enum class WizardStep { Images, Music, Effects, Options, Build };
inline constexpr int kWizardStepCount = 5;

// An icon of ours for each step, drawn in vectors at 32x32 and at twice that, so it
// stays sharp on high-density screens.
QIcon StepIcon(WizardStep step);

}  // namespace dorix
