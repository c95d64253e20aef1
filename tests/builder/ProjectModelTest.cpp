/*
 * Exercises ProjectModel, which holds the builder's picture and music lists, the option controls
 * and the effect tree over a SaverContext. Each edit returns what to do with the thumbnail (Show,
 * Keep or Empty) or whether anything changed, and it records a change mark. StoreToSettings copies
 * the model into ctx.Setting, and SaveProject writes it, with unchanged lists kept as read. Tests
 * drive these calls through a BuilderFixture and then check the lists, the marks, the settings or
 * a reread of the saved file.
 */
#include <QtTest>
#include <set>

#include "BuilderFixture.h"
#include "builder/project/ProjectFile.h"
#include "builder/project/UserMessages.h"

using namespace dorix;
using namespace dorix::builder;
using dorix::test::BuilderFixture;
using dorix::test::Checks;
using dorix::test::Paths;
using Strings = std::vector<std::string>;

namespace {

// Walks every category and effect to find a node by caption and effect name and returns its two
// indices. qFatal ends the test run when no node matches.
EffectNode Find(std::string_view category, std::string_view effect) {
  const auto categories = EffectCategories();
  for (size_t c = 0; c < categories.size(); ++c)
    for (size_t e = 0; e < categories[c].Effects.size(); ++e)
      if (categories[c].Caption == category && categories[c].Effects[e] == effect)
        return {static_cast<int>(c), static_cast<int>(e)};
  qFatal("no such node");
}

EffectCatalogue Shipped() {
  return EffectCatalogue(test::SourceDir() + "/data/DorixSaver.001");
}

}  // namespace

class ProjectModelTest : public QObject {
  Q_OBJECT

 private slots:
  void freshModelHasNoMarks() {
    BuilderFixture f;
    QVERIFY(!f.Model().Marks().Any());
    QCOMPARE(f.Model().Tree().Tag(), 0);
    // The label reads the count straight from the picture list, 0 here.
    QCOMPARE(f.Model().CountLabel(), std::string("Images Count: 0"));
  }

  // Pictures through the dialog are unique ignoring case; music through the dialog is not.
  void dialogAddsPicturesOnceAndMusicTwice() {
    BuilderFixture f;
    const std::string a = f.Media("a.jpg"), b = f.Media("b.gif");
    ProjectModel& m = f.Model();
    QCOMPARE(m.AddPictures({a, b}), Thumbnail::Show);
    // A.JPG matches a.jpg ignoring case, so nothing is added, yet the call still asks for the
    // thumbnail to be shown.
    QCOMPARE(m.AddPictures({f.dir.Path("A.JPG")}), Thumbnail::Show);
    QCOMPARE(Paths(m.Images()), (Strings{a, b}));
    // The selection goes to the last entry, index 1.
    QCOMPARE(m.Images().Selected(), 1);
    // The folder of the chosen files is remembered as the next starting folder.
    QCOMPARE(m.Context().Setting.PicturePath, f.dir.Path());
    QVERIFY(m.Marks().Has(Changed::Images));
    QVERIFY(!m.Marks().Has(Changed::Music));

    const std::string tune = f.Media("tune.mid");
    QVERIFY(m.AddMusic({tune}));
    // Music duplicates are added again, so the same tune appears twice.
    QVERIFY(m.AddMusic({tune}));
    QCOMPARE(Paths(m.Music()), (Strings{tune, tune}));
    QCOMPARE(m.Music().Selected(), 1);
    QCOMPARE(m.Context().Setting.MusicPath, f.dir.Path());

    // An empty choice stands for a cancelled dialog, so nothing changes.
    QVERIFY(!m.AddMusic({}));  // cancelled
    QCOMPARE(m.AddPictures({}), Thumbnail::Keep);
  }

