/*
 * Builds and runs the builder's main window: a step bar on the left that switches a stack of five
 * step pages, a menu made from the MenuCommands table, keys that move between steps, and two file
 * dialogs. The window holds one ProjectModel over the shared SaverContext. It moves its option
 * controls into the model (CollectOptions) before every save, store or comparison, and shows the
 * model again (ShowProject) after every load. Unsaved work is measured against what NoteKept
 * recorded at the first show and after each load or save. Exceptions from model and file
 * operations are caught by Reporting and shown in an error box, and the failed command ends there.
 */
#include "builder/window/BuilderWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <exception>
#include <map>

#include "activation/ScreenSaverInstall.h"
#include "activation/WatcherAutostart.h"
#include "base/QtColor.h"
#include "builder/project/ProjectFile.h"
#include "builder/project/UserMessages.h"
#include "builder/window/BuilderMenu.h"
#include "builder/window/EffectChoicePage.h"
#include "builder/window/ExportVideoDialog.h"
#include "builder/window/MusicListPage.h"
#include "builder/window/PageIcons.h"
#include "builder/window/PictureListPage.h"
#include "builder/window/SaverBuildPage.h"
#include "builder/window/ShowOptionsPage.h"
#include "builder/window/WizardRow.h"
#include "platform/ExePath.h"
#include "platform/shell/Shell.h"
#include "runtime/ScreenSlidePlayer.h"
#include "runtime/ShowSession.h"
#include "settingsdialog/AboutForm.h"
#include "settingsdialog/Maker.h"
#include "widgets/Centre.h"
#include "widgets/CheckListBox.h"
#include "widgets/FormHelpers.h"
#include "widgets/Look.h"
#include "widgets/OutlookBar.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

namespace {

// The window's client area under the menu; a larger desktop font may ask for more.
constexpr QSize kClientSize(538, 333);
// Beside the program: its manual, and the demo project the open dialog offers.
constexpr char kManualFile[] = "manual/index.html";
// The demo project file is looked for in the program's folder (ExeDir) by DemoFolder.
constexpr char kDemoProjectFile[] = "demo-project.dor";
// The delay in milliseconds that HintPauseStyle gives as the tooltip wake-up delay.
constexpr int kHintPauseMs = 100;

// With their mnemonics: Alt and the letter goes to the step from anywhere in the window.
constexpr const char* kStepCaptions[kWizardStepCount] = {"&Images", "&Music", "E&ffects", "&Options",
                                                         "&Build"};

// The keys that go from step to step, as between the tabs of a desktop program; both go
// round from the last step to the first and back.
struct StepKey {
  QKeyCombination key;
  // How many steps the key moves: 1 forward, -1 back.
  int by;
};
// Ctrl+Shift+Tab is listed both as Backtab and as Tab, because with Shift held the Tab key usually
// arrives as Key_Backtab.
constexpr StepKey kStepKeys[] = {
    {Qt::CTRL | Qt::Key_Tab, 1},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
    {Qt::CTRL | Qt::Key_PageDown, 1},
    {Qt::CTRL | Qt::Key_PageUp, -1},
};

// Hints come up after a short pause, as the builder's many small buttons want.
class HintPauseStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // Only the tooltip wake-up delay is changed; every other hint comes from the style being
  // wrapped.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return kHintPauseMs;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

void UseHintPause() {
  // When the current style already answers 100 ms, no new proxy is installed, so calling this
  // again does not wrap another proxy around the style.
  if (QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) == kHintPauseMs) return;
  // The application's, as the style it uses.
  auto* style = new HintPauseStyle(QApplication::style()->name());
  // Parented to the application, so the style lives as long as the application does.
  style->setParent(qApp);
  QApplication::setStyle(style);
}

}  // namespace

