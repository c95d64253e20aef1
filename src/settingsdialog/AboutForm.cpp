/*
 * Builds a fixed-size about dialog whose picture, title and link are all sized from the font
 * height, then centres it on the desktop. The picture is drawn once by DrawAboutPicture at the
 * screen's pixel ratio. Clicking the link opens the address kept in its tool tip, and OK accepts
 * the dialog.
 */
#include "settingsdialog/AboutForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/shell/Shell.h"
#include "settingsdialog/AboutPicture.h"
#include "settingsdialog/Maker.h"
#include "widgets/Centre.h"
#include "widgets/LinkLabel.h"
#include "widgets/Look.h"

namespace dorix {

AboutForm::AboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("About"));
  setObjectName(QStringLiteral("AboutForm"));

  // Everything scales from the font height: at 16 pixels the picture is 128 pixels square, and the
  // margins and spacing are 128 / 6 = 21 by integer division.
  const int side = fontMetrics().height() * 8;
  ImagePicture = new QLabel(this);
  ImagePicture->setObjectName(QStringLiteral("ImagePicture"));
  // The pixel ratio is passed so the pixmap is drawn at device resolution while the label still
  // lays it out side pixels square.
  ImagePicture->setPixmap(DrawAboutPicture(QSize(side, side), devicePixelRatioF()));
  ImagePicture->setFixedSize(side, side);

  TitleLabel = new QLabel(QString::fromLatin1(kProductTitle), this);
  TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
  TitleLabel->setFont(widgets::TitleFont(font(), 1.4));

  WebLabel = new widgets::LinkLabel(QString::fromLatin1(kMakerWebsite), this);
  WebLabel->setObjectName(QStringLiteral("WebLabel"));
  // The address to open is the hint; the text only shows it.
  WebLabel->setToolTip(QString::fromLatin1(kMakerWebsite));
  connect(WebLabel, &widgets::LinkLabel::clicked, this, &AboutForm::WebLabelClick);

  OKButton = new QPushButton(QStringLiteral("&OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addStretch(1);
  text->addWidget(TitleLabel);
  text->addSpacing(fontMetrics().height());
  text->addWidget(WebLabel);
  text->addStretch(2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  text->addLayout(buttons);

  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(side / 6, side / 6, side / 6, side / 6);
  root->setSpacing(side / 6);
  root->addWidget(ImagePicture, 0, Qt::AlignTop);
  root->addLayout(text, 1);

  // The sheet changes sizes, so measure once it applies.
  ensurePolished();
  // The size hint comes from the layout's stretches and widgets, and fixing it stops the user
  // resizing the dialog.
  setFixedSize(sizeHint());
  widgets::CentreOnDesktop(this);
}

void AboutForm::WebLabelClick() {
  // Opens the address read back from the tool tip, not from the label's text.
  platform::ShellOpenWebAddress(WebLabel->toolTip().toStdString());
}

}  // namespace dorix
