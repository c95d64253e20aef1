#pragma once

#include <QFrame>

namespace dorix::widgets {

// A plain panel that may carry a caption centred in it, and children like any frame.
// Its colours come from the style sheet; "role" picks a variant (role "title": the
// dialog's title band).
class FlatPanel : public QFrame {
  Q_OBJECT

 public:
  explicit FlatPanel(const QString& caption = {}, QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace dorix::widgets