// The window flags give a title bar, a system menu, and minimize and close buttons but no maximize
// button, which suits the fixed size set at the end of the constructor.
BuilderWindow::BuilderWindow(SaverContext& context, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      context_(context),
      Model_(context) {
  setObjectName(QStringLiteral("DorixConfigForm"));
  setWindowTitle(QString::fromLatin1(kProductTitle));

  OutlookBar = Named(new widgets::OutlookBar(this), "OutlookBar");
  OutlookBar->setAccessibleName(QStringLiteral("Steps"));
  // A single group holds every step, so item i of the bar, WizardStep i and stack index i all name
  // the same step.
  const int group = OutlookBar->AddGroup(QStringLiteral("Steps"));
  for (int i = 0; i < kWizardStepCount; ++i)
    OutlookBar->AddItem(group, StepIcon(static_cast<WizardStep>(i)), QString::fromLatin1(kStepCaptions[i]));
  // The group index is ignored; the item index is used directly as the page index.
  connect(OutlookBar, &widgets::OutlookBar::ItemClicked, this,
          [this](int, int item) { OutlookBarChange(item); });

  StepPages = Named(new QStackedWidget(this), "StepPages");
  ImagesPage = Named(new PictureListPage(StepPages, *this), "ImagesPage");
  MusicPage = Named(new MusicListPage(StepPages, *this), "MusicPage");
  EffectsPage = Named(new EffectChoicePage(StepPages, *this), "EffectsPage");
  OptionsPage = Named(new ShowOptionsPage(StepPages, *this), "OptionsPage");
  BuildPage = Named(new SaverBuildPage(StepPages, *this), "BuildPage");
  // These pages must be added in WizardStep order for the stack indices to line up with the step
  // bar's items.
  for (QWidget* page :
       std::initializer_list<QWidget*>{ImagesPage, MusicPage, EffectsPage, OptionsPage, BuildPage})
    StepPages->addWidget(page);
  // Only the first four pages carry a WizardRow; the Build page instead gets an arrow back to the
  // first step.
  for (WizardRow* row : {ImagesPage->Row, MusicPage->Row, EffectsPage->Row, OptionsPage->Row})
    ConnectRow(row);
  connect(BuildPage->FirstStepArrow, &QToolButton::clicked, this, &BuilderWindow::FirstStepClick);

  OpenFileDialog = Named(new QFileDialog(this), "OpenFileDialog");
  OpenFileDialog->setFileMode(QFileDialog::ExistingFile);
  OpenFileDialog->setAcceptMode(QFileDialog::AcceptOpen);
  SaveFileDialog = Named(new QFileDialog(this), "SaveFileDialog");
  SaveFileDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveFileDialog->setFileMode(QFileDialog::AnyFile);
  SaveFileDialog->setOption(QFileDialog::ReadOnly, false);
  SaveFileDialog->setSizeGripEnabled(true);

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(OutlookBar);
  row->addWidget(StepPages, 1);
  setCentralWidget(central);
  BuildMenu();
  // Each key gets its own shortcut, with its step count copied into the lambda.
  for (const StepKey& k : kStepKeys) {
    auto* shortcut = new QShortcut(QKeySequence(k.key), this);
    connect(shortcut, &QShortcut::activated, this, [this, by = k.by] { StepBy(by); });
  }
  FormCreate();

  // The sheet changes sizes, so measure once it applies.
  ensurePolished();
  // The client area is at least 538×333, or larger wherever the central widget's minimum size hint
  // is larger. The menu bar's height is added because the fixed size applies to the whole window;
  // for example, a hint of 560×300 gives 560×333 plus the menu bar.
  const QSize client = kClientSize.expandedTo(central->minimumSizeHint());
  setFixedSize(client.width(), client.height() + menuBar()->sizeHint().height());
  widgets::CentreOnDesktop(this);
}

BuilderWindow::~BuilderWindow() = default;

void BuilderWindow::BuildMenu() {
  std::map<QString, QMenu*> menus;
  for (const MenuCommand& c : MenuCommands()) {
    const QString title = QString::fromLatin1(c.menu);
    QMenu*& menu = menus[title];
    if (!menu) menu = menuBar()->addMenu(title);
    QAction* action = menu->addAction(QString::fromLatin1(c.caption));
    action->setObjectName(QString::fromLatin1(c.name));
    if (*c.key) action->setShortcut(QKeySequence(QString::fromLatin1(c.key)));
    connect(action, &QAction::triggered, this, c.handler);
    if (c.separatorAfter) menu->addSeparator();
  }
}

void BuilderWindow::ConnectRow(WizardRow* row) {
  connect(row->NextArrow, &QToolButton::clicked, this, &BuilderWindow::NextStepClick);
  connect(row->PreviewButton, &QPushButton::clicked, this, &BuilderWindow::PreviewClick);
  connect(row->OKButton, &QPushButton::clicked, this, &BuilderWindow::SaveAndExitClick);
  connect(row->CancelButton, &QPushButton::clicked, this, &BuilderWindow::UndoAndExitClick);
}

void BuilderWindow::FormCreate() {
  // The model starts with its marks clear.
  closeAction_ = CloseAction::Save;
}

void BuilderWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // FormShow runs only on the first show, so later shows, such as restoring from minimized, do not
  // reload the project.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void BuilderWindow::FormShow() {
  OutlookBar->SetCurrentItem(0, 0);
  StepPages->setCurrentIndex(0);
  BuildPage->BuildSheets->setCurrentIndex(SaverBuildPage::Default);
  OptionsPage->OptionSheets->setCurrentIndex(0);
  // Before the controls are filled: a new style polishes every widget afresh.
  UseHintPause();
  // The project is loaded from the working settings file, and that state then counts as both saved
  // and kept, because the window opened on that file.
  LoadFromSettings();
  NoteKept(builder::KeptIn::Both);
}

