/*
 * Builds the picture step of the wizard: a check list of image paths with move arrows, a fixed
 * size thumbnail panel with a preview button, a count label and add, remove and clear buttons.
 * Most handlers change the shared ProjectModel and get back a Thumbnail value, which ShowThumbnail
 * acts on: clear the label, show the selected picture, or leave it alone. Paths that failed to
 * decode are kept in unreadablePictures_, which drives the warning marks on rows and makes sure
 * the error box appears only once per path. The preview player ThumbPreview_ is made on the first
 * Preview click and then reused; ShowThumbnail hides its surface again when a still thumbnail is
 * shown.
 */
#include "builder/window/PictureListPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

#include "base/FileName.h"
#include "base/QtColor.h"
#include "builder/project/UserMessages.h"
#include "builder/window/MediaPageParts.h"
#include "builder/window/PageHost.h"
#include "builder/window/WizardRow.h"
#include "drop/WidgetDropTarget.h"
#include "media/MediaKinds.h"
#include "media/Picture.h"
#include "runtime/ScreenSlidePlayer.h"
#include "show/EffectSurface.h"
#include "widgets/CheckListBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using builder::Thumbnail;
using widgets::Named;

namespace {

// The thumbnail's client area.
constexpr QSize kThumbnail(123, 94);

}  // namespace

// The page keeps references to host and to its model, so both must outlive it.
PictureListPage::PictureListPage(QWidget* parent, PageHost& host)
    : QWidget(parent), host_(host), model_(host.Model()) {
  auto* heading = new QLabel(
      QStringLiteral("Add images here (%1), Up to 1000:").arg(MediaCaptionNames(MediaClass::Picture).c_str()),
      this);
  ImageList = Named(new widgets::CheckListBox(this), "ImageList");
  ImageList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Reordering goes through the arrows, which keep the change marks right.
  ImageList->setDragDropMode(QAbstractItemView::NoDragDrop);
  // Row text is the full path, which can be wider than the list, so a horizontal scroll bar
  // appears when needed.
  ImageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ImageList->setAccessibleName(QStringLiteral("Pictures"));
  PictureUpArrow = Named(
      new widgets::SpeedButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Move Up"), this),
      "PictureUpArrow");
  PictureUpArrow->setText(QStringLiteral("Move &Up"));
  PictureDownArrow = Named(new widgets::SpeedButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                                    QStringLiteral("Move Down"), this),
                           "PictureDownArrow");
  PictureDownArrow->setText(QStringLiteral("Move &Down"));

  // The panel is fixed at kThumbnail, 123x94, and the label is placed over it by geometry rather
  // than by a layout, filling it exactly.
  ThumbnailPanel = Named(new widgets::FlatPanel({}, this), "ThumbnailPanel");
  ThumbnailPanel->setFrameShape(QFrame::NoFrame);
  ThumbnailPanel->setFixedSize(kThumbnail);
  ThumbnailPanel->setAccessibleName(QStringLiteral("Thumbnail"));
  ThumbnailLabel = Named(new QLabel(ThumbnailPanel), "ThumbnailLabel");
  ThumbnailLabel->setAccessibleName(QStringLiteral("Thumbnail"));
  ThumbnailLabel->setAlignment(Qt::AlignCenter);
  ThumbnailLabel->setGeometry(QRect(QPoint(0, 0), kThumbnail));
  ThumbnailPreviewButton = Named(new widgets::SpeedButton(this), "ThumbnailPreviewButton");
  ThumbnailPreviewButton->setText(QStringLiteral("Previe&w"));
  ThumbnailPreviewButton->setToolTip(QStringLiteral("Preview the show here"));
  // The text stays "Images Count: 0" until the first UpdateCountLabel replaces it with the model's
  // text.
  CountLabel = Named(new QLabel(QStringLiteral("Images Count: 0"), this), "CountLabel");

  AddPicturesButton = Named(new QPushButton(QStringLiteral("&Add"), this), "AddPicturesButton");
  RemovePictureButton = Named(new QPushButton(QStringLiteral("&Remove"), this), "RemovePictureButton");
  ClearPicturesButton = Named(new QPushButton(QStringLiteral("C&lear"), this), "ClearPicturesButton");
  Row = new WizardRow(1, this);

  auto* arrows = new QVBoxLayout;
  arrows->addStretch(1);
  arrows->addWidget(PictureUpArrow);
  arrows->addWidget(PictureDownArrow);
  arrows->addStretch(1);
  auto* side = new QVBoxLayout;
  side->addWidget(ThumbnailPanel, 0, Qt::AlignHCenter);
  side->addWidget(ThumbnailPreviewButton, 0, Qt::AlignHCenter);
  side->addWidget(CountLabel, 0, Qt::AlignHCenter);
  // The stretch pushes the add, remove and clear buttons to the bottom of the side column.
  side->addStretch(1);
  side->addWidget(AddPicturesButton);
  side->addWidget(RemovePictureButton);
  side->addWidget(ClearPicturesButton);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->addWidget(heading, 0, 0, 1, 3);
  grid->addWidget(ImageList, 1, 0);
  grid->addLayout(arrows, 1, 1);
  grid->addLayout(side, 1, 2);
  grid->addWidget(Row, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);
  // Connecting comes last, once every control it names has been created.
  ConnectControls();
}

