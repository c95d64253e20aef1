// The driver's slide, on a stage that only writes down what it is asked: the order of
// the steps, the caption only for a picture that loaded, the picture chosen ahead used
// or given up, and a running transition cut short.
#include <QtTest>
#include <set>
#include <string>
#include <vector>

#include "show/SlideDriver.h"

using namespace dorix;

namespace {

// A stage that logs each call as a string. Pictures named in damaged fail to load, and keepsAhead
// and running are set by the test to steer the driver.
class RecordingStage final : public SlideStage {
 public:
  std::set<std::string> damaged;
  bool keepsAhead = true;
  bool running = false;
  std::vector<std::string> log;

  bool KeepsAhead() override { return keepsAhead; }
  bool LoadPicture(const std::string& path, bool chosenAhead) override {
    // A path loads unless it is in damaged. The log line gets " ahead" when the driver used the
    // picture chosen a slide early.
    const bool loaded = !damaged.contains(path);
    log.push_back((loaded ? "load " : "fail ") + path + (chosenAhead ? " ahead" : ""));
    return loaded;
  }
  void SetCaption(const std::string& text) override { log.push_back("caption " + text); }
  bool Running() const override { return running; }
  // Clears running so the driver sees the transition as ended.
  void StopTransition() override {
    log.push_back("stop");
    running = false;
  }
  void ClearScreen() override { log.push_back("clear"); }
  bool StartTransition(const SlideEffect& effect) override {
    log.push_back("start " + std::to_string(effect.style));
    // The assignment yields true and marks a transition as running. The next BeginSlide must
    // therefore stop it first, as runningTransitionCutShort expects.
    return running = true;
  }
};

using Log = std::vector<std::string>;

}  // namespace

class SlideDriverTest : public QObject {
  Q_OBJECT

  std::vector<std::string> pictures_{"a", "b", "c"};

  // Three pictures with only effect 7 enabled, so every start logs "start 7"; captions are "of "
  // plus the picture name.
  SlideOptions Options() const {
    SlideOptions options;
    options.pictures = &pictures_;
    options.effects.set(7);
    options.caption = [](const std::string& picture) { return "of " + picture; };
    return options;
  }

 private slots:
  void slidesInOrder() {
    RecordingStage stage;
    stage.damaged = {"b"};
    SlideDriver driver(stage, 1);
    SlideOptions options = Options();
    options.clearOldImage = true;
    // Running is reset after each tick; otherwise the next tick would find a transition running
    // and log "stop".
    for (int i = 0; i < 3; ++i) {
      QVERIFY(driver.Tick(options));
      stage.running = false;
    }
    // The first picture was chosen now, each later one a slide early; the damaged one
    // gets no caption, and the screen still gets its transition.
    QCOMPARE(stage.log, (Log{"load a", "caption of a", "clear", "start 7", "fail b ahead", "clear", "start 7",
                             "load c ahead", "caption of c", "clear", "start 7"}));
  }

  void noCaptionsSaysSo() {
    RecordingStage stage;
    SlideDriver driver(stage, 1);
    SlideOptions options = Options();
    // With no caption function, SetCaption is still called, with empty text.
    options.caption = nullptr;
    QVERIFY(driver.NextPicture(options));
    QCOMPARE(stage.log, (Log{"load a", "caption "}));
  }

  void aheadGivenUpIsChosenAgain() {
    RecordingStage stage;
    SlideDriver driver(stage, 1);
    driver.NextPicture(Options());
    // The second call finds the picture chosen ahead given up. Entry 2 of the log is "load b"
    // without " ahead", meaning it was chosen again now, yet it is still b.
    stage.keepsAhead = false;
    driver.NextPicture(Options());
    QCOMPARE(stage.log.back(), std::string("caption of b"));
    QCOMPARE(stage.log.at(2), std::string("load b"));
  }

  void runningTransitionCutShort() {
    RecordingStage stage;
    SlideDriver driver(stage, 1);
    QVERIFY(driver.Tick(Options()));
    // Only the second slide's calls are compared. running stays true from the first tick, which
    // forces the "stop".
    stage.log.clear();
    QVERIFY(driver.BeginSlide(Options()));
    // No "clear" here because clearOldImage is left unset in Options().
    QCOMPARE(stage.log, (Log{"stop", "load b ahead", "caption of b", "start 7"}));
  }

  void emptyListStartsNothing() {
    RecordingStage stage;
    SlideDriver driver(stage, 1);
    SlideOptions options = Options();
    // With no picture list and no demonstration source, Tick returns false and the stage is never
    // called.
    options.pictures = nullptr;
    QVERIFY(!driver.Tick(options));
    QVERIFY(stage.log.empty());
  }

  void demonstrationFindsItsOwnPictures() {
    RecordingStage stage;
    SlideDriver driver(stage, 1);
    SlideOptions options = Options();
    options.pictures = nullptr;
    options.fixedEffect = 77;
    // Alternates t1 and t2 from the current picture. The fixed effect 77 replaces the enabled set,
    // so each start logs 77.
    options.demoPicture = [](const std::string& current) { return current == "t1" ? "t2" : "t1"; };
    QVERIFY(driver.Tick(options));
    stage.running = false;
    QVERIFY(driver.Tick(options));
    QCOMPARE(stage.log,
             (Log{"load t1", "caption of t1", "start 77", "load t2", "caption of t2", "start 77"}));
  }
};

// No application object is built; the recording stage has no window.
QTEST_APPLESS_MAIN(SlideDriverTest)
#include "SlideDriverTest.moc"
