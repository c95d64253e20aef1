#include "widgets/SpeedButton.h"

namespace dorix::widgets {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QToolButton::toggled, this, [this](bool down) {
    if (down) ReleaseOthers();
  });
}

TSpeedButton::TSpeedButton(const QIcon& icon, const QString& hint, QWidget* parent) : TSpeedButton(parent) {
  setIcon(icon);
  setToolTip(hint);
}

void TSpeedButton::SetGroupIndex(int index) {
  groupIndex_ = index;
  setCheckable(index > 0);
  if (isChecked()) ReleaseOthers();
}

void TSpeedButton::nextCheckState() {
  if (isChecked() && !allowAllUp_) return;
  QToolButton::nextCheckState();
}

void TSpeedButton::ReleaseOthers() {
  if (groupIndex_ <= 0 || !parentWidget()) return;
  for (TSpeedButton* other : parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly))
    if (other != this && other->groupIndex_ == groupIndex_) other->setChecked(false);
}

}  // namespace dorix::widgets