  void dropsTakeTheirExtensionsOnceAndMarkEvenWhenRefused() {
    BuilderFixture f;
    ProjectModel& m = f.Model();
    // Of these six, only one.jpg and icon.ico are taken. ONE.JPG repeats one.jpg ignoring case,
    // and the .jpeg, .tif and .txt endings are not accepted for drops.
    m.DropPictures(
        {"/p/one.jpg", "/p/ONE.JPG", "/p/icon.ico", "/p/two.jpeg", "/p/three.tif", "/p/notes.txt"});
    QCOMPARE(Paths(m.Images()), (Strings{"/p/one.jpg", "/p/icon.ico"}));
    QCOMPARE(m.CountLabel(), std::string("Images Count: 2"));

    BuilderFixture g;
    g.Model().AddPictures({g.Media("a.bmp"), g.Media("b.bmp")});
    g.Model().SelectPicture(0);
    g.Model().ForgetChanges();
    // Even a refused drop answers Show, moves the selection to the last entry and marks Images.
    QCOMPARE(g.Model().DropPictures({"/p/x.jpeg"}), Thumbnail::Show);
    QCOMPARE(g.Model().Images().Count(), 2);
    QCOMPARE(g.Model().Images().Selected(), 1);  // the last entry
    QVERIFY(g.Model().Marks().Has(Changed::Images));

    // mp3, WAV and mid are accepted in any case, ogg is not, and A.MP3 is a case duplicate of
    // a.mp3.
    m.DropMusic({"/m/a.mp3", "/m/A.MP3", "/m/b.WAV", "/m/c.mid", "/m/d.ogg"});
    QCOMPARE(Paths(m.Music()), (Strings{"/m/a.mp3", "/m/b.WAV", "/m/c.mid"}));
    QVERIFY(m.Marks().Has(Changed::Music));
  }

  // A path the settings file would read back as another key never enters a list.
  void pathsTheFileCannotHoldAreRefused() {
    BuilderFixture f;
    ProjectModel& m = f.Model();
    const std::string good = f.Media("good.jpg"), odd = f.Media("a=b.jpg");
    // When every picture is refused, there is nothing to show, so the answer is Keep.
    QCOMPARE(m.AddPictures({odd}), Thumbnail::Keep);  // nothing to show
    m.AddPictures({odd, good});
    QCOMPARE(Paths(m.Images()), Strings{good});
    // Refused holds only the most recent call's rejects; the AddMusic below empties it.
    QCOMPARE(m.Refused(), Strings{odd});
    m.DropPictures({"/p/two\nlines.gif"});
    QCOMPARE(m.Refused(), Strings{"/p/two\nlines.gif"});
    m.AddMusic({f.Media("tune.mid")});
    QVERIFY(m.Refused().empty());
    // A dropped music path with "=" is refused too, leaving the count at 1.
    m.DropMusic({"/m/x=y.mp3"});
    QCOMPARE(m.Music().Count(), 1);
    SaveProject(m);
    // Only the accepted picture reaches the saved list.
    QCOMPARE(f.Reread().Setting.PictureList, Strings{good});
  }

  // The user reads every refused file with its own reason.
  void refusedFilesAreNamedWithTheirReasons() {
    // Each refused path is listed on its own line with the reason that fits it: an "=", a line
    // break, or a trailing blank.
    QCOMPARE(RefusedFilesMessage({"/p/a=b.jpg", "/p/two\nlines.gif", "/p/edge.jpg "}),
             std::string("A project cannot keep these files, so they were not added:\n"
                         "/p/a=b.jpg: its name holds an \"=\", where a project file ends the name\n"
                         "/p/two\nlines.gif: its name holds a line break\n"
                         "/p/edge.jpg : it ends with a blank, which a project file drops"));
  }

