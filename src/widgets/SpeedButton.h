#pragma once

#include <QToolButton>

namespace dorix::widgets {

// A flat tool-bar button. It takes the focus from the keyboard (Tab), not from a click,
// so that every command stays in reach of the keys without a click moving the focus
// away from a list. Buttons of one parent that share a group index above 0 stay down one
// at a time; with AllowAllUp the one that is down comes up again when clicked, else it
// stays down.
class SpeedButton : public QToolButton {
  Q_OBJECT

 public:
  explicit SpeedButton(QWidget* parent = nullptr);
  SpeedButton(const QIcon& icon, const QString& hint, QWidget* parent = nullptr);

  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index);
  void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }

 protected:
  void nextCheckState() override;

 private:
  void ReleaseOthers();

  int groupIndex_ = 0;
  bool allowAllUp_ = false;
};

}  // namespace dorix::widgets