// Defined here, where ScreenSlidePlayer is a complete type, so the unique_ptr member can delete
// it.
PictureListPage::~PictureListPage() = default;

void PictureListPage::ConnectControls() {
  connect(AddPicturesButton, &QPushButton::clicked, this, &PictureListPage::AddPicturesClick);
  connect(RemovePictureButton, &QPushButton::clicked, this, &PictureListPage::RemovePictureClick);
  connect(ClearPicturesButton, &QPushButton::clicked, this, &PictureListPage::ClearPicturesClick);
  connect(PictureUpArrow, &QToolButton::clicked, this, &PictureListPage::MovePictureUpClick);
  connect(PictureDownArrow, &QToolButton::clicked, this, &PictureListPage::MovePictureDownClick);
  connect(ThumbnailPreviewButton, &QToolButton::clicked, this, &PictureListPage::ThumbnailPreviewClick);
  // Each change of current row asks the model to select that row and shows the thumbnail the model
  // asks for.
  connect(ImageList, &QListWidget::currentRowChanged, this, &PictureListPage::ImageListClick);
  connect(ImageList, &widgets::CheckListBox::CheckChanged, this, &PictureListPage::ImageListClickCheck);
  // Delete on the list removes the selected picture, as "Remove" does.
  auto* remove = new QShortcut(QKeySequence::Delete, ImageList, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &PictureListPage::RemovePictureClick);

  // The list owns its adapter; the component lets go of it first.
  PictureDrop.SetTargetControl(new WidgetDropTarget(ImageList));
  PictureDrop.OnDropFiles = [this](DragDropTarget*, const std::vector<std::string>& names) {
    PicturesDropped(names);
  };
  // Loaded is called after both the target control and OnDropFiles are set.
  PictureDrop.Loaded();
}

void PictureListPage::UpdateCountLabel() {
  CountLabel->setText(QString::fromStdString(model_.CountLabel()));
}

void PictureListPage::ShowImages() {
  ShowMediaList(ImageList, model_.Images());
  // Marks are kept in unreadablePictures_, not in the model, so every rebuilt row gets its mark
  // again from the set.
  for (int row = 0; row < ImageList->count(); ++row) MarkRow(row);
  UpdateCountLabel();
}

