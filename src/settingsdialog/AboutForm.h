#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dorix {

namespace widgets {
class LinkLabel;
}

// The builder's about box: the product's title, our picture and the maker's web
// address, which opens in the browser when clicked. Fixed, centred on the desktop.
class AboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit AboutForm(QWidget* parent = nullptr);

 private:
  void WebLabelClick();

  QLabel* ImagePicture;
  QLabel* TitleLabel;
  widgets::LinkLabel* WebLabel;
  QPushButton* OKButton;
};

}  // namespace dorix