  void removeSelectsTheEntryNowAtItsPlace_data() {
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");
    // Removing the last of three moves the selection to the new last entry, 1. Otherwise the
    // selection stays at the same index.
    QTest::newRow("last of three") << 2 << 1 << QStringList{"a.jpg", "b.jpg"};
    QTest::newRow("first of three") << 0 << 0 << QStringList{"b.jpg", "c.jpg"};
    QTest::newRow("middle of three") << 1 << 1 << QStringList{"a.jpg", "c.jpg"};
  }
  void removeSelectsTheEntryNowAtItsPlace() {
    QFETCH(int, removed);
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    BuilderFixture f;
    ProjectModel& m = f.Model();
    m.AddPictures({f.Media("a.jpg"), f.Media("b.jpg"), f.Media("c.jpg")});
    m.SelectPicture(removed);
    QCOMPARE(m.RemovePicture(), Thumbnail::Show);
    QCOMPARE(m.Images().Selected(), selected);
    Strings expected;
    for (const QString& name : left) expected.push_back(f.dir.Path(name.toStdString()));
    QCOMPARE(Paths(m.Images()), expected);
  }

  void removeAndClearEmptyTheThumbnail() {
    BuilderFixture f;
    ProjectModel& m = f.Model();
    // With nothing selected, the call does nothing and sets no mark.
    QCOMPARE(m.RemovePicture(), Thumbnail::Keep);  // no selection: nothing
    QVERIFY(!m.Marks().Any());
    m.AddPictures({f.Media("a.jpg")});
    // Removing the only picture leaves no selection (-1) and asks for the thumbnail to be emptied.
    QCOMPARE(m.RemovePicture(), Thumbnail::Empty);
    QCOMPARE(m.Images().Selected(), -1);
    m.AddPictures({f.Media("a.jpg"), f.Media("b.jpg")});
    QCOMPARE(m.ClearPictures(), Thumbnail::Empty);
    QCOMPARE(m.CountLabel(), std::string("Images Count: 0"));
  }

  void movingPastTheEndsDoesNothing() {
    BuilderFixture f;
    ProjectModel& m = f.Model();
    m.AddPictures({f.Media("a.jpg"), f.Media("b.jpg")});
    m.SetPictureChecked(1, false);
    // Marks are cleared so that the failing moves below can be shown to set none.
    m.ForgetChanges();
    m.SelectPicture(0);
    QVERIFY(!m.MovePictureUp());
    m.SelectPicture(1);
    QVERIFY(!m.MovePictureDown());
    QVERIFY(!m.Marks().Any());

    QVERIFY(m.MovePictureUp());  // the entry takes its mark along and stays selected
    QCOMPARE(Paths(m.Images()), (Strings{f.dir.Path("b.jpg"), f.dir.Path("a.jpg")}));
    QCOMPARE(Checks(m.Images()), (std::vector<bool>{false, true}));
    QCOMPARE(m.Images().Selected(), 0);
    QVERIFY(m.Marks().Has(Changed::Images));
    // The show gets the checked entries only, in the new order.
    m.StoreToSettings(WriteLists::No);
    QCOMPARE(f.ctx.Setting.PictureList, Strings{f.dir.Path("a.jpg")});
  }

  // A new music order must reach the file at the next save.
  void movingMusicMarksTheMusicList() {
    BuilderFixture f;
    const std::string a = f.Media("a.mp3"), b = f.Media("b.wav");
    f.Model().AddMusic({a, b});
    // The first save and ForgetChanges set a baseline, so the Music mark seen next comes from the
    // move alone.
    SaveProject(f.Model());
    f.Model().ForgetChanges();
    QVERIFY(f.Model().MoveMusicUp());
    QVERIFY(f.Model().Marks().Has(Changed::Music));
    SaveProject(f.Model());
    QCOMPARE(f.Reread().Setting.MusicList, (Strings{b, a}));
  }

