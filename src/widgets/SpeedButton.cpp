/*
 * A flat tool button grouped radio-style with its siblings: buttons with the same positive group
 * index under one parent release each other when one goes down. An index of zero or below makes it
 * non-checkable.
 */
#include "widgets/SpeedButton.h"

namespace dorix::widgets {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QToolButton::toggled, this, [this](bool down) {
    if (down) ReleaseOthers();
  });
}

SpeedButton::SpeedButton(const QIcon& icon, const QString& hint, QWidget* parent) : SpeedButton(parent) {
  setIcon(icon);
  setToolTip(hint);
}

void SpeedButton::SetGroupIndex(int index) {
  groupIndex_ = index;
  setCheckable(index > 0);
  if (isChecked()) ReleaseOthers();
}

void SpeedButton::nextCheckState() {
  // Unless allowAllUp_ is set, clicking a down button leaves it down, so one button of the group
  // stays pressed.
  if (isChecked() && !allowAllUp_) return;
  QToolButton::nextCheckState();
}

void SpeedButton::ReleaseOthers() {
  if (groupIndex_ <= 0 || !parentWidget()) return;
  for (SpeedButton* other : parentWidget()->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly))
    if (other != this && other->groupIndex_ == groupIndex_) other->setChecked(false);
}

}  // namespace dorix::widgets
