// The project as the builder's window shows and edits it: the lists, the thumbnail,
// the effect tree and its preview, the options, and the project files.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "builder/WindowHarness.h"
#include "builder/project/EffectCatalogue.h"
#include "builder/project/ProjectFile.h"
#include "builder/window/EffectChoicePage.h"
#include "builder/window/ExportVideoDialog.h"
#include "builder/window/OptionControls.h"
#include "builder/window/ShowOptionsPage.h"
#include "music/AudioOutput.h"
#include "music/MusicPlayback.h"
#include "platform/IniFile.h"
#include "runtime/ScreenShow.h"
#include "runtime/ScreenSlidePlayer.h"
#include "runtime/ShowSession.h"
#include "show/EffectSurface.h"
#include "widgets/CheckListBox.h"
#include "widgets/ColorComboBox.h"
#include "widgets/Look.h"
#include "widgets/SpinEdit.h"

using namespace dorix;
using dorix::test::AnswerNextModal;
using dorix::test::BuilderSandbox;
using dorix::test::CatchMessage;
using dorix::test::Entries;
using dorix::test::ShownBuilder;
using dorix::test::TypeFileName;

namespace {

// Converts a std::string to a QString, reading its bytes as UTF-8. The sandbox helpers return
// std::string paths, while the window's API and widgets take QString.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// Tests the builder window end to end. init() gives each test slot its own BuilderSandbox and a
// freshly shown window, and cleanup() throws both away. So no settings, files or window state
// carry from one test to the next, except what a test changes in the process itself, such as HOME
// or the application style sheet.
class BuilderProjectWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BuilderSandbox> box_;
  // The window under test. It is always reset before box_ is replaced or reset, so it goes before
  // the sandbox whose context it was built from.
  std::unique_ptr<ShownBuilder> w_;

  // Starts over on a new sandbox whose working file holds the given settings; empty settings give
  // the sandbox's default start. The old window is destroyed first, then the sandbox it was built
  // on.
  void Start(const QByteArray& settings = {}) {
    w_.reset();
    box_ = std::make_unique<BuilderSandbox>(settings);
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
  }
  // The window closed and opened again on what the working file now holds, as the
  // program's next start would; with settings, on those.
  void Reopen(const QByteArray& settings = {}) {
    // The window goes before its context is rebuilt below.
    w_.reset();
    // With no settings given, the working file is left exactly as the last window wrote it, so a
    // save can be checked by reopening.
    if (!settings.isEmpty()) box_->dir.Write("dorixsaver.002", settings);
    // A default context, so nothing from the previous window's settings survives into the reload
    // except what the file holds.
    box_->ctx = SaverContext{};
    LoadSettings(box_->ctx, box_->dir.Path("dorixsaver"));
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
  }
  // The BuilderWindow behind the shown harness; tests call its public methods directly instead of
  // clicking through menus.
  BuilderWindow& Form() { return *w_->form; }
  widgets::CheckListBox* Images() { return w_->Find<widgets::CheckListBox>("ImageList"); }
  widgets::CheckListBox* Music() { return w_->Find<widgets::CheckListBox>("MusicList"); }
  QTreeWidget* Tree() { return w_->Find<QTreeWidget>("StyleList"); }
  // Fails the current test, naming the object, when no button of that name exists. QVERIFY2
  // returns from this helper only, so the caller carries on after a failure.
  void Click(const char* name) {
    auto* button = w_->Find<QAbstractButton>(name);
    QVERIFY2(button, name);
    button->click();
  }
  // Clicks each outlook-bar button whose text, with the '&' mnemonic marks removed, reads
  // "Effects"; nothing happens if none matches.
  void ShowEffectsPage() {
    for (QToolButton* item : w_->Find<QWidget>("OutlookBar")->findChildren<QToolButton*>())
      if (item->text().remove('&') == "Effects") item->click();
  }
  // Finds a tree item by its column-0 text. With no effect name it returns the category's
  // top-level item; otherwise it returns the first child of the first category with that name. It
  // returns nullptr when either is missing, so callers that dereference it rely on the catalogue's
  // names.
  QTreeWidgetItem* Node(const QString& category, const QString& effect = {}) {
    for (int c = 0; c < Tree()->topLevelItemCount(); ++c) {
      QTreeWidgetItem* group = Tree()->topLevelItem(c);
      if (group->text(0) != category) continue;
      if (effect.isEmpty()) return group;
      for (int e = 0; e < group->childCount(); ++e)
        if (group->child(e)->text(0) == effect) return group->child(e);
    }
    return nullptr;
  }

 private slots:
  // QtTest runs init before every test slot, and before every data row of a data-driven slot, so
  // each row starts clean too.
  void init() { Start(); }
  // The window is reset before the sandbox, in the same order Start keeps.
  void cleanup() {
    w_.reset();
    box_.reset();
  }

  // The second add repeats a as it is and b with its whole path upper-cased except the ".jpg"
  // ending. Only two entries must result, so the duplicate check ignores letter case in the path.
  // The last picture added becomes the current row (1). Both entries come in checked, the
  // thumbnail fits 123 by 94, and the Images change mark is set.
  void addedPicturesAreListedOnceCountedAndShown() {
    const std::string a = box_->Picture("a.jpg");
    const std::string b = box_->Picture("b.jpg");
    Form().AddPictureFiles({Q(a), Q(b)});
    Form().AddPictureFiles({Q(a), Q(b).toUpper().replace(".JPG", ".jpg")});
    QCOMPARE(Entries(Images()), (QStringList{Q(a), Q(b)}));
    QCOMPARE(w_->Find<QLabel>("CountLabel")->text(), QString("Images Count: 2"));
    QCOMPARE(Images()->currentRow(), 1);
    QVERIFY(Images()->IsChecked(0) && Images()->IsChecked(1));
    const QPixmap thumbnail = w_->Find<QLabel>("ThumbnailLabel")->pixmap();
    QVERIFY(!thumbnail.isNull());
    QVERIFY(thumbnail.width() <= 123 && thumbnail.height() <= 94);
    QVERIFY(Form().Model().Marks().Has(builder::Changed::Images));
  }

  // The file dialogs show their columns whole: the pictures' one, beside its preview,
  // and the project's.
  void fileDialogsShowEveryColumnWhole() {
    // A long name and a non-trivial size give the name and size columns wide contents to fit.
    box_->dir.Write("pictures/A picture with a rather long name of its own, from the trip.jpg",
                    QByteArray(123456, 'x'));
    box_->ctx.Setting.PicturePath = box_->dir.Path("pictures/");
    // The same check runs on the picture dialog and on the project dialog.
    for (const std::function<void()>& open : std::vector<std::function<void()>>{
             [&] { Click("AddPicturesButton"); }, [&] { Form().LoadProjectClick(); }}) {
      QStringList cut;
      AnswerNextModal([&cut, this](QWidget* w) {
        // "treeView" is the detail list in Qt's own widget-based file dialog; without it there are
        // no columns to measure, and the test reports "no list".
        auto* view = w->findChild<QTreeView*>("treeView");
        if (view) {
          static_cast<QFileDialog*>(w)->setDirectory(Q(box_->dir.Path("pictures")));
          // The dialog reads the folder asynchronously, so sizes taken at once would not reflect
          // the file listed.
          QTest::qWait(100);  // the folder is read, and the columns fitted to it
          QHeaderView* header = view->header();
          const QAbstractItemView* items = view;
          // Section 0, the name column, is skipped; the name may be elided. Every other visible
          // column counts as cut when it is narrower than both its contents' and its header's size
          // hints, or when its right edge lies past the viewport's width.
          for (int section = 1; section < header->count(); ++section) {
            if (header->isSectionHidden(section)) continue;
            if (header->sectionSize(section) <
                    qMax(items->sizeHintForColumn(section), header->sectionSizeHint(section)) ||
                header->sectionViewportPosition(section) + header->sectionSize(section) >
                    view->viewport()->width())
              cut << view->model()->headerData(section, Qt::Horizontal).toString();
          }
        } else {
          cut << "no list";
        }
        w->close();
      });
      open();
      // The failure message lists the header texts of the cut columns for whichever dialog failed.
      QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    }
  }