  void speedBarEnds_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("speed");
    // The speed is 5 minus the bar position: 0 gives 5 and 4 gives 1. Position 9 lies beyond the
    // bar and gives the same speed as 4.
    QTest::newRow("left end") << 0 << 5;
    QTest::newRow("right end") << 4 << 1;
    QTest::newRow("beyond the right end") << 9 << 1;
  }
  void speedBarEnds() {
    QFETCH(int, position);
    QFETCH(int, speed);
    BuilderFixture f;
    f.Model().SetSpeedPosition(position);
    QCOMPARE(f.ctx.Setting.EffectSpeed, speed);
    // The stored speed is overwritten to prove that StoreToSettings takes it from the bar again.
    f.ctx.Setting.EffectSpeed = 3;
    f.Model().StoreToSettings(WriteLists::No);
    QCOMPARE(f.ctx.Setting.EffectSpeed, speed);
  }

  void optionsLoadClampedAndStoreBack() {
    BuilderFixture f(
        "[Set]\nImageInterval=30\nEffectSpeed=1\nStetchImage=1\nBackgroundColor=255\n"
        "[Caption]\nPosition=5\nX=9000\nY=-4\nAddtionalText=Hi\nFontName=DejaVu Sans\nFontBold=1\n");
    ProjectModel& m = f.Model();
    m.LoadFromSettings();
    OptionValues& o = m.Options();
    // Values past their range are clamped on load: interval 30 becomes 10, X 9000 becomes 5000 and
    // Y -4 becomes 0. EffectSpeed 1 puts the bar at 4.
    QCOMPARE(o.Number("IntervalEdit"), 10);
    QCOMPARE(o.Number("XSpin"), 5000);
    QCOMPARE(o.Number("YSpin"), 0);
    QCOMPARE(o.Number("SpeedScrollBar"), 4);
    QCOMPARE(o.Number("BackcolorCb"), 255);
    QVERIFY(o.Checked("StretchRadio") && !o.Checked("OriginalRadio"));
    QVERIFY(o.Checked("FixedRadio") && !o.Checked("CaptionOffRadio"));
    QCOMPARE(o.Text("ImageCaptionEdit"), std::string("Hi"));
    QCOMPARE(o.Font().Name, std::string("DejaVu Sans"));
    QVERIFY(o.Font().Bold);

    o.SetChecked("BelowImageRadio", true);
    o.SetChecked("OriginalRadio", true);
    // Spin text that is not a whole number stores the control's low end: 0 for XSpin and 1 for
    // IntervalEdit.
    o.SetSpinText("XSpin", "12x");  // not a number: the low end
    o.SetSpinText("IntervalEdit", "abc");
    o.SetChecked("KeyboardCheck", false);
    CaptionFont font = o.Font();
    font.Italic = true;
    font.Bold = false;
    o.SetFont(font);
    m.StoreToSettings(WriteLists::No);
    const SaverSetting& s = f.ctx.Setting;
    QCOMPARE(s.CaptionPosition, cpBelowImage);
    QCOMPARE(s.Stretch, false);
    QCOMPARE(s.CaptionX, 0);
    QCOMPARE(s.ImageInterval, 1);
    QCOMPARE(s.CaptionY, 0);
    QCOMPARE(s.KeyboardPress, false);
    QVERIFY(s.FontItalic && !s.FontBold);
    QCOMPARE(s.AdditionalText, std::string("Hi"));
  }

  void bindingTableNamesEveryControlOnce() {
    std::set<std::string_view> controls;
    // insert returns false on a repeated control name, which would fail the check.
    for (const OptionBinding& b : OptionBindings()) QVERIFY(controls.insert(b.Control).second);
    QCOMPARE(RadioGroup("Position").size(), size_t(6));
    QCOMPARE(FindBinding("FixedRadio")->Caption, std::string_view("Fixed:   X                    Y"));
    // The captions read right; the keys stay as every settings file spells them.
    QCOMPARE(FindBinding("FilenameCheck")->Caption, std::string_view("Filename, includes:"));
    QCOMPARE(FindBinding("AdditionalTextCheck")->Caption, std::string_view("Additional Text:"));
    QCOMPARE(FindBinding("ImageCaptionEdit")->Key, std::string_view("AddtionalText"));
    QCOMPARE(FindBinding("StretchRadio")->Key, std::string_view("StetchImage"));
    QVERIFY(FindBinding("NoSuchControl") == nullptr);
    // f_ is a default OptionValues used only here: asking a spin control for a checked state
    // throws invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f_.Checked("XSpin"));
  }

  // An unchanged list keeps its section as read, entries not found included; a changed
  // one is written from the list and loses them.
  void unchangedListKeepsEntriesNotFound() {
    test::Scratch media;
    // Only here.jpg exists. The /gone paths never do, so the load leaves them out of the model's
    // lists.
    const std::string here = media.Write("here.jpg", "x");
    BuilderFixture f(QByteArray("[Pictures]\n") + here.c_str() +
                     "=0\n/gone/away.jpg=1\n[Music]\n/gone/tune.mid=1\n");
    ProjectModel& m = f.Model();
    QCOMPARE(m.LoadFromSettings(), Thumbnail::Show);
    QCOMPARE(Paths(m.Images()), Strings{here});
    QCOMPARE(Checks(m.Images()), std::vector<bool>{false});
    QVERIFY(m.Music().Empty());

    // Only the music list changes, so the save rewrites [Music] and drops the missing tune, while
    // [Pictures] keeps its missing entry.
    m.AddMusic({f.Media("new.mp3")});
    SaveProject(m);
    const QByteArray saved = f.WorkingBytes();
    QVERIFY(saved.contains("/gone/away.jpg=1"));
    QVERIFY(!saved.contains("/gone/tune.mid"));
    QVERIFY(saved.contains("new.mp3=1"));
  }

  void twelveHundredPicturesStoredAndReloaded() {
    BuilderFixture f;
    Strings chosen;
    for (int i = 0; i < 1200; ++i) chosen.push_back(f.Media("picture" + std::to_string(i) + ".jpg"));
    ProjectModel& m = f.Model();
    m.AddPictures(chosen);
    // Unchecking one entry shows that every path reloads while only the 1199 checked ones reach
    // the show's list.
    m.SetPictureChecked(7, false);
    QCOMPARE(m.CountLabel(), std::string("Images Count: 1200"));
    SaveProject(m);

    SaverContext again = f.Reread();
    ProjectModel reloaded(again);
    reloaded.LoadFromSettings();
    QCOMPARE(Paths(reloaded.Images()), chosen);
    QCOMPARE(reloaded.Images().At(7).Checked, false);
    QCOMPARE(again.Setting.PictureList.size(), size_t(1199));
  }

  void onlyFlashUncheckedWritesOneTransitionsKey() {
    BuilderFixture f;
    ProjectModel& m = f.Model();
    m.PrepareEffectTree(Shipped());
    // Every effect is switched on and then one is switched off, so the [Transitions] section must
    // hold exactly that one key, written with 0.
    m.SetAllEffects(true);
    QVERIFY(m.SetEffectChecked(Find("Miscellaneous", "Flash"), false));
    m.StoreToSettings(WriteLists::Yes);
    const auto keys = f.ctx.Ini->ReadSectionValues("Transitions");
    QCOMPARE(keys.size(), size_t(1));
    QCOMPARE(keys.front().first, std::string("354"));
    QCOMPARE(keys.front().second, std::string("0"));
    QVERIFY(!f.ctx.Setting.EnabledTransitions.test(118));
    QVERIFY(f.ctx.Setting.EnabledTransitions.test(120));  // checked in the window: on until reloaded
  }

  void treeClicksMarkOnlyOnceLoaded() {
    BuilderFixture f;
    ProjectModel& m = f.Model();
    // Before PrepareEffectTree, a click is refused and sets no Tree mark.
    QVERIFY(!m.SetEffectChecked(Find("Box Line", "Alternation"), false));
    QVERIFY(!m.Marks().Has(Changed::Tree));
    m.PrepareEffectTree(Shipped());
    QVERIFY(m.SetEffectChecked(Find("Box Line", "Alternation"), false));
    QVERIFY(m.Marks().Has(Changed::Tree));
    // A category node, with effect index -1, previews the same number as that category's Left
    // effect.
    QCOMPARE(m.PreviewEffectNumber({Find("Splash Show", "Left").Category, -1}),
             m.Tree().Number(Find("Splash Show", "Left")));
  }

 private:
  // A default-built OptionValues used only to check that a wrong kind of query throws.
  OptionValues f_;
};

QTEST_GUILESS_MAIN(ProjectModelTest)
#include "ProjectModelTest.moc"