void BuilderWindow::NoteKept(builder::KeptIn where) {
  // The controls as they show the project: a value they adjust (a spin's range) is
  // what the project holds from now on, not a change of the user's.
  CollectOptions();
  Model_.NoteKept(where);
}

void BuilderWindow::closeEvent(QCloseEvent* event) {
  // StopBuildToClose is asked first, so a close the user refuses during a build saves nothing.
  // With Discard set, saving is skipped. Otherwise the project is saved, and a failed save keeps
  // the window open after its error is shown.
  if (BuildPage->StopBuildToClose() && (closeAction_ == CloseAction::Discard || FormClose())) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool BuilderWindow::FormClose() {
  return Reporting([this] { SaveProject(); });
}

void BuilderWindow::SaveProject() {
  CollectOptions();
  // The working file is written first, and only then is the state noted as held by the working
  // file. The options were collected just above, so NoteKept is called on the model directly
  // rather than through the window's wrapper.
  builder::SaveProject(Model_);
  Model_.NoteKept(builder::KeptIn::WorkingFile);
}

void BuilderWindow::ShowError(const QString& message) {
  QMessageBox::critical(this, windowTitle(), message);
}

void BuilderWindow::ReportRefused() {
  const std::vector<std::string>& refused = Model_.Refused();
  // Nothing is shown when the last add or drop refused no paths.
  if (refused.empty()) return;
  ShowError(QString::fromStdString(builder::RefusedFilesMessage(refused)));
}

// Only std::exception is caught; its what() text is shown as UTF-8 and false is returned, so
// callers can stop where they are.
bool BuilderWindow::Reporting(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return false;
  }
}

int BuilderWindow::CurrentStep() const {
  // The pair holds a group and an item; with a single group, the item is the step.
  return OutlookBar->CurrentItem().second;
}

void BuilderWindow::OutlookBarChange(int item) {
  StepPages->setCurrentIndex(item);
  // Entering the Effects step prepares its page, and entering the Build step refreshes its fields;
  // both happen on every visit, not only the first.
  if (item == static_cast<int>(WizardStep::Effects)) EffectsPage->PrepareEffectsPage();
  if (item == static_cast<int>(WizardStep::Build)) BuildPage->ShowFields();
}

void BuilderWindow::GoToStep(int step) {
  // The bar's selection is moved first, and then the page does what a click on that item does.
  OutlookBar->SetCurrentItem(0, step);
  OutlookBarChange(step);
}

void BuilderWindow::StepBy(int by) {
  // Adding kWizardStepCount before the modulo keeps the result non-negative. For example, from
  // step 0 with by −1: (0 − 1 + 5) % 5 = 4, the Build step.
  GoToStep((CurrentStep() + by + kWizardStepCount) % kWizardStepCount);
  // From the keys, the keys go on in the page: its first control takes the focus.
  QWidget* page = StepPages->currentWidget();
  // The focus chain is walked from the page until it comes back round to the page. The first
  // widget inside it that is visible, enabled and accepts Tab focus takes the focus.
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
    if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}