void PictureListPage::MarkRow(int row) {
  QListWidgetItem* item = ImageList->item(row);
  // A row past the end gives a null item and is skipped.
  if (!item) return;
  // The signal blocker keeps these icon, tooltip and data edits from emitting list signals.
  const QSignalBlocker block(ImageList);
  const QString path = item->text();
  // A row is matched to the set by its text, which is the picture's path.
  if (unreadablePictures_.count(path.toStdString()) == 0) {
    item->setIcon({});
    item->setToolTip(path);
    item->setData(Qt::AccessibleTextRole, QVariant());
    return;
  }
  item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
  item->setToolTip(path + QStringLiteral("\n") + QString::fromLatin1(kCannotBeShown));
  // Screen readers get the path followed by the reason in brackets, while the visible text stays
  // the bare path.
  item->setData(Qt::AccessibleTextRole,
                path + QStringLiteral(" (") + QString::fromLatin1(kCannotBeShown) + ")");
}

void PictureListPage::MarkPicture(const std::string& path, bool unshown) {
  // changed is true only when membership really changes; for example marking a path already in the
  // set returns false, and the row scan is skipped.
  const bool changed =
      unshown ? unreadablePictures_.insert(path).second : unreadablePictures_.erase(path) > 0;
  if (!changed) return;
  // Every row with that path is marked, including duplicate rows.
  for (int row = 0; row < ImageList->count(); ++row)
    if (ImageList->item(row)->text().toStdString() == path) MarkRow(row);
}

