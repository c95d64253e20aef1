#pragma once

#include <QComboBox>
#include <cstdint>

namespace dorix::widgets {

// A colour box: the basic colours by name with a swatch, any other value as an entry
// of its own, and "Custom..." to pick one. Values are 0x00BBGGRR and are kept exactly,
// so a value that names no colour survives being shown and read back.
class ColorComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit ColorComboBox(QWidget* parent = nullptr);

  uint32_t Value() const;
  void SetValue(uint32_t value);

 signals:
  void ValueChanged(uint32_t value);

 private:
  int AddColorItem(int index, uint32_t value);
  int IndexOf(uint32_t value) const;
  void PickCustom();

  int customIndex_ = -1;  // the entry of a value outside the list, -1 when there is none
  int pickIndex_ = -1;    // "Custom..."
  int lastIndex_ = 0;
};

}  // namespace dorix::widgets