void BuilderWindow::NextStepClick() {
  // There is no wrap here: only the first four pages' rows have a Next arrow, so the result is at
  // most the Build step.
  GoToStep(CurrentStep() + 1);
}

void BuilderWindow::FirstStepClick() {
  GoToStep(0);
}

void BuilderWindow::BuildProjectClick() {
  ShowStep<WizardStep::Build>();
}

void BuilderWindow::PreviewClick() {
  // The preview copies the project into the record only, never into the file; if that store fails,
  // no show opens.
  if (!Reporting([this] { StoreToSettings(builder::WriteLists::No); })) return;
  // Kept for the next preview: a closed show only hides its windows.
  if (!FullscreenShow_) FullscreenShow_ = new ShowSession(context_, ShowPlace::FullScreen(), this);
  FullscreenShow_->OpenShow();
}

void BuilderWindow::DefaultSaverClick() {
  // A refused write leaves each file as it was and is shown as such. The watcher beside
  // the program starts it after the idle time.
  Reporting([this] {
    builder::DefaultSaverOutcome outcome;
    outcome.program = platform::ExecutablePath();
    outcome.systemIni = activation::SystemIniPath();
    outcome.xscreensaverFile = activation::XScreenSaverPath();
    outcome.xscreensaverExists = QFileInfo::exists(QString::fromStdString(outcome.xscreensaverFile));
    const activation::ActiveSaver saver{outcome.program, {}, activation::WatcherBeside(outcome.program)};
    // MakeActiveSaver's result says whether the XScreenSaver list was changed.
    outcome.xscreensaverChanged = activation::MakeActiveSaver(saver).xscreensaver;
    std::string text = builder::DefaultSaverMessage(outcome);
    // A line about starting the watcher is added only when StartWatcherFor gives a result.
    if (const auto start = activation::StartWatcherFor(saver.watcher))
      text += "\n" + activation::WatcherStartText(*start);
    QMessageBox::information(this, windowTitle(), QString::fromStdString(text));
  });
}

void BuilderWindow::SaveAndExitClick() {
  // Closing with closeAction_ still set to Save makes closeEvent save the project.
  close();
}

void BuilderWindow::UndoAndExitClick() {
  CollectOptions();
  // The question is asked only when the working file lacks the current changes. Cancel is the
  // default button, and any answer other than Discard keeps the window open.
  if (Model_.ChangedSinceSaved()) {
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Discard the changes to the project and exit?"),
                    QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("DiscardChanges"));
    box.setInformativeText(
        QStringLiteral("The project keeps what it held when it was last saved. \"Save and Exit\" keeps the "
                       "changes."));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard and Exit"));
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Discard) return;
  }
  // Discard makes closeEvent skip saving, so the working file keeps what it held.
  closeAction_ = CloseAction::Discard;
  close();
}

