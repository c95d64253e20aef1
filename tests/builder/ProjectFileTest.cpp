/*
 * Exercises the project-file functions against a real scratch folder. It checks how a chosen name
 * gets its ".dor" ending, that a save replaces the working file through a single temporary file,
 * and that Save As leaves the working file and backup untouched. It also checks that a load
 * refills the model or refuses bad input without changing anything, and that the builder's picture
 * list matches the one the show reads. Each test builds a BuilderFixture, drives the ProjectModel,
 * then compares the working file's bytes or a fresh reread of the settings.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <QtTest>

#include "BuilderFixture.h"
#include "builder/project/ProjectFile.h"
#include "platform/Registry.h"

using namespace dorix;
using namespace dorix::builder;
using dorix::test::BuilderFixture;
using dorix::test::Paths;
using Strings = std::vector<std::string>;

namespace {

// Counts the files made in a folder whose names start with prefix: every atomic
// replacement writes a temporary of its own (renames of one name would be coalesced).
class CreateCounter {
 public:
  // The descriptor is non-blocking, so Count can drain whatever events are queued without waiting.
  // Only IN_CREATE is watched, so renames and writes into existing files are not counted.
  explicit CreateCounter(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~CreateCounter() { close(fd_); }
  // Reads until read returns no more bytes, which on a non-blocking descriptor means the queue is
  // empty. Events created after the last call are therefore counted on the next call.
  int Count(const std::string& prefix) {
    // The buffer is aligned to inotify_event so that each record can be viewed in place through
    // the cast below.
    alignas(inotify_event) char buffer[16384];
    int count = 0;
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        // An event with len zero carries no name and is skipped.
        if (event->len && std::string(event->name).starts_with(prefix)) ++count;
        // Each record is the fixed header followed by len bytes of name padding, so this steps to
        // the next record.
        p += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

// A working file with a comment line, an interval of 7 and one picture that does not exist. Tests
// compare against these exact bytes to prove that the file was left as it was.
const QByteArray kWorking =
    "; my project\r\n[Set]\r\nImageInterval=7\r\n[Pictures]\r\n/nowhere/lost.jpg=1\r\n";

}  // namespace

class ProjectFileTest : public QObject {
  Q_OBJECT

 private slots:
  void dorRule_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    // The rows show that ".dor" is appended only when the chosen path holds no ".dor" in any case,
    // even inside the name or in a folder name.
    QTest::newRow("plain name") << "/p/holiday"
                                << "/p/holiday.dor";
    QTest::newRow("upper case") << "/p/Holiday.DOR"
                                << "/p/Holiday.DOR";
    QTest::newRow("inside the name") << "/p/my.dor.old"
                                     << "/p/my.dor.old";
    QTest::newRow("other extension") << "/p/holiday.txt"
                                     << "/p/holiday.txt.dor";
    QTest::newRow("in the folder only") << "/x.dor/holiday"
                                        << "/x.dor/holiday";
  }
  void dorRule() {
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(QString::fromStdString(ProjectFileName(chosen.toStdString())), saved);
  }

  void saveIsOneFileReplacement() {
    BuilderFixture f(kWorking);
    f.Model().LoadFromSettings();
    Strings chosen;
    for (int i = 0; i < 50; ++i) chosen.push_back(f.Media("p" + std::to_string(i) + ".jpg"));
    f.Model().AddPictures(chosen);
    // The watch starts only after the pictures are in, so only files the save creates are counted.
    // Fifty pictures still give one temporary file, not one per entry.
    CreateCounter temporaries(f.dir.Path());
    SaveProject(f.Model());
    QCOMPARE(temporaries.Count(".dorix-"), 1);
    QCOMPARE(f.Reread().Setting.PictureList, chosen);
    // The 7 comes from kWorking's [Set] section and survives a save that rewrote the picture list.
    QCOMPARE(f.Reread().Setting.ImageInterval, 7);
  }

  void saveAsLeavesWorkingFileAsItWasAndNoBackup() {
    BuilderFixture f(kWorking);
    ProjectModel& m = f.Model();
    m.LoadFromSettings();
    const std::string picture = f.Media("beach.jpg");
    m.AddPictures({picture});
    m.Options().SetNumber("IntervalEdit", 9);

    // "holiday" has no ".dor", so the returned path gains it, as the dorRule rows show.
    const std::string saved = SaveProjectAs(m, f.dir.Path("holiday"));
    QCOMPARE(saved, f.dir.Path("holiday.dor"));
    QCOMPARE(f.WorkingBytes(), kWorking);
    QVERIFY(!QFile::exists(QString::fromStdString(BackupFileName(f.WorkingFile()))));
    const QByteArray project = test::ReadFile(saved);
    QVERIFY(project.contains(QByteArray::fromStdString(picture + "=1")));
    // 9 comes from the IntervalEdit option set above, not from the file's 7.
    QVERIFY(project.contains("ImageInterval=9"));
    QVERIFY(project.startsWith("; my project\r\n"));  // a byte copy of what the save wrote
    // The record in memory keeps the state shown.
    QCOMPARE(f.ctx.Setting.ImageInterval, 9);
    QCOMPARE(f.ctx.Setting.PictureList, Strings{picture});
  }

  void saveAsToAnUnwritablePlaceSaysSoAndRestores() {
    BuilderFixture f(kWorking);
    f.Model().AddPictures({f.Media("a.jpg")});
    const std::string target = f.dir.Path("no/such/folder/holiday");
    try {
      SaveProjectAs(f.Model(), target);
      QFAIL("no error");
    } catch (const ProjectFileError& e) {
      // The message names the target with the ".dor" that ProjectFileName adds.
      QCOMPARE(std::string(e.what()), "Cannot create file " + target + ".dor");
    }
    // A failed Save As must leave the working file byte for byte as it was and create no backup.
    QCOMPARE(f.WorkingBytes(), kWorking);
    QVERIFY(!QFile::exists(QString::fromStdString(BackupFileName(f.WorkingFile()))));
  }

  void saveAsWithoutWorkingFileKeepsTheSavedState() {
    BuilderFixture f;
    f.Model().AddPictures({f.Media("a.jpg")});
    SaveProjectAs(f.Model(), f.dir.Path("first.dor"));
    // With no working file at start, the Save As result also becomes the working file's content.
    QCOMPARE(f.WorkingBytes(), test::ReadFile(f.dir.Path("first.dor")));
  }

  void loadReplacesWorkingFileAndRefillsTheModel() {
    BuilderFixture f(kWorking);
    ProjectModel& m = f.Model();
    // The effect tree is prepared first so that the load has a tree to refill and its tag can be
    // checked below.
    m.PrepareEffectTree(EffectCatalogue(test::SourceDir() + "/data/DorixSaver.001"));
    m.AddMusic({f.Media("old.mp3")});
    const std::string a = f.Media("a.jpg"), b = f.Media("b.jpg"), c = f.Media("c.jpg");
    const QByteArray project = QByteArray("[Set]\nImageInterval=4\n[Pictures]\n") + a.c_str() + "=1\n" +
                               b.c_str() + "=0\n" + c.c_str() + "=1\n[Transitions]\n354=0\n";
    const std::string path = f.dir.Write("holiday.dor", project);
    // c is removed after the project is written, so the load must skip it while keeping a and b
    // with their 1 and 0 marks.
    QFile::remove(QString::fromStdString(c));  // deleted since the save

    QCOMPARE(LoadProject(m, path), Thumbnail::Show);
    QCOMPARE(f.WorkingBytes(), project);
    // A fresh load clears every change mark, so the model counts as unchanged.
    QVERIFY(!m.Marks().Any());
    QCOMPARE(m.Tree().Tag(), 0);
    QCOMPARE(Paths(m.Images()), (Strings{a, b}));
    QCOMPARE(test::Checks(m.Images()), (std::vector<bool>{true, false}));
    QCOMPARE(m.Images().Selected(), 0);
    QVERIFY(m.Music().Empty());
    // The loaded ImageInterval of 4 reaches the IntervalEdit option.
    QCOMPARE(m.Options().Number("IntervalEdit"), 4);
    // The [Transitions] entry switched off in the file must reach the context's set of enabled
    // transitions.
    QVERIFY(!f.ctx.Setting.EnabledTransitions.test(118));
    // "Undo and Exit" saves nothing: the working file stays the loaded project.
    m.AddPictures({f.Media("d.jpg")});
    // Editing after a load does not write the working file.
    QCOMPARE(f.WorkingBytes(), project);
  }

  void loadRefusesWhatIsNotASettingsFile_data() {
    QTest::addColumn<QByteArray>("content");
    // The jpeg and png rows begin with binary signatures. The remaining rows look like settings
    // text but hold control bytes or bytes that are not valid UTF-8.
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12);
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR", 16);
    QTest::newRow("control bytes") << QByteArray("[Set]\nA=\x01\x02\n");
    QTest::newRow("not utf-8") << QByteArray("[Set]\nAddtionalText=caf\xE9\n");
  }
  void loadRefusesWhatIsNotASettingsFile() {
    QFETCH(QByteArray, content);
    BuilderFixture f(kWorking);
    f.Model().LoadFromSettings();
    f.Model().AddPictures({f.Media("kept.jpg")});
    const std::string path = f.dir.Write("photo.dor", content);
    try {
      LoadProject(f.Model(), path);
      QFAIL("loaded");
    } catch (const ProjectFileError& e) {
      QCOMPARE(std::string(e.what()), path + " is not a project file");
    }
    // A refused load changes nothing: the working file, the one picture and its Images mark all
    // stay.
    QCOMPARE(f.WorkingBytes(), kWorking);
    QCOMPARE(f.Model().Images().Count(), 1);
    QVERIFY(f.Model().Marks().Has(Changed::Images));
  }

  void loadOfMissingFileSaysSo() {
    BuilderFixture f(kWorking);
    const std::string path = f.dir.Path("gone.dor");
    // A missing file is reported through the same exception type as a refused one.
    QVERIFY_THROWS_EXCEPTION(ProjectFileError, LoadProject(f.Model(), path));
    QCOMPARE(f.WorkingBytes(), kWorking);
  }

  void textWithoutSectionsLoadsAsDefaults() {
    BuilderFixture f(kWorking);
    f.Model().AddPictures({f.Media("a.jpg")});
    // This is valid UTF-8 text with no section, so it is accepted and every setting falls back to
    // its default.
    const std::string path = f.dir.Write("notes.dor", "just some notes\ncaf\xC3\xA9\n");
    QCOMPARE(LoadProject(f.Model(), path), Thumbnail::Empty);
    QVERIFY(f.Model().Images().Empty());
    // 3 is the default interval, replacing kWorking's 7.
    QCOMPARE(f.ctx.Setting.ImageInterval, 3);
    QCOMPARE(f.Model().Options().Number("IntervalEdit"), 3);
  }

  void refusedWorkingFileWriteLeavesNoBackup() {
    BuilderFixture f(kWorking);
    // A working file whose real folder refuses every write, even to root.
    QFile::remove(QString::fromStdString(f.WorkingFile()));
    // The working file becomes a symlink to a kernel file that refuses writes, so writing the
    // working file fails.
    QVERIFY(symlink("/proc/version", f.WorkingFile().c_str()) == 0);
    f.Model().AddPictures({f.Media("a.jpg")});
    // The failed write surfaces as IniWriteError, not ProjectFileError.
    QVERIFY_THROWS_EXCEPTION(IniWriteError, SaveProjectAs(f.Model(), f.dir.Path("x.dor")));
    QVERIFY(!QFile::exists(QString::fromStdString(BackupFileName(f.WorkingFile()))));
    QVERIFY(!QFile::exists(QString::fromStdString(f.dir.Path("x.dor"))));
    // The symlink itself is left in place rather than replaced.
    QCOMPARE(QFile::symLinkTarget(QString::fromStdString(f.WorkingFile())), QString("/proc/version"));
  }

  // Whatever a project holds, the builder's list is the list the show reads: straight
  // after loading, and after a save that rewrote the list or left it as it was. "%A" and
  // "%B" stand for the full paths of two pictures beside the program, "%C" for a third
  // whose name is the first one's but for case.
  void builderAndShowReadOneList_data() {
    // Each row gives raw [Pictures] lines with placeholders and the checked paths expected, in
    // order. The rows cover a repeated key, keys differing only in case, a bare name, and a
    // duplicate whose marks disagree.
    QTest::addColumn<QByteArray>("pictures");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("one key twice, an unclosed section after it")
        << QByteArray("%A=1es]\n%A=1\n%B=0\n[Transition\n%B=0\n[Transitions]\n354=0\n") << QStringList{"%A"};
    QTest::newRow("the same key in another case")
        << QByteArray("%A=1\n%B=1\n%C=0\n") << QStringList{"%A", "%B"};
    QTest::newRow("a bare name and the full path of the same file")
        << QByteArray("b.jpg=1\n%A=1\n%B=1\n") << QStringList{"%B", "%A"};
    QTest::newRow("a duplicate switched off keeps the first mark")
        << QByteArray("%B=0\n%A=1\n%B=1\n") << QStringList{"%A"};
  }
  void builderAndShowReadOneList() {
    QFETCH(QByteArray, pictures);
    QFETCH(QStringList, shown);
    // Each content is tried twice in a fresh fixture: once saving the list as loaded, once after a
    // change forces the list to be rewritten.
    for (const bool rewrite : {false, true}) {
      BuilderFixture f;
      // c differs from a only in case, for the row that tests case-insensitive keys.
      const std::string a = f.Media("a.jpg"), b = f.Media("b.jpg"), c = f.Media("A.jpg");
      const auto fill = [&](QString text) {
        return text.replace("%A", QString::fromStdString(a))
            .replace("%B", QString::fromStdString(b))
            .replace("%C", QString::fromStdString(c));
      };
      Strings expected;
      for (const QString& name : shown) expected.push_back(fill(name).toStdString());
      const std::string project =
          f.dir.Write("dup.dor", "[Pictures]\n" + fill(QString::fromUtf8(pictures)).toUtf8());

      LoadProject(f.Model(), project);
      // Right after the load, the model's checked entries must equal what a reread of the settings
      // gives the show.
      QCOMPARE(f.Model().Images().CheckedPaths(), expected);
      QCOMPARE(f.Reread().Setting.PictureList, expected);
      if (rewrite && f.Model().Images().Count() > 0)
        f.Model().SetPictureChecked(0, f.Model().Images().At(0).Checked);
      SaveProject(f.Model());
      QCOMPARE(f.Model().Images().CheckedPaths(), expected);
      QCOMPARE(f.Reread().Setting.PictureList, expected);
    }
  }

  // The project `make run` opens: bare names found in sample/ of the registry's folder.
  void demoProjectOpensWithItsMediaAndAFewEffects() {
    test::Scratch dir;
    // The config home is moved into the scratch folder before the registry write below.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.Path("config")));
    // The program folder is stored as the default value of the key, and the demo's bare picture
    // names are then looked up in its sample folder.
    registry::WriteString("Software\\Quillon\\DorixSaver", "@", dir.Path("install"));
    const QDir demo(QString::fromStdString(test::SourceDir() + "/data/demo"));
    QDir().mkpath(QString::fromStdString(dir.Path("install/sample")));
    for (const QString& name : demo.entryList(QDir::Files))
      QVERIFY(QFile::copy(demo.filePath(name),
                          QString::fromStdString(dir.Path("install/sample/") + name.toStdString())));
    // The project is placed beside the program path given to LoadSettings, under the name with the
    // ".002" ending.
    dir.Write("exe/dorixsaver.002", test::ReadFile(test::SourceDir() + "/data/demo-project.dor"));

    SaverContext ctx;
    LoadSettings(ctx, dir.Path("exe/dorixsaver"));
    ProjectModel model(ctx);
    QCOMPARE(model.LoadFromSettings(), Thumbnail::Show);
    QCOMPARE(model.Images().Count(), 4);
    // The first bare name resolves to the full path under install/sample.
    QCOMPARE(model.Images().At(0).Path, dir.Path("install/sample/Sunset.jpg"));
    QCOMPARE(model.Music().Count(), 1);
    model.PrepareEffectTree(EffectCatalogue(test::SourceDir() + "/data/DorixSaver.001"));
    const TransitionSet enabled = model.Tree().CheckedSet();
    // The shipped demo enables only a handful of effects, between 3 and 10.
    QVERIFY(enabled.count() >= 3 && enabled.count() <= 10);
    QVERIFY(enabled.test(118));  // "Flash"
    QCOMPARE(enabled, ctx.Setting.EnabledTransitions);
  }
};

QTEST_GUILESS_MAIN(ProjectFileTest)
#include "ProjectFileTest.moc"
