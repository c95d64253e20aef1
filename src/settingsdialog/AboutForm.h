#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dorix {

namespace widgets {
class TLinkLabel;
}

// The builder's about box: the product's title, our picture and the maker's web
// address, which opens in the browser when clicked. Fixed, centred on the desktop.
class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);

 private:
  void WebLabelClick();

  QLabel* ImagePicture;
  QLabel* TitleLabel;
  widgets::TLinkLabel* WebLabel;
  QPushButton* OKButton;
};

}  // namespace dorix