QPixmap PictureListPage::CannotBeShownPicture() const {
  // The pixmap is sized in device pixels: a 123x94 label at ratio 2 gives 246x188, while painting
  // stays in logical units.
  const qreal ratio = ThumbnailLabel->devicePixelRatioF();
  QPixmap pixmap(ThumbnailLabel->size() * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(ColorFromBGR(model_.Context().Setting.BackgroundColor));
  QPainter painter(&pixmap);
  const QRect area(QPoint(0, 0), ThumbnailLabel->size());
  // For a 94 high label, side is 31 and center().x() is 61, so the icon sits at (46, 10) and is
  // 31x31.
  const int side = area.height() / 3;
  const QRect icon(area.center().x() - side / 2, area.top() + side / 3, side, side);
  style()->standardIcon(QStyle::SP_MessageBoxWarning).paint(&painter, icon);
  // Light on a dark background and dark on a light one.
  const QColor back = ColorFromBGR(model_.Context().Setting.BackgroundColor);
  // Lightness runs from 0 to 255, so 128 divides dark backgrounds from light ones.
  painter.setPen(back.lightness() < 128 ? Qt::white : Qt::black);
  // The text box starts 2 below the icon, at y = 42 for the sizes above, with a 4 pixel inset on
  // each side.
  painter.drawText(area.adjusted(4, icon.bottom() + 2, -4, -2),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(kCannotBeShown));
  return pixmap;
}

void PictureListPage::ShowBackground(const QString& colour) {
  // The ID selector applies only to the widget named ThumbnailPanel, so its children keep their
  // own backgrounds.
  ThumbnailPanel->setStyleSheet(QStringLiteral("#ThumbnailPanel { background-color: %1; }").arg(colour));
}

void PictureListPage::ShowThumbnail(Thumbnail what) {
  QLabel* image = ThumbnailLabel;
  if (what == Thumbnail::Empty) {
    image->clear();
    return;
  }
  const builder::MediaList& images = model_.Images();
  // Any value other than Show, or having no selection, leaves the label as it is and also skips
  // the show and hide steps below.
  if (what != Thumbnail::Show || !images.HasSelection()) return;
  const std::string path = images.At(images.Selected()).Path;
  const qreal ratio = image->devicePixelRatioF();
  QImage picture;
  try {
    // The picture is decoded at device pixels; for example 123x94 at ratio 1.5 asks for 185x141.
    LoadPictureToBitmap(picture, path, qRound(image->width() * ratio), qRound(image->height() * ratio),
                        model_.Context().Setting.BackgroundColor);
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(ratio);
    image->setPixmap(pixmap);
    image->setAccessibleDescription(QString::fromStdString(FileNamePart(path)));
    // A successful decode clears an earlier mark for this path.
    MarkPicture(path, false);
  } catch (const std::exception&) {
    // The thumbnail says so rather than keep another picture, and the row is marked. The
    // file is named once: going through the list (with the arrow keys, too) must not
    // bring the box back at every visit.
    image->setPixmap(CannotBeShownPicture());
    image->setAccessibleDescription(QString::fromLatin1(kCannotBeShown) + QStringLiteral(": ") +
                                    QString::fromStdString(FileNamePart(path)));
    // told is read before MarkPicture adds the path, so only the first failure for a path brings
    // up the error box.
    const bool told = unreadablePictures_.count(path) > 0;
    MarkPicture(path, true);
    if (!told) host_.ShowError(QString::fromStdString(builder::UnreadablePictureMessage(path)));
  }
  // The still thumbnail replaces a running preview: its transition stops and its surface is
  // hidden.
  image->show();
  if (ThumbPreview_) {
    ThumbPreview_->StopSurfaceTransition();
    ThumbPreview_->Surface()->hide();
  }
}

void PictureListPage::AddPicturesClick() {
  AddPictureFiles(
      AskForMediaFiles(this, MediaClass::Picture, host_.Folders(), model_.Context().Setting.PicturePath));
}

void PictureListPage::AddPictureFiles(const QStringList& files) {
  // The model is called even with an empty file list, but the list is redrawn only when files were
  // given.
  const Thumbnail t = model_.AddPictures(PathsOf(files));
  if (!files.isEmpty()) ShowImages();
  ShowThumbnail(t);
  host_.ReportRefused();
  // The count is updated here as well, so it is refreshed even when ShowImages did not run.
  UpdateCountLabel();
}

void PictureListPage::RemovePictureClick() {
  if (!model_.Images().HasSelection()) return;
  const Thumbnail t = model_.RemovePicture();
  ShowImages();
  // Clearing first means that a result other than Show does not leave the removed picture in the
  // thumbnail.
  ThumbnailLabel->clear();
  ShowThumbnail(t);
}

void PictureListPage::ClearPicturesClick() {
  // The thumbnail is updated before the list is rebuilt.
  ShowThumbnail(model_.ClearPictures());
  ShowImages();
}

void PictureListPage::MovePictureUpClick() {
  // When the model moves nothing, neither the list nor the thumbnail changes.
  if (model_.MovePictureUp()) ShowImages();
}

void PictureListPage::MovePictureDownClick() {
  if (model_.MovePictureDown()) ShowImages();
}

void PictureListPage::ImageListClick(int row) {
  ShowThumbnail(model_.SelectPicture(row));
}

void PictureListPage::ImageListClickCheck(int row, bool checked) {
  model_.SetPictureChecked(row, checked);
}

void PictureListPage::ThumbnailPreviewClick() {
  // The option controls are read back before the preview starts, so it uses the current options;
  // WriteLists::No is passed.
  host_.StoreToSettings(builder::WriteLists::No);
  // The player is made on the first click; later clicks apply the settings again and restart the
  // transition on the same surface.
  if (!ThumbPreview_) {
    ThumbPreview_ = std::make_unique<ScreenSlidePlayer>(model_.Context(), ThumbnailPanel, nullptr, nullptr,
                                                        nullptr, ShowMode::Compact());
  } else {
    ThumbPreview_->ApplySettings();
    ThumbPreview_->StartTransitionOnSurface();
  }
  // The label gives way to the preview surface; ShowThumbnail swaps them back.
  ThumbnailLabel->hide();
  ThumbPreview_->Surface()->show();
}

void PictureListPage::PicturesDropped(const std::vector<std::string>& names) {
  // A drop always rebuilds the list, whatever the model returns.
  const Thumbnail thumbnail = model_.DropPictures(names);
  ShowImages();
  // A picture that cannot be shown is reported there; the drop stands.
  ShowThumbnail(thumbnail);
  host_.ReportRefused();
  UpdateCountLabel();
}

}  // namespace dorix