bool BuilderWindow::ChangesKeptBeforeLoading() {
  CollectOptions();
  // Returns true when loading may go ahead.
  if (!Model_.ChangedSinceKept()) return true;
  QMessageBox box(QMessageBox::Warning, windowTitle(),
                  QStringLiteral("The project has changes that no project file holds."),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("UnsavedChanges"));
  box.setInformativeText(
      QStringLiteral("Loading another project replaces them. Save them as a project file first?"));
  box.button(QMessageBox::Save)->setText(QStringLiteral("&Save As..."));
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    // Loading goes ahead only if the Save As actually wrote a project file; Cancel, or closing the
    // box, stops it.
    case QMessageBox::Save:
      return SaveProjectAsChosen();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

QString BuilderWindow::DemoFolder() const {
  const QFileInfo demo(QString::fromStdString(context_.Location.ExeDir + kDemoProjectFile));
  // The canonical path resolves links to the demo's real folder. An empty string means no demo
  // project exists beside the program.
  return demo.exists() ? QFileInfo(demo.canonicalFilePath()).absolutePath() : QString();
}

void BuilderWindow::LoadProjectClick() {
  if (!ChangesKeptBeforeLoading()) return;
  OpenFileDialog->setNameFilter(QStringLiteral("*.dor"));
  OpenFileDialog->setWindowTitle(QStringLiteral("Open"));
  // The demo project is at hand: the dialog starts beside it until the user has chosen
  // a project folder, and keeps it in the side bar.
  const QString demo = DemoFolder();
  if (!demo.isEmpty()) {
    QList<QUrl> places = OpenFileDialog->sidebarUrls();
    // The demo folder is added to the side bar only once, however often the dialog opens.
    if (!places.contains(QUrl::fromLocalFile(demo))) {
      places << QUrl::fromLocalFile(demo);
      OpenFileDialog->setSidebarUrls(places);
    }
  }
  // Once a projects folder is remembered, an empty start folder is passed, so the dialog opens on
  // the remembered folder rather than the demo.
  const QStringList chosen = folders_.Run(*OpenFileDialog, FolderKind::Projects,
                                          folders_.Remembers(FolderKind::Projects) ? QString() : demo);
  if (!chosen.isEmpty()) LoadProject(chosen.first());
}

void BuilderWindow::LoadProject(const QString& path) {
  // If the load throws, the function returns before anything is shown or noted, so the window
  // keeps showing the project as it was.
  builder::Thumbnail thumbnail = builder::Thumbnail::Keep;
  if (!Reporting([&] { thumbnail = builder::LoadProject(Model_, path.toStdString()); })) return;
  ShowProject(thumbnail);
  NoteKept(builder::KeptIn::Both);
  // The tree loads afresh on the next visit of its page; it is on screen now.
  if (StepPages->currentIndex() == static_cast<int>(WizardStep::Effects)) EffectsPage->PrepareEffectsPage();
}

void BuilderWindow::SaveProjectClick() {
  Reporting([this] { SaveProject(); });
}

void BuilderWindow::SaveProjectAsClick() {
  SaveProjectAsChosen();
}

bool BuilderWindow::SaveProjectAsChosen() {
  // The previously chosen name is cleared, so each Save As starts without a file name.
  SaveFileDialog->selectFile(QString());
  SaveFileDialog->setNameFilter(QStringLiteral("*.dor"));
  SaveFileDialog->setWindowTitle(QStringLiteral("Save Project as..."));
  const QStringList chosen = folders_.Run(*SaveFileDialog, FolderKind::Projects);
  if (chosen.isEmpty()) return false;
  const QString file = QString::fromStdString(builder::ProjectFileName(chosen.first().toStdString()));
  // ReplaceConfirmed receives both the chosen path and the project file name made from it; the
  // save happens only if it agrees.
  return ReplaceConfirmed(this, SaveFileDialog->windowTitle(), chosen.first(), file) &&
         SaveProjectAs(chosen.first());
}

bool BuilderWindow::SaveProjectAs(const QString& chosen) {
  return Reporting([&] {
    CollectOptions();
    builder::SaveProjectAs(Model_, chosen.toStdString());
    // Kept in a project file only, so ChangedSinceSaved can still report changes that the working
    // file lacks.
    Model_.NoteKept(builder::KeptIn::ProjectFile);
  });
}

void BuilderWindow::HelpClick() {
  // The manual the program carries beside itself (the package links it there); the
  // help file of an installation folder, then the home page, where it has none.
  for (const std::string& help :
       {context_.Location.ExeDir + kManualFile, context_.Location.InstallDir + "help.chm"}) {
    if (FileExists(help)) {
      OpenOnDesktop(DesktopTarget::File, help);
      return;
    }
  }
  HomePageClick();
}

void BuilderWindow::HomePageClick() {
  OpenOnDesktop(DesktopTarget::WebAddress, kMakerWebsite);
}

void BuilderWindow::EmailClick() {
  OpenOnDesktop(DesktopTarget::MailAddress, kMakerEmail);
}

void BuilderWindow::OpenOnDesktop(DesktopTarget kind, const std::string& target) {
  // This array is indexed by the DesktopTarget value, so its order must follow the enum's order.
  static constexpr const char* kNoProgram[] = {
      "No web browser could be started to open %1.",
      "No program could be started to open %1.",
      "No mail program could be started to write to %1.",
  };
  const QString message =
      QString::fromLatin1(kNoProgram[static_cast<int>(kind)]).arg(QString::fromStdString(target));
  // The desktop may find out only later that it has no program for it.
  const auto failed = [window = QPointer<BuilderWindow>(this), message](const std::string&) {
    if (window) window->ShowError(message);
  };
  bool started = false;
  switch (kind) {
    case DesktopTarget::WebAddress:
      started = platform::ShellOpenWebAddress(target, failed);
      break;
    case DesktopTarget::File:
      started = platform::ShellOpen(target, failed);
      break;
    case DesktopTarget::MailAddress:
      started = platform::ShellOpen("mailto:" + target, failed);
      break;
  }
  // A launch that fails at once is reported through the same callback as a late failure.
  if (!started) failed({});
}

void BuilderWindow::AboutClick() {
  // The dialog is created on first use and reused afterwards.
  if (!AboutForm_) AboutForm_ = new AboutForm(this);
  AboutForm_->exec();
}

void BuilderWindow::ShowProject(builder::Thumbnail thumbnail) {
  // The options, lists and name are shown first; the thumbnail comes last, once the image list
  // shows the selected picture.
  ShowOptions();
  ImagesPage->ShowImages();
  MusicPage->ShowMusic();
  BuildPage->ShowName();
  ImagesPage->ShowThumbnail(thumbnail);
}

void BuilderWindow::ShowOptions() {
  EffectsPage->ShowOptions();
  OptionsPage->ShowOptions();
  // The record keeps the background colour in BGR order; ColorFromBGR converts it before its name
  // is passed to the page.
  ImagesPage->ShowBackground(ColorFromBGR(context_.Setting.BackgroundColor).name());
}

void BuilderWindow::CollectOptions() {
  EffectsPage->CollectOptions();
  OptionsPage->CollectOptions();
}

void BuilderWindow::LoadFromSettings() {
  ShowProject(Model_.LoadFromSettings());
}

void BuilderWindow::StoreToSettings(builder::WriteLists mode) {
  CollectOptions();
  Model_.StoreToSettings(mode);
}

ExportVideoDialog* BuilderWindow::VideoExport() {
  // The export dialog is created on first use and kept for later exports.
  if (!VideoExport_) VideoExport_ = new ExportVideoDialog(this);
  return VideoExport_;
}

void BuilderWindow::ExportVideoClick() {
  // Into the record only, as the preview does: the working file changes when the user
  // saves, not because a video was made.
  if (!Reporting([this] { StoreToSettings(builder::WriteLists::No); })) return;
  // The dialog receives the record that has just been filled from the controls.
  VideoExport()->Execute(context_.Setting);
}

// The pages' commands under the window's names for them.

void BuilderWindow::AddPictureFiles(const QStringList& files) {
  ImagesPage->AddPictureFiles(files);
}

void BuilderWindow::AddMusicFiles(const QStringList& files) {
  MusicPage->AddMusicFiles(files);
}

void BuilderWindow::ThumbnailPreviewClick() {
  ImagesPage->ThumbnailPreviewClick();
}

void BuilderWindow::ImportReadme(const QString& path) {
  BuildPage->ImportReadme(path);
}

bool BuilderWindow::Build(const QString& chosen) {
  return BuildPage->Build(chosen);
}

void BuilderWindow::RunCompiler() {
  BuildPage->RunCompiler();
}

const std::optional<builder::BuildNames>& BuilderWindow::BuildNames() const {
  return BuildPage->BuildNames();
}

const std::vector<std::string>& BuilderWindow::ScriptLines() const {
  return BuildPage->ScriptLines();
}

ScreenSlidePlayer* BuilderWindow::ThumbPreview() const {
  return ImagesPage->ThumbPreview();
}

ScreenSlidePlayer* BuilderWindow::EffectPreview() const {
  return EffectsPage->EffectPreview();
}

QWidget* OpenBuilderWindow() {
  // The look is applied before the window exists, so its widgets are polished with it from the
  // start.
  widgets::UseLook(Saver().Location.ExeDir);
  auto* form = new BuilderWindow(Saver());
  // The window deletes itself when it is closed.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form;
}

}  // namespace dorix
