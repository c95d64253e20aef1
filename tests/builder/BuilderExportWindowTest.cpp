// "Export Video..." in the builder's window: the menu row, the save dialog, a video
// of the show as the window has it, Cancel, an unwritable target, and a window that
// keeps answering while the export runs.
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "builder/WindowHarness.h"
#include "builder/window/ExportVideoDialog.h"
#include "export/VideoProbe.h"

using namespace dorix;
using dorix::test::AnswerNextModal;
using dorix::test::BuilderSandbox;
using dorix::test::ShownBuilder;
using dorix::test::TypeFileName;

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Closes every message box that opens while it lives, keeping the last one's text; it
// stops with the test, so a box that a failing test left unread troubles no other.
class MessageCatcher {
 public:
  MessageCatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text_ = box->text();
        box->close();
      }
    });
    timer_.start();
  }
  const QString& Text() const { return text_; }

 private:
  QTimer timer_;
  QString text_;
};

constexpr int kW = 160, kH = 120;
// Short slides, so that a video of a few slides takes a moment.
const QByteArray kSettings =
    "[Set]\nRandomImage=0\nEffectSpeed=3\nImageInterval=1\n[Caption]\nPosition=3\nIncludeFilename=1\n";

}  // namespace

class BuilderExportWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BuilderSandbox> box_;
  std::unique_ptr<ShownBuilder> w_;

  BuilderWindow& Form() { return *w_->form; }
  ExportVideoDialog& Export() { return *Form().VideoExport(); }
  // Two pictures added in the window and not saved.
  void AddPictures() { Form().AddPictureFiles({Q(box_->Picture("a.jpg")), Q(box_->Picture("b.jpg"))}); }
  // The record as the menu item hands it over.
  const SaverSetting& Record() {
    Form().StoreToSettings(builder::WriteLists::No);
    return box_->ctx.Setting;
  }
  bool WaitForEnd(QSignalSpy& finished) { return finished.count() > 0 || finished.wait(60000); }
  QStringList FilesIn(const std::string& folder) {
    return QDir(Q(folder)).entryList(QDir::Files | QDir::Hidden);
  }

 private slots:
  void init() {
    box_ = std::make_unique<BuilderSandbox>(kSettings);
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
    Export().Job().width = kW;
    Export().Job().height = kH;
  }
  void cleanup() {
    w_.reset();
    box_.reset();
  }

  void menuItemFollowsBuildProjectWithoutAKey() {
    QAction* item = w_->Find<QAction>("ExportVideoItem");
    QVERIFY(item);
    QCOMPARE(item->text(), QString("Export &Video..."));
    QVERIFY(item->shortcut().isEmpty());
    QMenu* project = nullptr;
    for (QAction* m : Form().menuBar()->actions())
      if (m->text() == "&Project") project = m->menu();
    QVERIFY(project);
    const QList<QAction*> items = project->actions();
    const qsizetype build = items.indexOf(w_->Find<QAction>("BuildProjectItem"));
    QVERIFY(build >= 0);
    QCOMPARE(items.value(build + 1), item);
    QCOMPARE(items.size(), build + 2);
  }

  // Through the menu and the dialog: a name typed without an extension becomes an MP4
  // of the pictures the window lists, though they were never saved, and the working
  // file stays as it was.
  void menuExportsTheWindowsShowIntoAPlayableFile() {
    AddPictures();
    Export().Job().length = {ExportLength::Slides, 2};
    const QByteArray settingsBefore = box_->SettingsFile();
    QSignalSpy finished(&Export(), &ExportVideoDialog::Finished);
    const auto answer = dorix::test::ChooseFile(Q(box_->dir.Path("holiday")));
    const MessageCatcher message;
    w_->Find<QAction>("ExportVideoItem")->trigger();
    QVERIFY(WaitForEnd(finished));

    QCOMPARE(answer->title, QString("Export Video"));
    QCOMPARE(answer->filters,
             (QStringList{"MP4 video (*.mp4)", "Matroska video (*.mkv)", "WebM video (*.webm)"}));
    const ExportResult& r = Export().LastResult();
    QVERIFY2(r.status == ExportResult::Done, r.error.c_str());
    QCOMPARE(r.slides, 2);
    const QString file = Q(box_->dir.Path("holiday.mp4"));
    QCOMPARE(message.Text(), "The video is in " + file);
    const VideoInfo info = ProbeVideo(file);
    QVERIFY(info.ok);
    QCOMPARE(info.videoCodec, QString("h264"));
    QCOMPARE(info.width, kW);
    QCOMPARE(info.height, kH);
    QCOMPARE(info.videoFrames, static_cast<int>(r.videoFrames));
    QVERIFY(!DecodeVideoFrame(file, info.videoFrames - 1).isNull());
    QCOMPARE(box_->SettingsFile(), settingsBefore);
    QVERIFY(!Export().Progress());
  }

  // The chosen type's extension is added to a name without a known one.
  void chosenTypeNamesTheFile() {
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, written);
    AddPictures();
    Export().Job().length = {ExportLength::Slides, 1};
    QSignalSpy finished(&Export(), &ExportVideoDialog::Finished);
    AnswerNextModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog) {
        w->close();
        return;
      }
      dialog->selectNameFilter(dialog->nameFilters().value(type));
      emit dialog->filterSelected(dialog->nameFilters().value(type));
      TypeFileName(dialog, Q(box_->dir.Path()) + typed);
      static_cast<QDialog*>(dialog)->accept();
    });
    const MessageCatcher message;
    Form().ExportVideoClick();
    QVERIFY(WaitForEnd(finished));
    QCOMPARE(Export().LastResult().status, ExportResult::Done);
    QCOMPARE(FilesIn(box_->dir.Path()).filter(QRegularExpression("^trip")), QStringList{written});
    QVERIFY(ProbeVideo(Q(box_->dir.Path()) + written).ok);
  }
  void chosenTypeNamesTheFile_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension, Matroska") << "trip" << 1 << "trip.mkv";
    QTest::newRow("unknown extension, MP4") << "trip.2024" << 0 << "trip.2024.mp4";
    QTest::newRow("WebM typed, MP4 chosen") << "trip.webm" << 0 << "trip.webm";
  }

  // A file that only the added extension names is not replaced without asking; a No
  // keeps it and starts nothing.
  void addedExtensionAsksBeforeReplacing() {
    AddPictures();
    box_->dir.Write("trip.2024.mp4", "an older video");
    const auto answer = dorix::test::ChooseFile(Q(box_->dir.Path("trip.2024")));
    const MessageCatcher message;  // closing the question answers No
    Form().ExportVideoClick();
    QVERIFY2(message.Text().contains("trip.2024.mp4 already exists"), qPrintable(message.Text()));
    QVERIFY(!Export().Running());
    QCOMPARE(box_->dir.Read("trip.2024.mp4"), QByteArray("an older video"));
  }

  // Cancel stops the export and leaves no file, not even a part of one; a file that
  // was there keeps its bytes.
  void cancelLeavesNoFile() {
    QFETCH(bool, existing);
    AddPictures();
    Export().Job().length = {ExportLength::Seconds, 600};
    const std::string out = box_->dir.Path("long.mp4");
    if (existing) box_->dir.Write("long.mp4", "an older video");
    QSignalSpy finished(&Export(), &ExportVideoDialog::Finished);
    // Nothing is said of a cancelled export; were it said, the box would close.
    const MessageCatcher message;
    QVERIFY(Export().Start(Record(), Q(out)));
    QProgressDialog* progress = Export().Progress();
    QVERIFY(progress && progress->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 30000);
    QPushButton* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(WaitForEnd(finished));
    QCOMPARE(Export().LastResult().status, ExportResult::Cancelled);
    QCOMPARE(message.Text(), QString());
    QVERIFY(Export().LastResult().videoFrames < 600 * 30);
    QCOMPARE(FilesIn(box_->dir.Path()).filter("long"), existing ? QStringList{"long.mp4"} : QStringList{});
    if (existing) QCOMPARE(box_->dir.Read("long.mp4"), QByteArray("an older video"));
  }
  void cancelLeavesNoFile_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("over an older file") << true;
  }

  // The export runs beside the event loop: timers fire while it works, and the menu
  // item does not start a second export meanwhile.
  void windowKeepsAnsweringWhileItExports() {
    AddPictures();
    Export().Job().length = {ExportLength::Seconds, 20};
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    QSignalSpy finished(&Export(), &ExportVideoDialog::Finished);
    const MessageCatcher message;
    QVERIFY(Export().Start(Record(), Q(box_->dir.Path("busy.mp4"))));
    QVERIFY(Export().Running());
    QVERIFY(!Export().Start(Record(), Q(box_->dir.Path("second.mp4"))));
    w_->Find<QAction>("ExportVideoItem")->trigger();  // no save dialog while one runs
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(WaitForEnd(finished));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QCOMPARE(Export().LastResult().status, ExportResult::Done);
    QVERIFY(message.Text().startsWith("The video is in"));
    QCOMPARE(FilesIn(box_->dir.Path()).filter(".mp4"), QStringList{"busy.mp4"});
  }

  // What cannot be written, or has nothing to show, is said in an error message and
  // leaves nothing behind.
  void failureIsShown() {
    QFETCH(bool, pictures);
    QFETCH(QString, target);
    QFETCH(QString, error);
    if (pictures) AddPictures();
    box_->dir.Write("plain.txt", "not a folder");
    QSignalSpy finished(&Export(), &ExportVideoDialog::Finished);
    const MessageCatcher message;
    QVERIFY(Export().Start(Record(), Q(box_->dir.Path()) + target));
    QVERIFY(WaitForEnd(finished));
    QCOMPARE(Export().LastResult().status, ExportResult::Failed);
    QVERIFY2(message.Text().startsWith("Cannot export the video: " + error), qPrintable(message.Text()));
    QCOMPARE(FilesIn(box_->dir.Path()).filter(".mp4"), QStringList{});
  }
  void failureIsShown_data() {
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");
    QTest::newRow("folder is a file") << true << "plain.txt/out.mp4"
                                      << "cannot write";
    QTest::newRow("no such folder") << true << "gone/out.mp4"
                                    << "cannot write";
    QTest::newRow("no pictures") << false << "empty.mp4"
                                 << "the show has no pictures";
  }
};

QTEST_MAIN(BuilderExportWindowTest)
#include "BuilderExportWindowTest.moc"
