#pragma once

#include <QLabel>

namespace dorix::widgets {

// A label that reads as a link: underlined, a hand cursor, and clicked() on a left
// click released over it.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(const QString& text = {}, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace dorix::widgets