  // ChooseFile answers the next file dialog with the given path and records what the dialog
  // offered; filters.value(0) is the first filter, which must name every picture type. The picture
  // folder setting then becomes the chosen file's folder, here the sandbox root.
  void pictureDialogOffersThePictureTypes() {
    const std::string a = box_->Picture("chosen.jpg");
    const auto answer = dorix::test::ChooseFile(Q(a));
    Click("AddPicturesButton");
    QCOMPARE(Entries(Images()), QStringList{Q(a)});
    const QString all = answer->filters.value(0);
    for (const char* type : {"*.gif", "*.jpg", "*.bmp", "*.wmf", "*.emf", "*.ico"})
      QVERIFY2(all.contains(type), qPrintable(all));
    QCOMPARE(box_->ctx.Setting.PicturePath, box_->dir.Path());
  }

  // File dialogs open in the user's own folder for their kind (the desktop's user-dirs),
  // then in the folder of the last file of that kind; each kind keeps its own.
  void fileDialogsOpenInTheFolderOfTheirKind() {
    // HOME is pointed into the sandbox so the user's folders resolve under it; the real value is
    // put back at the end.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(box_->dir.Path("home")));
    for (const char* folder : {"home/Bilder", "home/Musik", "home/Dokumente", "home/Filme", "elsewhere"})
      QDir().mkpath(Q(box_->dir.Path(folder)));
    // Each file kind gets its own folder under the fake HOME, so an opening folder shows which
    // kind was used.
    box_->dir.Write("config/user-dirs.dirs",
                    "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    // Opens a dialog through the given action and returns the folder it showed on opening. When
    // choose is set, that name is typed and accepted, so the folder of this kind moves there;
    // otherwise the dialog is closed. The result goes through a shared_ptr because the answering
    // callback holds a copy of its captures.
    const auto openedIn = [&](const std::function<void()>& open, const QString& choose = {}) {
      auto folder = std::make_shared<QString>();
      AnswerNextModal([folder, choose](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        *folder = dialog ? dialog->directory().absolutePath() : QString();
        if (dialog && !choose.isEmpty()) {
          TypeFileName(dialog, choose);
          static_cast<QDialog*>(dialog)->accept();
        } else {
          w->close();
        }
      });
      open();
      return *folder;
    };
    const auto at = [&](const char* folder) { return Q(box_->dir.Path(folder)); };
    // Empty remembered folders, so the first dialog of each kind falls back to the user's folder
    // for that kind.
    box_->ctx.Setting.PicturePath.clear();
    box_->ctx.Setting.MusicPath.clear();
    // Projects first: loading one over pictures just added would ask about them first.
    QCOMPARE(openedIn([&] { Form().LoadProjectClick(); }, Q(box_->File("elsewhere/old.dor", "[Set]\n"))),
             at("home/Dokumente"));
    // After a project was chosen in "elsewhere", the next project dialog opens there.
    QCOMPARE(openedIn([&] { Form().LoadProjectClick(); }), at("elsewhere"));
    QCOMPARE(openedIn([&] { Click("AddPicturesButton"); }, Q(box_->Picture("elsewhere/p.jpg"))),
             at("home/Bilder"));
    // Pictures remember their own last folder, reached separately from the project's even though
    // both ended in "elsewhere".
    QCOMPARE(openedIn([&] { Click("AddPicturesButton"); }), at("elsewhere"));
    // No music was chosen yet, so music still opens in Musik, unaffected by the picture and
    // project choices.
    QCOMPARE(openedIn([&] { Click("AddMusicButton"); }), at("home/Musik"));
    // The readme's text files keep a folder of their own.
    QCOMPARE(openedIn([&] { Click("LoadReadmeButton"); }), at("home/Dokumente"));
    // The video export dialog opens in the videos folder; Execute gets the current settings.
    QCOMPARE(openedIn([&] { Form().VideoExport()->Execute(box_->ctx.Setting); }), at("home/Filme"));
    qputenv("HOME", home);
  }

  // A number typed beyond a field's range is said on the Options page, and the note
  // goes with the next number that fits.
  void optionsPageSaysWhenANumberIsOutOfRange() {
    // Index 3 of the outlook bar and tab 2 of the option sheets together show the page holding
    // IntervalEdit.
    Form().OutlookBarChange(3);
    w_->Find<QTabWidget>("OptionSheets")->setCurrentIndex(2);
    auto* interval = w_->Find<widgets::SpinEdit>("IntervalEdit");
    auto* note = w_->Find<QLabel>("RangeNote");
    auto* field = interval->findChild<QLineEdit*>();
    // Replaces the whole field with the text and presses Return, as a user typing into the spin
    // edit would.
    const auto type = [&](const char* text) {
      interval->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
      QTest::keyClick(field, Qt::Key_Return);
    };
    QVERIFY(!note->isVisible());
    type("25");
    QVERIFY(note->isVisible());
    // 25 is above the maximum of 10, so the value is clamped to 10 and the note names both
    // numbers.
    QCOMPARE(note->text(), QString("25 is more than 10, the largest value here: it counts as 10."));
    QCOMPARE(interval->Value(), 10);
    // 4 is within range, so the note from 25 is hidden again.
    type("4");
    QVERIFY(!note->isVisible());
  }

  void damagedPictureIsReportedAndTheAddCarriesOn() {
    const std::string good = box_->Picture("good.jpg");
    Form().AddPictureFiles({Q(good)});
    // Taken before the bad add, so a later thumbnail can be told apart by its cache key.
    const QPixmap before = w_->Find<QLabel>("ThumbnailLabel")->pixmap();
    // A short file with a picture's name whose contents the show cannot read.
    const std::string bad = box_->File("bad.jpg", QByteArray("\xff\xd8\xff\xe0 not a jpeg", 16));
    const std::shared_ptr<QString> message = CatchMessage();
    // The add reports the file by its quoted full path, yet still lists it.
    Form().AddPictureFiles({Q(bad)});
    QVERIFY2(message->startsWith("\"" + Q(bad) + "\" is not a picture the show can read"),
             qPrintable(*message));
    QCOMPARE(Entries(Images()), (QStringList{Q(good), Q(bad)}));
    QCOMPARE(w_->Find<QLabel>("CountLabel")->text(), QString("Images Count: 2"));
    // The thumbnail says the picture cannot be shown, instead of keeping the one before,
    // and the picture's row is marked.
    auto* image = w_->Find<QLabel>("ThumbnailLabel");
    QVERIFY(image->pixmap().cacheKey() != before.cacheKey());
    QCOMPARE(image->accessibleDescription(), QString("Cannot be shown: bad.jpg"));
    // Only the unreadable row carries an icon and the "Cannot be shown" tooltip; the good row's
    // icon stays null.
    QVERIFY(!Images()->item(1)->icon().isNull());
    QVERIFY(Images()->item(1)->toolTip().endsWith("Cannot be shown"));
    QVERIFY(Images()->item(0)->icon().isNull());

    // Going through the list again shows the thumbnails without telling it twice.
    int boxes = 0;
    // Closes and counts any modal that appears while the selection moves, so a message box cannot
    // stall the loop, and the count shows whether one was raised.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++boxes;
        modal->close();
      }
    });
    closer.start(10);
    for (const int row : {0, 1, 0, 1}) {
      // Each selection change shows the row's thumbnail again; the 30 ms waits let the timer and
      // any box run.
      Images()->setCurrentRow(row);
      QTest::qWait(30);
    }
    // With the arrow keys too; the mark stays with the row when the list is shown afresh.
    Images()->setFocus();
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
      QTest::keyClick(Images(), key);
      QTest::qWait(30);
    }
    // Up then Down four times from row 1 ends on row 1, the unreadable picture, whose description
    // must still be the cannot-be-shown one.
    QCOMPARE(Images()->currentRow(), 1);
    QCOMPARE(image->accessibleDescription(), QString("Cannot be shown: bad.jpg"));
    QCOMPARE(boxes, 0);
    // Adding more.jpg shows the list afresh with the new picture current; the unreadable mark on
    // row 1 must survive that.
    Form().AddPictureFiles({Q(box_->Picture("more.jpg"))});
    QVERIFY(!Images()->item(1)->icon().isNull());
    QCOMPARE(image->accessibleDescription(), QString("more.jpg"));
    // A file that went away since is another matter, and is told.
    QFile::remove(Q(bad));
    QFile::remove(Q(good));
    Images()->setCurrentRow(0);
    QTRY_COMPARE(boxes, 1);
  }

  // Runs once per data row below: three pictures, one removed, then a check of which row is
  // current.
  void removingSelectsTheEntryThatTakesItsPlace() {
    QFETCH(int, removed);
    QFETCH(int, selected);
    QStringList paths;
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg"}) paths << Q(box_->Picture(n));
    Form().AddPictureFiles(paths);
    Images()->setCurrentRow(removed);
    Click("RemovePictureButton");
    paths.removeAt(removed);
    QCOMPARE(Entries(Images()), paths);
    QCOMPARE(Images()->currentRow(), selected);
    QCOMPARE(w_->Find<QLabel>("CountLabel")->text(), QString("Images Count: 2"));
  }
  void removingSelectsTheEntryThatTakesItsPlace_data() {
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selected");
    // Removing row 2 of three leaves two rows, so the new last one (1) is selected; removing row 0
    // selects the entry that moved into row 0.
    QTest::newRow("last of three") << 2 << 1;
    QTest::newRow("first") << 0 << 0;
  }

  void arrowsMoveWithTheirMarksAndStopAtTheEnds() {
    const QString a = Q(box_->Picture("a.jpg"));
    const QString b = Q(box_->Picture("b.jpg"));
    // A project as saved: nothing marked yet.
    Reopen("[Pictures]\n" + a.toUtf8() + "=0\n" + b.toUtf8() + "=1\n");
    QVERIFY(!Form().Model().Marks().Any());
    Images()->setCurrentRow(0);
    // Up on row 0 must change neither the order nor the change marks.
    Click("PictureUpArrow");  // up, at the top
    QCOMPARE(Entries(Images()), (QStringList{a, b}));
    QVERIFY(!Form().Model().Marks().Any());
    Click("PictureDownArrow");  // down
    // Down swaps the rows: b, checked, is now first, and a, unchecked, is second; the selection
    // follows a to row 1.
    QCOMPARE(Entries(Images()), (QStringList{b, a}));
    QVERIFY(Images()->IsChecked(0) && !Images()->IsChecked(1));
    QCOMPARE(Images()->currentRow(), 1);
    QVERIFY(Form().Model().Marks().Has(builder::Changed::Images));
  }

  void movedMusicReachesTheFile() {
    const QString a = Q(box_->File("a.mp3"));
    const QString b = Q(box_->File("b.mid"));
    Reopen("[Music]\n" + a.toUtf8() + "=1\n" + b.toUtf8() + "=1\n");
    Music()->setCurrentRow(1);
    Click("MusicUpArrow");  // up
    QCOMPARE(Entries(Music()), (QStringList{b, a}));
    // OKButton2 writes the project and closes the window; the Music section's keys must come back
    // in the new order.
    Click("OKButton2");
    QVERIFY(!Form().isVisible());
    const IniFile file(box_->SettingsPath());
    QCOMPARE(file.ReadSection("Music"), (std::vector<std::string>{b.toStdString(), a.toStdString()}));
  }

  void musicAddedTwiceThroughTheDialogPathIsListedTwice() {
    const QString a = Q(box_->File("a.mp3"));
    Form().AddMusicFiles({a});
    // Unlike pictures, music added twice by this path is kept twice; the second copy becomes
    // current.
    Form().AddMusicFiles({a});
    QCOMPARE(Entries(Music()), (QStringList{a, a}));
    QCOMPARE(Music()->currentRow(), 1);
    // Remove takes the current entry and Clear the rest, leaving an empty list.
    Click("RemoveMusicButton");
    Click("ClearMusicButton");
    QCOMPARE(Music()->count(), 0);
  }

  void playPlaysTheSelectedFileAloneAndStopEndsIt() {
    // With no row selected, Play must set no current file.
    Click("PlayButton");  // nothing selected
    QVERIFY(MusicSet().CurrentFile.empty());
    const QString tune =
        Q(box_->File("Tune.mid", dorix::test::ReadFile(dorix::test::BuildDir() + "/sample/Tune.mid")));
    const QString gone = Q(box_->dir.Path("gone.mid"));
    Form().AddMusicFiles({tune, gone});
    Music()->setCurrentRow(0);
    Click("PlayButton");
    QCOMPARE(Q(MusicSet().CurrentFile), tune);
    // A file that is gone stops what plays and plays nothing.
    Music()->setCurrentRow(1);
    Click("PlayButton");
    // Playing the missing file must not leave it as the current file.
    QVERIFY(Q(MusicSet().CurrentFile) != gone);
    // Stop also empties a playlist, so that no track's end starts the next one.
    SetMusicList({tune.toStdString(), tune.toStdString()}, false, true);
    PlayMusicFile("");
    Click("StopButton");
    QVERIFY(MusicSet().Files.empty());
  }

  // Without a sound device the page says why nothing is heard; with one, the hint is back.
  void playWithoutASoundDeviceSaysSo() {
    const QString tune =
        Q(box_->File("Tune.mid", dorix::test::ReadFile(dorix::test::BuildDir() + "/sample/Tune.mid")));
    Form().AddMusicFiles({tune});
    Music()->setCurrentRow(0);
    auto* hint = w_->Find<QLabel>("MusicHint");
    const QString plain = hint->text();
    QVERIFY2(plain.contains("file manager"), qPrintable(plain));
    // A dummy output stands in for a device that cannot be opened while Play is clicked; passing
    // nullptr afterwards lets the next Play use the test's own output, as the comment on that Play
    // says.
    music::UseAudioOutput(&music::DummyAudioOutput());
    Click("PlayButton");
    music::UseAudioOutput(nullptr);
    // Both the page's own explanation and the output's reason must appear in the hint, and nothing
    // must be playing.
    QVERIFY2(hint->text().startsWith("No sound device can be opened here"), qPrintable(hint->text()));
    QVERIFY2(hint->text().contains("no audio output is available"), qPrintable(hint->text()));
    QVERIFY(MusicSet().CurrentFile.empty());
    Click("PlayButton");  // the test's own output plays
    // A successful play puts back the hint read before the failure.
    QCOMPARE(hint->text(), plain);
    QCOMPARE(Q(MusicSet().CurrentFile), tune);
    Click("StopButton");
  }

  void checkMarksReachTheFile() {
    const QString a = Q(box_->Picture("a.jpg"));
    const QString m = Q(box_->File("m.wav"));
    Form().AddPictureFiles({a});
    Form().AddMusicFiles({m});
    // Both entries are unchecked, so OK must write them with the value "0" under their full paths.
    Images()->item(0)->setCheckState(Qt::Unchecked);
    Music()->item(0)->setCheckState(Qt::Unchecked);
    Click("OKButton1");
    const IniFile file(box_->SettingsPath());
    QCOMPARE(file.Value("Pictures", a.toStdString()), std::optional<std::string>("0"));
    QCOMPARE(file.Value("Music", m.toStdString()), std::optional<std::string>("0"));
  }

  void speedBarEndsGiveTheSlowestAndFastest() {
    QFETCH(int, position);
    QFETCH(int, speed);
    auto* bar = w_->Find<QScrollBar>("SpeedScrollBar");
    // First moves the bar away from the target, so the second setValue is a change and its handler
    // runs even when the bar already sat there.
    bar->setValue(position == 0 ? 1 : 0);
    bar->setValue(position);
    QCOMPARE(box_->ctx.Setting.EffectSpeed, speed);
    Form().StoreToSettings(builder::WriteLists::No);
    // Storing to settings must keep the speed the bar gave, not recompute a different one.
    QCOMPARE(box_->ctx.Setting.EffectSpeed, speed);
  }
  void speedBarEndsGiveTheSlowestAndFastest_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("speed");
    // The bar runs opposite to the speed: position 0 gives speed 5 and position 4 gives speed 1.
    QTest::newRow("left end") << 0 << 5;
    QTest::newRow("right end") << 4 << 1;
  }

  void twelveHundredPicturesAreStoredAndReloaded() {
    // The first and the last get thumbnails, so they are real pictures.
    QStringList paths;
    // Names are zero-padded to four digits (p0000 to p1199), so the list's order matches the order
    // added.
    for (int i = 0; i < 1200; ++i) {
      const std::string name = QString("p%1.jpg").arg(i, 4, 10, QChar('0')).toStdString();
      // Only the first and last files are real pictures, since those get thumbnails; the others
      // are plain files.
      paths << Q(i == 0 || i == 1199 ? box_->Picture(name) : box_->File(name));
    }
    Form().AddPictureFiles(paths);
    QCOMPARE(w_->Find<QLabel>("CountLabel")->text(), QString("Images Count: 1200"));
    // Saves into the working file, which Reopen then reads on a new window.
    Form().SaveProjectClick();
    Reopen();
    QCOMPARE(Images()->count(), 1200);
    QCOMPARE(w_->Find<QLabel>("CountLabel")->text(), QString("Images Count: 1200"));
    QCOMPARE(Entries(Images()), paths);
    // After reloading, all 1200 paths come back in order, with the first row current.
    QCOMPARE(Images()->currentRow(), 0);
  }

  void treeIsLoadedOnceAndCascades() {
    ShowEffectsPage();
    // Twelve categories; Splash Show starts unchecked and Arc Wiping, with its ten effects, starts
    // checked.
    QCOMPARE(Tree()->topLevelItemCount(), 12);
    // By default every effect is on but the four rotations, which "Splash Show" holds.
    QCOMPARE(Node("Splash Show")->checkState(0), Qt::Unchecked);
    QTreeWidgetItem* arcs = Node("Arc Wiping");
    QCOMPARE(arcs->childCount(), 10);
    QCOMPARE(arcs->checkState(0), Qt::Checked);
    // Filling the tree from the file must not count as a change.
    QVERIFY(!Form().Model().Marks().Has(builder::Changed::Tree));

    // Unchecking a category unchecks each of its ten children and sets the Tree change mark.
    arcs->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < 10; ++i) QCOMPARE(arcs->child(i)->checkState(0), Qt::Unchecked);
    QVERIFY(Form().Model().Marks().Has(builder::Changed::Tree));
    // Checking one child alone leaves its neighbours unchecked and turns the category partially
    // checked.
    arcs->child(1)->setCheckState(0, Qt::Checked);
    QCOMPARE(arcs->child(0)->checkState(0), Qt::Unchecked);
    QCOMPARE(arcs->child(2)->checkState(0), Qt::Unchecked);
    QCOMPARE(arcs->checkState(0), Qt::PartiallyChecked);
    arcs->setCheckState(0, Qt::Checked);
    for (int i = 0; i < 10; ++i) QCOMPARE(arcs->child(i)->checkState(0), Qt::Checked);

    // A second visit keeps what the user did.
    arcs->child(3)->setCheckState(0, Qt::Unchecked);
    // Leaves the effects page and comes back; the same item pointer still reads unchecked, so the
    // tree was neither rebuilt nor reset.
    Click("FirstStepArrow");
    ShowEffectsPage();
    QCOMPARE(arcs->child(3)->checkState(0), Qt::Unchecked);
  }

  void projectLoadReloadsTheTreeFromTheNewFile() {
    ShowEffectsPage();
    // The catalogue is read from the sandbox's effect file, so the numbers match those the window
    // uses.
    const builder::EffectCatalogue catalogue(box_->dir.Path("DorixSaver.001"));
    const int left = catalogue.Number("Arc Wiping", "Left");
    // The Transitions key is three times the catalogue number, the same key the save writes.
    const std::string file = box_->File("p.dor", "[Transitions]\n" + QByteArray::number(left * 3) + "=0\n");
    Form().LoadProject(Q(file));
    QCOMPARE(Node("Arc Wiping", "Left")->checkState(0), Qt::Unchecked);
    QCOMPARE(Node("Arc Wiping", "Right")->checkState(0), Qt::Checked);
    // Loading a project leaves no change marks.
    QVERIFY(!Form().Model().Marks().Any());
  }

  void onlyFlashUncheckedWritesOneTransitionsKey() {
    ShowEffectsPage();
    // With everything selected first, Flash is the only unchecked effect.
    Click("SelectAllButton");  // Select All
    Node("Miscellaneous", "Flash")->setCheckState(0, Qt::Unchecked);
    Form().SaveProjectClick();
    const builder::EffectCatalogue catalogue(box_->dir.Path("DorixSaver.001"));
    const int flash = catalogue.Number("Miscellaneous", "Flash");
    const IniFile file(box_->SettingsPath());
    // The section holds a single key, Flash's number times three, with the value "0".
    QCOMPARE(file.ReadSection("Transitions"), std::vector<std::string>{std::to_string(flash * 3)});
    QCOMPARE(file.Value("Transitions", std::to_string(flash * 3)), std::optional<std::string>("0"));
  }

  void disableAllUnchecksEveryNode() {
    ShowEffectsPage();
    Click("DisableAllButton");
    // Every category and its first effect must read unchecked after Disable All.
    for (int c = 0; c < Tree()->topLevelItemCount(); ++c) {
      QCOMPARE(Tree()->topLevelItem(c)->checkState(0), Qt::Unchecked);
      QCOMPARE(Tree()->topLevelItem(c)->child(0)->checkState(0), Qt::Unchecked);
    }
    Click("ExpandAllButton");
    // Index 11 is the last of the twelve categories; Expand All and Collapse All must reach it.
    QVERIFY(Tree()->topLevelItem(11)->isExpanded());
    Click("CollapseAllButton");
    QVERIFY(!Tree()->topLevelItem(11)->isExpanded());
  }

  // The effect preview shows the project's own first two pictures as soon as it has
  // any, without a preview or a save first, and those added later on the next visit.
  void effectPreviewShowsTheProjectsPictures() {
    // Only a is added at first; b and c are added later, while the effects page is not shown.
    const QString a = Q(box_->Picture("a.jpg")), b = Q(box_->Picture("b.jpg")), c = Q(box_->Picture("c.jpg"));
    Form().AddPictureFiles({a});
    ShowEffectsPage();
    ScreenSlidePlayer* preview = Form().EffectPreview();
    QVERIFY(preview && preview->Demo());
    // QTRY waits for the preview to load a and paint it on its surface.
    QTRY_COMPARE(Q(preview->CurrentPicture()), a);
    QTRY_VERIFY(!preview->Surface()->Picture().IsEmpty());
    // Leaves the effects page, so that adding pictures happens off the page.
    Form().GoToStep(0);
    Form().AddPictureFiles({b, c});
    // Back on the page, the effect plays at once on the next of the two.
    ShowEffectsPage();
    // Back on the page, the preview moves at once to b, the next of the first two pictures.
    QCOMPARE(Q(preview->CurrentPicture()), b);
    QStringList shown;
    // Four clicks alternate between the first two pictures, so the sorted list is a, a, b, b, and
    // c never appears.
    for (int i = 0; i < 4; ++i) {
      Form().EffectsPage->StyleListClick(Node("Splash Show"));
      shown << Q(preview->CurrentPicture());
    }
    shown.sort();
    QCOMPARE(shown, (QStringList{a, a, b, b}));
  }

  void clickingSplashShowPreviewsItsFirstEffect() {
    ShowEffectsPage();
    QVERIFY(Form().EffectPreview());
    QCOMPARE(Form().EffectPreview()->Surface()->parentWidget()->objectName(), QString("EffectPreviewPanel"));
    QTreeWidgetItem* splash = Node("Splash Show");
    Tree()->scrollToItem(splash);
    const QRect rect = Tree()->visualItemRect(splash);
    // Clicked 4 pixels inside the row's right end, away from the check box, so the row is chosen
    // without toggling it.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
    const builder::EffectCatalogue catalogue(box_->dir.Path("DorixSaver.001"));
    // Choosing the Splash Show category previews its first effect, "Left", in compact demo mode.
    QCOMPARE(Form().EffectPreview()->DemoEffect, catalogue.Number("Splash Show", "Left"));
    QVERIFY(Form().EffectPreview()->Demo());
    QVERIFY(Form().EffectPreview()->Compact());
  }

  void optionsAreShownFromTheFileAndStoredBack() {
    // StetchImage and AddtionalText are the key names the file uses, spelt as they stand.
    Start(
        "[Set]\nStetchImage=1\nRandomImage=0\nImageInterval=99\nBackgroundColor=255\nEffectSpeed=2\n"
        "MouseMove=0\n[Caption]\nPosition=5\nX=9999\nY=7\nAddtionalText=Hello\nFontName=DejaVu Sans\n"
        "FontSize=14\nFontBold=1\n");
    QVERIFY(w_->Find<QRadioButton>("StretchRadio")->isChecked());
    // "RandomImage=0" is the order of the list, in the user's words.
    QVERIFY(w_->Find<QRadioButton>("NormalizeRadio")->isChecked());
    QCOMPARE(w_->Find<QRadioButton>("NormalizeRadio")->text(), QString("In order"));
    QCOMPARE(w_->Find<QRadioButton>("RandomizeRadio")->text(), QString("Shuffle"));
    // Position=5 selects FixedRadio; later, TopScreenRadio is saved as Position=4.
    QVERIFY(w_->Find<QRadioButton>("FixedRadio")->isChecked());
    // Out-of-range values are shown clamped: 99 becomes the interval's maximum of 10, and X 9999
    // becomes 5000.
    QCOMPARE(w_->Find<widgets::SpinEdit>("IntervalEdit")->Value(), 10);
    QCOMPARE(w_->Find<widgets::SpinEdit>("XSpin")->Value(), 5000);
    QCOMPARE(w_->Find<widgets::ColorComboBox>("BackcolorCb")->Value(), 255u);
    // The bar is the inverse of the speed (5 minus speed), so EffectSpeed=2 shows as position 3.
    QCOMPARE(w_->Find<QScrollBar>("SpeedScrollBar")->value(), 3);
    QVERIFY(!w_->Find<QCheckBox>("MouseMoveCheck")->isChecked());
    QCOMPARE(w_->Find<QLineEdit>("ImageCaptionEdit")->text(), QString("Hello"));
    QVERIFY(w_->Find<QWidget>("FontLabel")->font().bold());
    // "Show on every monitor" sits with the show's own settings, off where the file says nothing.
    auto* everyMonitor = w_->Find<QCheckBox>("EveryMonitorCheck");
    QCOMPARE(everyMonitor->text(), QString("Show on every monitor"));
    QVERIFY(everyMonitor->parentWidget() == w_->Find<widgets::SpinEdit>("IntervalEdit")->parentWidget());
    QVERIFY(!everyMonitor->isChecked());

    w_->Find<QRadioButton>("TopScreenRadio")->setChecked(true);
    w_->Find<QCheckBox>("KeyboardCheck")->setChecked(false);
    everyMonitor->setChecked(true);
    // Non-numeric text in the Y field is stored as 0.
    w_->Find<widgets::SpinEdit>("YSpin")->findChild<QLineEdit*>()->setText("abc");
    Click("OKButton4");
    const IniFile file(box_->SettingsPath());
    QCOMPARE(file.ReadInteger("Caption", "Position", -1), 4);
    QCOMPARE(file.ReadInteger("Caption", "Y", -1), 0);
    QCOMPARE(file.ReadInteger("Set", "KeyboardPress", -1), 0);
    // The clamped interval of 10, not the 99 read from the file, is what gets written back.
    QCOMPARE(file.ReadInteger("Set", "ImageInterval", -1), 10);
    QCOMPARE(file.ReadInteger("Set", "StetchImage", -1), 1);
    QCOMPARE(file.ReadInteger("Set", "RandomImage", -1), 0);
    QCOMPARE(file.ReadInteger("Set", "EveryMonitor", -1), 1);
    // Once the file holds EveryMonitor=1, the box comes back checked.
    Reopen("[Set]\nEveryMonitor=1\n");
    QVERIFY(w_->Find<QCheckBox>("EveryMonitorCheck")->isChecked());
  }

  // Every row of the option table finds its control on the page its sheet names. A row
  // whose control is not there (a name misspelt, or looked for on the other page) stops
  // the binding with an error instead of being passed over.
  void optionRowsFindTheirControlsOrFailLoudly() {
    for (const builder::OptionBinding& row : builder::OptionBindings()) {
      // Each binding names its page; the control is looked up only on that page, and its object
      // name must equal the row's Control.
      const QWidget& page = builder::PageOf(row) == builder::OptionPage::Effects
                                ? static_cast<const QWidget&>(*Form().EffectsPage)
                                : static_cast<const QWidget&>(*Form().OptionsPage);
      QCOMPARE(OptionControl(page, row)->objectName(), Q(std::string(row.Control)));
    }
    builder::OptionBinding misspelt = *builder::FindBinding("KeyboardCheck");
    misspelt.Control = "KeybordCheck";
    // A misspelt control name throws std::logic_error instead of being skipped.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, OptionControl(*Form().OptionsPage, misspelt));
    builder::OptionValues values;
    // Showing or collecting one page's options on the other page's widget also throws, because the
    // rows' controls are not there.
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             ShowOptionControls(*Form().EffectsPage, builder::OptionPage::Options, values));
    QVERIFY_THROWS_EXCEPTION(
        std::logic_error, CollectOptionControls(*Form().OptionsPage, builder::OptionPage::Effects, values));
  }

  void captionFontSurvivesTheWindowsOwnStyleChange() {
    // As at the program's start: the look applied, then the window sets its own style
    // when first shown.
    widgets::UseLook(box_->dir.Path());
    Reopen("[Caption]\nFontName=DejaVu Sans\nFontSize=14\nFontBold=1\nFontColor=255\n");
    // The 14-point caption font must survive the window's own style change on first show.
    QCOMPARE(w_->Find<QWidget>("FontLabel")->font().pointSize(), 14);
    Click("OKButton1");
    const IniFile file(box_->SettingsPath());
    QCOMPARE(file.ReadString("Caption", "FontName", ""), std::string("DejaVu Sans"));
    QCOMPARE(file.ReadInteger("Caption", "FontSize", -1), 14);
    QCOMPARE(file.ReadInteger("Caption", "FontBold", -1), 1);
    QCOMPARE(file.ReadInteger("Caption", "FontColor", -1), 255);
    // Clears the application-wide style sheet, so the tests after this one do not run under it.
    qApp->setStyleSheet({});
  }

  // The colour row sits above the dialog's buttons, and the dialog's sample shows the
  // caption in its colour on the show's background.
  void fontDialogGivesTheSampleItsFontAndColour() {
    // A black show background is stored first, so the sample's background can be checked against
    // black.
    w_->Find<widgets::ColorComboBox>("BackcolorCb")->SetValue(0x000000);
    Form().StoreToSettings(builder::WriteLists::No);
    QColor sampleText, sampleBack;
    int colourBottom = 0, buttonsTop = 0;
    AnswerNextModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFontDialog*>(w);
      QFont font("DejaVu Serif");
      font.setPointSize(20);
      font.setItalic(true);
      dialog->setCurrentFont(font);
      auto* colour = dialog->findChild<widgets::ColorComboBox*>("FontColorCb");
      colour->SetValue(0x0000FF);
      // Bottom of the colour row and top of the button box, both in the dialog's coordinates; the
      // row must end above the buttons.
      colourBottom = colour->mapTo(dialog, QPoint(0, colour->height())).y();
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      buttonsTop = buttons->mapTo(dialog, QPoint(0, 0)).y();
      // "qt_fontDialog_sampleEdit" is the object name of Qt's font dialog sample field.
      auto* sample = dialog->findChild<QLineEdit*>("qt_fontDialog_sampleEdit");
      sample->setText("I");
      sample->setAlignment(Qt::AlignCenter);
      const QImage shown = sample->grab().toImage();
      // Sampled 4 pixels from the left at mid-height, where the centred "I" does not reach, so it
      // shows the background.
      sampleBack = shown.pixelColor(4, shown.height() / 2);
      for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
          if (shown.pixelColor(x, y).red() > 200 && shown.pixelColor(x, y).green() < 60) sampleText = Qt::red;
      static_cast<QDialog*>(dialog)->accept();
    });
    Click("CaptionFontButton");
    QVERIFY2(colourBottom <= buttonsTop, qPrintable(QString("%1 > %2").arg(colourBottom).arg(buttonsTop)));
    QCOMPARE(sampleBack, QColor(Qt::black));
    QCOMPARE(sampleText, QColor(Qt::red));
    // The accepted dialog must carry the size, italic style and colour into the label and then
    // into the settings.
    QCOMPARE(w_->Find<QWidget>("FontLabel")->font().pointSize(), 20);
    Form().StoreToSettings(builder::WriteLists::No);
    QCOMPARE(box_->ctx.Setting.FontSize, 20);
    QVERIFY(box_->ctx.Setting.FontItalic);
    QCOMPARE(box_->ctx.Setting.FontColor, 0x0000FFu);
  }

  void saveAsLeavesTheWorkingFileAsItWas() {
    // The comment line checks that the working file is kept byte for byte, not rewritten in the
    // same values.
    const QByteArray before = "[Set]\nImageInterval=4\n; mine\n";
    Start(before);
    Form().AddPictureFiles({Q(box_->Picture("a.jpg"))});
    // "holiday" is completed to holiday.dor. The working file must stay unchanged, no .bak is
    // made, and the project holds the one picture.
    Form().SaveProjectAs(Q(box_->dir.Path("holiday")));
    QCOMPARE(box_->SettingsFile(), before);
    QVERIFY(!QFile::exists(Q(box_->SettingsPath() + ".bak")));
    const IniFile project(box_->dir.Path("holiday.dor"));
    QCOMPARE(project.ReadSection("Pictures").size(), size_t(1));
  }

  void saveAsThroughTheDialogAsksForProjects() {
    // The upper-case ".DOR" is taken as the project extension: the file is written as named, not
    // as My.DOR.dor.
    const auto answer = dorix::test::ChooseFile(Q(box_->dir.Path("My.DOR")));
    Form().SaveProjectAsClick();
    QCOMPARE(answer->title, QString("Save Project as..."));
    QCOMPARE(answer->filters, QStringList{"*.dor"});
    QVERIFY(QFile::exists(Q(box_->dir.Path("My.DOR"))));
  }

  // ".dor" added to the name typed names another file: replacing it is asked first.
  void saveAsAsksBeforeTheCompletedNameReplacesAFile_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("keep it") << false;
    QTest::newRow("replace it") << true;
  }
  void saveAsAsksBeforeTheCompletedNameReplacesAFile() {
    QFETCH(bool, replace);
    // holiday.dor already exists with "old", so completing "holiday" to it must ask before
    // replacing.
    box_->dir.Write("holiday.dor", "old");
    Form().AddPictureFiles({Q(box_->Picture("a.jpg"))});
    QString asked;
    const auto file = dorix::test::ChooseFile(Q(box_->dir.Path("holiday")));
    QTimer answer;
    // Answers the replace question from a timer, since the box is modal inside SaveProjectAsClick,
    // and keeps the text it asked.
    connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = box->text();
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });
    answer.start(10);
    Form().SaveProjectAsClick();
    QCOMPARE(asked, QString("holiday.dor already exists.\nDo you want to replace it?"));
    // The old contents remain exactly when No was chosen.
    QCOMPARE(box_->dir.Read("holiday.dor") == "old", !replace);
  }

  void saveAsThatCannotWriteReportsIt() {
    const std::shared_ptr<QString> message = CatchMessage();
    // The folder does not exist, so the file cannot be created and the message names the full
    // target path.
    const std::string target = box_->dir.Path("missing-folder/x.dor");
    Form().SaveProjectAs(Q(target));
    QCOMPARE(*message, Q("Cannot create file " + target));
  }

  void loadThenUndoAndExitKeepsTheLoadedProject() {
    const QString a = Q(box_->Picture("a.jpg"));
    const QByteArray project = "[Set]\nImageInterval=6\n[Pictures]\n" + a.toUtf8() + "=1\n";
    const std::string file = box_->File("trip.dor", project);
    // Loading puts the project's pictures and options on screen.
    Form().LoadProject(Q(file));
    QCOMPARE(Entries(Images()), QStringList{a});
    QCOMPARE(w_->Find<widgets::SpinEdit>("IntervalEdit")->Value(), 6);
    w_->Find<QAction>("UndoAndExitItem")->trigger();
    QVERIFY(!Form().isVisible());
    // Undo and Exit goes back to the state just after the load, so the working file ends byte for
    // byte as the project file.
    QCOMPARE(box_->SettingsFile(), project);
  }

  void loadOfAPictureIsRefusedAndChangesNothing() {
    const QByteArray before = "[Set]\nImageInterval=8\n";
    Start(before);
    const std::string picture = box_->Picture("oops.jpg");
    const std::shared_ptr<QString> message = CatchMessage();
    // A picture given as a project is refused with a message naming it; the working file and the
    // shown interval stay as they were.
    Form().LoadProject(Q(picture));
    QVERIFY(message->contains("oops.jpg"));
    QCOMPARE(box_->SettingsFile(), before);
    QCOMPARE(w_->Find<widgets::SpinEdit>("IntervalEdit")->Value(), 8);
  }

  void undoAndExitDiscardsAndSaveAndExitWrites() {
    QFETCH(QString, command);
    QFETCH(bool, saved);
    const QByteArray before = "[Set]\nImageInterval=3\n";
    Start(before);
    // A change to discard or to save.
    w_->Find<widgets::SpinEdit>("IntervalEdit")->SetValue(9);
    // Throwing changes away is asked first; here they go.
    QString asked;
    // Only the discarding commands ask; the Discard button is pressed and the question is
    // recorded.
    if (!saved) {
      AnswerNextModal([&asked](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        asked = box ? box->text() : QString();
        if (box) box->button(QMessageBox::Discard)->click();
      });
    }
    // Rows naming a Cancel or OK button click that button; the others trigger the menu action of
    // that name.
    if (command.startsWith("Cancel") || command.startsWith("OK")) {
      Click(command.toLatin1().constData());
    } else {
      w_->Find<QAction>(command.toLatin1().constData())->trigger();
    }
    QVERIFY(!Form().isVisible());
    // Saving commands must write the new interval, and discarding ones must leave the file byte
    // for byte as before.
    QCOMPARE(box_->SettingsFile().contains("ImageInterval=9"), saved);
    if (!saved) {
      QCOMPARE(box_->SettingsFile(), before);
      QCOMPARE(asked, QString("Discard the changes to the project and exit?"));
    }
  }

  // "Undo and Exit" asks only when there are changes to lose, and No keeps the window
  // and the changes; a change undone by hand, or saved, is none.
  void undoAndExitAsksOnlyWithChanges() {
    const QByteArray before = "[Set]\nImageInterval=3\n";
    Start(before);
    QAction* undo = w_->Find<QAction>("UndoAndExitItem");
    int asked = 0;
    QTimer answer;
    // Cancels every question, so the window stays and the count shows how many were asked.
    connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++asked;
        box->button(QMessageBox::Cancel)->click();
      }
    });
    answer.start(10);
    auto* interval = w_->Find<widgets::SpinEdit>("IntervalEdit");
    const std::string a = box_->Picture("a.jpg");
    const std::vector<std::function<void()>> changes{
        [&] { interval->SetValue(9); },
        [&] { Form().AddPictureFiles({Q(a)}); },
        [&] { w_->Find<QCheckBox>("KeyboardCheck")->toggle(); },
        [&] { w_->Find<QLineEdit>("NameEdit")->setText("Beach"); },
    };
    // Each change alone since the last save.
    for (const auto& change : changes) {
      const int before = asked;
      change();
      undo->trigger();
      QVERIFY(Form().isVisible());
      QCOMPARE(asked, before + 1);
      Form().SaveProjectClick();
    }
    QCOMPARE(asked, int(changes.size()));
    // The interval ends at 9, the value saved with the first change, so there is nothing to lose:
    // Undo and Exit asks nothing and closes.
    interval->SetValue(4);
    interval->SetValue(9);  // back to what was saved
    undo->trigger();
    QCOMPARE(asked, int(changes.size()));
    QVERIFY(!Form().isVisible());
  }

  // F3 with changes that no project file holds: "Save As..." saves them as a project
  // before the other one is loaded, "Discard" loads it over them, Cancel keeps them.
  void loadingAnotherProjectAsksFirst_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("save as") << QMessageBox::Save << true;
    QTest::newRow("discard") << QMessageBox::Discard << true;
    QTest::newRow("cancel") << QMessageBox::Cancel << false;
  }
  void loadingAnotherProjectAsksFirst() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, loaded);
    const QString mine = Q(box_->Picture("mine.jpg"));
    const QString theirs = Q(box_->Picture("theirs.jpg"));
    // A project holding only theirs.jpg, while the window holds only mine.jpg, so the list shows
    // which project won.
    const std::string other = box_->File("other.dor", "[Pictures]\n" + theirs.toUtf8() + "=1\n");
    Form().AddPictureFiles({mine});
    // The question, then the dialogs in turn: the project file to save (for Save As),
    // and the one to load.
    QStringList seen;
    // File names typed into the dialogs in turn: "kept" for the Save As dialog, then the other
    // project for the Open dialog. Without Save, only the second is needed.
    QStringList names{Q(box_->dir.Path("kept")), Q(other)};
    if (answer != QMessageBox::Save) names.removeFirst();
    QTimer responder;
    // Answers each question with the row's button and each file dialog with the next name; once
    // the names run out, file dialogs are left alone.
    connect(&responder, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen << box->text();
        box->button(answer)->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !names.isEmpty()) {
        seen << dialog->windowTitle();
        TypeFileName(dialog, names.takeFirst());
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    responder.start(10);
    QTest::keyClick(&Form(), Qt::Key_F3);
    QCOMPARE(seen.value(0), QString("The project has changes that no project file holds."));
    QCOMPARE(Entries(Images()), loaded ? QStringList{theirs} : QStringList{mine});
    if (answer == QMessageBox::Save) {
      QCOMPARE(seen.mid(1), (QStringList{"Save Project as...", "Open"}));
      QCOMPARE(IniFile(box_->dir.Path("kept.dor")).ReadSection("Pictures"),
               std::vector<std::string>{mine.toStdString()});
    } else {
      // Discard shows the question and then Open (two); Cancel shows the question only.
      QCOMPARE(seen.size(), loaded ? 2 : 1);
    }
    // Loaded or saved as a project, nothing is asked the next time.
    if (loaded) {
      seen.clear();
      // Saved or loaded, the window's state is held by a project file, so a later load shows only
      // the Open dialog, answered by the still-running responder.
      names = QStringList{Q(other)};
      Form().LoadProjectClick();
      QCOMPARE(seen, QStringList{"Open"});
    }
  }

  // F3 starts beside the demo project that lies beside the program, and keeps it in its
  // side bar, until a project of the user's own has been loaded from elsewhere.
  void loadDialogOffersTheDemo() {
    const std::string demo = box_->dir.Write("demo-project.dor", "[Set]\nImageInterval=5\n");
    const QString mine = Q(box_->File("mine/trip.dor", "[Set]\n"));
    // Compared as canonical paths, so links in the sandbox path do not make equal folders differ.
    const QString demoFolder = QFileInfo(Q(demo)).canonicalPath();
    QStringList folders;
    bool inSideBar = false;
    // Each answer records the dialog's folder and whether the demo folder is in its side bar, then
    // types the given file and accepts.
    const auto answer = [&](const QString& choose) {
      AnswerNextModal([&, choose](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        folders << (dialog ? dialog->directory().canonicalPath() : QString());
        if (dialog) inSideBar = dialog->sidebarUrls().contains(QUrl::fromLocalFile(demoFolder));
        if (dialog) TypeFileName(dialog, choose);
        static_cast<QDialog*>(w)->accept();
      });
    };
    // The first load opens beside the demo and loads it; its interval of 5 shows.
    answer(Q(demo));
    Form().LoadProjectClick();
    QVERIFY(inSideBar);
    QCOMPARE(w_->Find<widgets::SpinEdit>("IntervalEdit")->Value(), 5);
    answer(mine);
    Form().LoadProjectClick();
    // Loading mine once still opened beside the demo; only after mine is loaded from its own
    // folder does the next dialog start there.
    answer(mine);
    Form().LoadProjectClick();
    QCOMPARE(folders, (QStringList{demoFolder, demoFolder, QFileInfo(mine).canonicalPath()}));
  }

  // The Build page's name belongs to the project: it is saved with it, comes back on the
  // next start, and follows a loaded project (its own name, or its file's).
  void saverNameFollowsTheProject() {
    auto* name = w_->Find<QLineEdit>("NameEdit");
    name->setText("Beach");
    // Save and Exit writes the name under [Build] Name, and Reopen shows it again.
    Form().SaveAndExitClick();
    Reopen();
    // The window was recreated, so the field is looked up afresh.
    name = w_->Find<QLineEdit>("NameEdit");
    QCOMPARE(name->text(), QString("Beach"));
    QCOMPARE(IniFile(box_->SettingsPath()).ReadString("Build", "Name", ""), std::string("Beach"));
    // A project with no [Build] Name takes its file's base name, "Trip Show".
    Form().LoadProject(Q(box_->File("Trip Show.dor", "[Set]\nImageInterval=4\n")));
    QCOMPARE(name->text(), QString("Trip Show"));
    // A project's own [Build] Name takes precedence over its file name.
    Form().LoadProject(Q(box_->File("other.dor", "[Build]\nName=Keyboard Show\n")));
    QCOMPARE(name->text(), QString("Keyboard Show"));
  }
  void undoAndExitDiscardsAndSaveAndExitWrites_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("saved");
    // Undo and Exit and Cancel discard the changes; Save and Exit and OK write them.
    QTest::newRow("Undo and Exit") << "UndoAndExitItem" << false;
    QTest::newRow("Cancel") << "CancelButton3" << false;
    QTest::newRow("Save and Exit") << "SaveAndExitItem" << true;
    QTest::newRow("OK") << "OKButton1" << true;
  }

  void refusedSaveOnCloseKeepsTheWindowOpen() {
    // A settings file that cannot be replaced: a link to a folder that is not there.
    QVERIFY(QFile::link(Q(box_->dir.Path("nowhere/dorixsaver.002")), Q(box_->SettingsPath())));
    const std::shared_ptr<QString> message = CatchMessage();
    Form().SaveAndExitClick();
    // The failed save is reported and the window stays open.
    QVERIFY2(message->startsWith("Unable to write to "), qPrintable(*message));
    QVERIFY(Form().isVisible());
    // "Undo and Exit" still ends it.
    Form().UndoAndExitClick();
    QVERIFY(!Form().isVisible());
  }

  void fullScreenPreviewIsMadeOnceAndEndsWithAKey() {
    Form().AddPictureFiles({Q(box_->Picture("a.jpg"))});
    // The show is made from the current list: one picture in PictureList.
    Click("PreviewButton1");
    ShowSession* show = Form().FullscreenShow();
    QVERIFY(show && show->IsOpen() && show->MainShow()->isVisible());
    QCOMPARE(box_->ctx.Setting.PictureList.size(), size_t(1));
    ScreenShow* window = show->MainShow();
    // Space ends the show, hiding its window while the builder stays visible.
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(!show->IsOpen() && !window->isVisible());
    QVERIFY(Form().isVisible());
    // F2 opens the same session and window again, not new ones.
    QTest::keyClick(&Form(), Qt::Key_F2);
    QCOMPARE(Form().FullscreenShow(), show);
    QCOMPARE(show->MainShow(), window);
    QVERIFY(show->IsOpen() && window->isVisible());
    // Escape closes the reopened show before cleanup.
    QTest::keyClick(window, Qt::Key_Escape);
  }

  void thumbnailPreviewRunsInThePanelUntilAPictureIsClicked() {
    Form().AddPictureFiles({Q(box_->Picture("a.jpg")), Q(box_->Picture("b.jpg"))});
    // The thumbnail preview plays in ThumbnailPanel, compact and not in demo mode, and hides the
    // thumbnail label while it runs.
    Click("ThumbnailPreviewButton");
    ScreenSlidePlayer* preview = Form().ThumbPreview();
    QVERIFY(preview);
    QVERIFY(preview->Compact() && !preview->Demo());
    QCOMPARE(preview->Surface()->parentWidget()->objectName(), QString("ThumbnailPanel"));
    QVERIFY(preview->Surface()->isVisible());
    QVERIFY(!w_->Find<QLabel>("ThumbnailLabel")->isVisible());
    // Selecting a picture stops the preview and shows the label again.
    Images()->setCurrentRow(0);
    QVERIFY(!preview->Surface()->isVisible());
    QVERIFY(w_->Find<QLabel>("ThumbnailLabel")->isVisible());
    // A second start reuses the same player object.
    Click("ThumbnailPreviewButton");
    QCOMPARE(Form().ThumbPreview(), preview);
  }
};

// QTEST_MAIN supplies main(); the .moc include is needed because this Q_OBJECT class is declared
// in the .cpp file.
QTEST_MAIN(BuilderProjectWindowTest)
#include "BuilderProjectWindowTest.moc"
