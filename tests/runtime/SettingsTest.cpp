/*
 * Tests how a saver's settings file is read by LoadSettings and written by SaveSettings, and also
 * the file-name and file-mask helpers. It covers keys, defaults, the Transitions section, media
 * lists, where the file lives for an installed or shared saver, short names, round trips and a
 * refused save. Before each slot, including each data row, init makes a fresh scratch folder and
 * points XDG_CONFIG_HOME inside it, so files a test writes never reach a later one. Most slots go
 * through Load, which lays down "exe/<name>.002" and then loads as if started as "exe/<name>.scr".
 */
#include <sys/stat.h>

#include <QtTest>
#include <functional>
#include <tuple>

#include "TransitionsTestUtil.h"
#include "platform/ProgramFolders.h"
#include "platform/Registry.h"
#include "runtime/Settings.h"
#include "runtime/SlideRules.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Disabled;
using dorix::test::Scratch;

namespace {

// Every key of "Set" and "Caption" as a hand-written settings file spells it, each at
// a value other than its default, with the member that must receive it: written out
// here, apart from the program's own table of fields, so that a key read under
// another name than the file's shows.
const char kEveryKey[] =
    "[Set]\r\nStetchImage=1\r\nRandomImage=0\r\nAllowReverseTransition=1\r\nClearOldImage=1\r\n"
    "PlayMusic=0\r\nRandomMusic=1\r\nLoopMusic=1\r\nImageInterval=17\r\nBackgroundColor=4660\r\n"
    "EffectSpeed=5\r\nPicturePath=/pics/\r\nMusicPath=/music/\r\nAuthor=Jane Example\r\n"
    "Website=www.example.org\r\nMouseMove=0\r\nMousePress=0\r\nKeyboardPress=0\r\nEveryMonitor=1\r\n"
    "[Caption]\r\nForceHide=1\r\nPosition=4\r\nX=123\r\nY=-7\r\nIncludeFilename=0\r\nFilepath=1\r\n"
    "FileExt=1\r\nIncludeAdditionalText=0\r\nAddtionalText=Photo:\r\nFontName=DejaVu Serif\r\n"
    "FontSize=21\r\nFontColor=255\r\nFontBold=1\r\nFontItalic=1\r\nFontUnderline=1\r\nFontStrikeout=1\r\n";

using Member = std::function<std::string(const SaverSetting&)>;

// Turns a member into the text the file would hold. Strings pass unchanged; bools, ints, unsigned
// colours and caption positions go through long long, so true gives "1" and a colour of 0xFFFFFFFF
// gives "4294967295" rather than a negative number.
template <typename T>
std::string Text(const T& v) {
  // if constexpr is needed because the discarded branch would not compile for a string, and
  // neither would std::to_string on one.
  if constexpr (std::is_same_v<T, std::string>)
    return v;
  else
    return std::to_string(static_cast<long long>(v));
}

// One row per key in kEveryKey: the key as the file spells it, an accessor for the member that
// must receive it, and the text that member must then read as. The function-local static is built
// on first use and lives to the end, so the reference returned and the row names used by the data
// function stay valid.
const std::vector<std::tuple<const char*, Member, const char*>>& EveryKey() {
// M builds a lambda that reads one member and renders it through Text; it is undefined after the
// table so the short name goes no further.
#define M(field) [](const SaverSetting& s) { return Text(s.field); }
  static const std::vector<std::tuple<const char*, Member, const char*>> rows = {
      {"StetchImage", M(Stretch), "1"},
      {"RandomImage", M(RandomImage), "0"},
      {"AllowReverseTransition", M(AllowReverseTransition), "1"},
      {"ClearOldImage", M(ClearOldImage), "1"},
      {"PlayMusic", M(PlayMusic), "0"},
      {"RandomMusic", M(RandomMusic), "1"},
      {"LoopMusic", M(LoopMusic), "1"},
      {"ImageInterval", M(ImageInterval), "17"},
      {"BackgroundColor", M(BackgroundColor), "4660"},
      {"EffectSpeed", M(EffectSpeed), "5"},
      {"PicturePath", M(PicturePath), "/pics/"},
      {"MusicPath", M(MusicPath), "/music/"},
      {"Author", M(Author), "Jane Example"},
      {"Website", M(Website), "www.example.org"},
      {"MouseMove", M(MouseMove), "0"},
      {"MousePress", M(MousePress), "0"},
      {"KeyboardPress", M(KeyboardPress), "0"},
      {"EveryMonitor", M(EveryMonitor), "1"},
      {"ForceHide", M(ForceHide), "1"},
      {"Position", M(CaptionPosition), "4"},
      {"X", M(CaptionX), "123"},
      {"Y", M(CaptionY), "-7"},
      {"IncludeFilename", M(IncludeFilename), "0"},
      {"Filepath", M(IncludePath), "1"},
      {"FileExt", M(IncludeExt), "1"},
      {"IncludeAdditionalText", M(IncludeAdditionalText), "0"},
      {"AddtionalText", M(AdditionalText), "Photo:"},
      {"FontName", M(FontName), "DejaVu Serif"},
      {"FontSize", M(FontSize), "21"},
      {"FontColor", M(FontColor), "255"},
      {"FontBold", M(FontBold), "1"},
      {"FontItalic", M(FontItalic), "1"},
      {"FontUnderline", M(FontUnderline), "1"},
      {"FontStrikeout", M(FontStrikeout), "1"},
  };
#undef M
  // Callers index this by the row number from the data function, so the table's order must not
  // change between the two.
  return rows;
}

}  // namespace

// Each slot gets its own scratch folder through dir_, which init replaces; the unique_ptr destroys
// the previous folder at that point.
class SettingsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  // A saver named name lying in the scratch folder's "exe/" with the given settings file.
  SaverContext Load(const std::string& name, const QByteArray& settings) {
    // A null array writes no file, so the load finds none; an empty but non-null array such as ""
    // writes an empty file.
    if (!settings.isNull()) dir_->Write("exe/" + name + ".002", settings);
    SaverContext ctx;
    // The program path ends in ".scr"; as missingFileGivesDefaults shows, the loader derives the
    // saver name and the ".002" file beside it from that path.
    LoadSettings(ctx, dir_->Path("exe/" + name + ".scr"));
    return ctx;
  }

 private slots:
  // Qt runs init before every test function and before every row of a data-driven one.
  void init() {
    dir_ = std::make_unique<Scratch>();
    // Redirects the user's configuration folder into the scratch folder, which is why the
    // shared-settings and installed tests expect "config/dorixsaver/..." under it.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("config")));
  }

  // Each row is named after its key, so a failure reports the key that was read under the wrong
  // name.
  void everyKeyIsReadUnderItsOwnName_data() {
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < EveryKey().size(); ++i)
      QTest::newRow(std::get<0>(EveryKey()[i])) << static_cast<int>(i);
  }
  void everyKeyIsReadUnderItsOwnName() {
    QFETCH(int, row);
    // Binds to the parts of the static row by reference; nothing is copied.
    const auto& [key, member, written] = EveryKey()[static_cast<size_t>(row)];
    // The whole file is loaded for every row, and only the row's own member is checked.
    const SaverContext ctx = Load("Every", kEveryKey);
    QCOMPARE(QString::fromStdString(member(ctx.Setting)), QString(written));
    // The value in the file is not the default, so a key read under any other name
    // than this one would have left the default in its place.
    QVERIFY(member(ctx.Setting) != member(SaverSetting{}));
    // 18 keys in Set plus 16 in Caption give 34; a row added or dropped without the other changes
    // this count.
    QCOMPARE(EveryKey().size(), size_t{34});  // every key of both sections, none left out
  }

  void missingFileGivesDefaults() {
    // With no file, Location is still filled in: ExeDir keeps its trailing slash, and with no
    // registry key InstallDir equals ExeDir.
    const SaverContext ctx = Load("Nothing", QByteArray());
    const SaverSetting& s = ctx.Setting;
    QCOMPARE(ctx.Location.SaverName, std::string("Nothing"));
    QCOMPARE(ctx.Location.ExeDir, dir_->Path("exe/"));
    QCOMPARE(ctx.Location.SettingsFileName, dir_->Path("exe/Nothing.002"));
    QCOMPARE(ctx.Location.InstallDir, dir_->Path("exe/"));
    QVERIFY(s.PictureList.empty() && s.MusicList.empty());
    // With nothing loaded, only transition 0 and 119 to 122 are off, the same set every row of
    // transitions adds to its own list.
    QCOMPARE(Disabled(s.EnabledTransitions), (std::vector<int>{0, 119, 120, 121, 122}));
    QCOMPARE(s.ImageInterval, 3);
    QCOMPARE(s.EffectSpeed, 3);
    QCOMPARE(s.RandomImage, true);
    QCOMPARE(s.PlayMusic, true);
    QCOMPARE(s.FontName, std::string("MS Sans Serif"));
    QCOMPARE(s.FontSize, 9);
    QCOMPARE(s.FontColor, 16777215u);
    QCOMPARE(s.CaptionX, 10);
    QCOMPARE(s.CaptionPosition, cpOff);
    QVERIFY(s.MouseMove && s.MousePress && s.KeyboardPress && s.IncludeFilename && s.IncludeAdditionalText);
  }

  void transitions_data() {
    QTest::addColumn<QByteArray>("section");
    // The rows expect a file key to name the transition at its value divided by three, truncated:
    // 120 and 121 both give 40, 3 and 0x3 give 1, 381 gives 127.
    QTest::addColumn<QList<int>>("off");  // disabled besides 0 and 119..122
    QTest::newRow("key 120 disables 40") << QByteArray("120=0") << QList<int>{40};
    QTest::newRow("key 121 truncates to 40") << QByteArray("121=0") << QList<int>{40};
    // A value of 1 leaves the transition on, so nothing changes from the defaults.
    QTest::newRow("value 1 changes nothing") << QByteArray("120=1") << QList<int>{};
    QTest::newRow("missing value reads as 0") << QByteArray("120=") << QList<int>{40};
    QTest::newRow("key abc ignored") << QByteArray("abc=0") << QList<int>{};
    QTest::newRow("hex key") << QByteArray("0x3=0") << QList<int>{1};
    // 384 would give 128, past the last index, and a negative key names no transition; both are
    // skipped.
    QTest::newRow("out of range") << QByteArray("384=0\n-3=0") << QList<int>{};
    // 357 would name 119, yet a value of 1 does not turn on a transition that is always off.
    QTest::newRow("no key enables 119") << QByteArray("357=1") << QList<int>{};
    QTest::newRow("several") << QByteArray("3=0\n381=0\n300=0") << QList<int>{1, 100, 127};
  }

  void transitions() {
    QFETCH(QByteArray, section);
    QFETCH(QList<int>, off);
    // The section text gets its own trailing newline so the last key line is complete.
    const SaverContext ctx = Load("T", "[Transitions]\n" + section + "\n");
    // The expected list is built from the always-off 0, the row's list and 119 to 122, then sorted
    // so the rows may list indices in any order.
    std::vector<int> expected{0};
    for (int i : off) expected.push_back(i);
    for (int i = 119; i <= 122; ++i) expected.push_back(i);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(Disabled(ctx.Setting.EnabledTransitions), expected);
  }

  // Shows how picture and music keys are resolved. A path that exists is kept as it is. A path
  // that is gone falls back to its file name, looked for beside the program first and then in the
  // install folder's "sample". A value of 0 drops the entry, and a name found nowhere goes to the
  // Missing list under its key.
  void mediaAreResolvedAndFiltered() {
    dir_->Write("exe/beside.jpg", "x");
    dir_->Write("install/sample/sampled.jpg", "x");
    dir_->Write("install/sample/beside.jpg", "x");
    const std::string full = dir_->Write("elsewhere/full.jpg", "x");
    dir_->Write("exe/off.jpg", "x");
    dir_->Write("exe/song.mp3", "x");
    // The saver's own registry key, named after the saver, gives the install folder through its
    // default value.
    registry::WriteString("Software\\Quillon\\Show", "", dir_->Path("install"));
    const QByteArray settings =
        "[Pictures]\n" + QByteArray::fromStdString(full) +
        "=1\n/gone/beside.jpg=1\nsampled.jpg=1\noff.jpg=0\nmissing.jpg=1\nmissing.jpg=0\n"
        "[Music]\nC:\\Music\\song.mp3=1\nsong.mp3=1\n";
    const SaverContext ctx = Load("Show", settings);
    // The folder read from the key gains a trailing slash.
    QCOMPARE(ctx.Location.InstallDir, dir_->Path("install/"));
    // beside.jpg exists both beside the program and in install/sample; the expected list takes the
    // one beside the program. The order follows the file.
    QCOMPARE(ctx.Setting.PictureList, (std::vector<std::string>{full, dir_->Path("exe/beside.jpg"),
                                                                dir_->Path("install/sample/sampled.jpg")}));
    // A key named twice is one key.
    QCOMPARE(ctx.MissingPictures, (std::vector<std::string>{"missing.jpg"}));
    // A Windows path is one odd file name here and is not found.
    QCOMPARE(ctx.Setting.MusicList, (std::vector<std::string>{dir_->Path("exe/song.mp3")}));
    QCOMPARE(ctx.MissingMusic, (std::vector<std::string>{"C:\\Music\\song.mp3"}));
  }

  void installFolderFallsBackToTheBuildersKey() {
    registry::WriteString("Software\\Quillon\\DorixSaver", "", dir_->Path("builder"));
    // With no key under the saver's own name, the builder's DorixSaver key supplies the install
    // folder.
    QCOMPARE(Load("Other", "").Location.InstallDir, dir_->Path("builder/"));
    registry::WriteString("Software\\Quillon\\Other", "Unrelated", "x");  // key without a default value
    // Once a key under the saver's own name exists, the expected "/" shows it wins over the
    // builder's key even with no default value.
    QCOMPARE(Load("Other", "").Location.InstallDir, std::string("/"));
  }

  // An installed builder reads and writes its settings file in the user's configuration
  // folder, and is its own installation until a key names another; a build tree keeps
  // both beside it, as before.
  void installedProgramKeepsItsSettingsWithTheUser_data() {
    // programFolder is relative to the scratch folder, key says whether the builder's registry key
    // is set, and the last two columns are the expected settings file and install folder.
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("settingsFile");
    QTest::addColumn<QString>("installDir");
    QTest::newRow("installed, first start")
        << "usr/lib/dorixsaver/" << false << "config/dorixsaver/dorixsaver.002"
        << "usr/lib/dorixsaver/";
    QTest::newRow("installed, a key") << "usr/lib/dorixsaver/" << true << "config/dorixsaver/dorixsaver.002"
                                      << "keyed/";
    QTest::newRow("build tree") << "build/" << false << "build/dorixsaver.002"
                                << "build/";
    QTest::newRow("build tree, a key") << "build/" << true << "build/dorixsaver.002"
                                       << "keyed/";
  }
  void installedProgramKeepsItsSettingsWithTheUser() {
    QFETCH(QString, programFolder);
    QFETCH(bool, key);
    QFETCH(QString, settingsFile);
    QFETCH(QString, installDir);
    // Marks usr/lib/dorixsaver/ as the installed folder; it is cleared again before any check, so
    // a failing comparison, which returns at once, cannot leave it set.
    platform::UseInstalledFolder(dir_->Path("usr/lib/dorixsaver/"));
    const std::string program = dir_->Path(programFolder.toStdString());
    dir_->Write(programFolder.toStdString() + "dorixsaver", "");
    // Each settings file names a different picture, and each picture exists only beside one of the
    // two program folders. The one picture found therefore tells which settings file was read and
    // where its media were looked for.
    dir_->Write("config/dorixsaver/dorixsaver.002", "[Pictures]\nt1.jpg=1\n");
    dir_->Write("build/dorixsaver.002", "[Pictures]\nt2.jpg=1\n");
    for (const char* picture : {"usr/lib/dorixsaver/t1.jpg", "build/t2.jpg"}) dir_->Write(picture, "x");
    if (key) registry::WriteString("Software\\Quillon\\DorixSaver", "", dir_->Path("keyed"));
    SaverContext ctx;
    LoadSettings(ctx, program + "dorixsaver");
    platform::UseInstalledFolder("");
    QCOMPARE(ctx.Location.ExeDir, program);
    QCOMPARE(ctx.Location.SettingsFileName, dir_->Path(settingsFile.toStdString()));
    // No row expects an empty install folder, so the empty branch is never taken by these rows.
    QCOMPARE(ctx.Location.InstallDir,
             installDir.isEmpty() ? std::string() : dir_->Path(installDir.toStdString()));
    // Read from there, with its media found beside the program.
    QCOMPARE(ctx.Setting.PictureList.size(), size_t{1});
    QCOMPARE(FileNamePart(ctx.Setting.PictureList[0]),
             std::string(programFolder.startsWith("usr") ? "t1.jpg" : "t2.jpg"));
    // Saving writes there too, and nothing lands beside an installed program.
    SaveSettings(ctx);
    QVERIFY(QFile::exists(QString::fromStdString(ctx.Location.SettingsFileName)));
    // After the save, the installed folder holds only the program and its picture, so no ".002"
    // was written there.
    if (programFolder.startsWith("usr"))
      QCOMPARE(QDir(QString::fromStdString(program)).entryList(QDir::Files),
               (QStringList{"dorixsaver", "t1.jpg"}));
  }

  // A saver laid down for every user, in a folder that is not theirs, shows what it
  // carries until the user saves settings of their own (its settings dialog writes
  // them to the user's folder, starting from the carried ones); theirs win from then
  // on, and the carried file is never written.
  void sharedSettingsStandInUntilTheUserSavesTheirOwn() {
    // An xscreensaver folder is marked as installed, so the saver's own ".002" there is the
    // carried, shared file.
    platform::UseInstalledFolder(dir_->Path("usr/lib/xscreensaver/"));
    const QByteArray carried = "[Set]\nImageInterval=7\n[Pictures]\nred.bmp=1\n";
    dir_->Write("usr/lib/xscreensaver/MyShow.002", carried);
    dir_->Write("usr/lib/xscreensaver/red.bmp", "x");
    const std::string program = dir_->Path("usr/lib/xscreensaver/MyShow.scr");
    SaverContext first;
    LoadSettings(first, program);
    // The file to save lives in the user's folder, while the carried one is kept apart as
    // SharedSettingsFileName and is what is read while the user's file is absent.
    QCOMPARE(first.Location.SettingsFileName, dir_->Path("config/dorixsaver/MyShow.002"));
    QCOMPARE(first.Location.SharedSettingsFileName, dir_->Path("usr/lib/xscreensaver/MyShow.002"));
    QCOMPARE(first.Setting.ImageInterval, 7);
    QCOMPARE(first.Setting.PictureList, std::vector<std::string>{dir_->Path("usr/lib/xscreensaver/red.bmp")});
    // An empty reason means settings were found and the show is not black.
    QCOMPARE(BlackShowReason(first), std::string());

    first.Setting.ImageInterval = 9;
    // The save writes the user's file, which also carries the Pictures section taken from the
    // carried file, and leaves the carried file byte for byte unchanged.
    SaveSettings(first);
    QCOMPARE(dir_->Read("usr/lib/xscreensaver/MyShow.002"), carried);
    const QByteArray own = dir_->Read("config/dorixsaver/MyShow.002");
    QVERIFY2(own.contains("ImageInterval=9") && own.contains("[Pictures]\nred.bmp=1"), own.constData());
    // The carried file now says 4; the next load reads 9, so the user's file wins once it exists.
    dir_->Write("usr/lib/xscreensaver/MyShow.002", "[Set]\nImageInterval=4\n");
    SaverContext again;
    LoadSettings(again, program);
    QCOMPARE(again.Setting.ImageInterval, 9);
    QCOMPARE(again.Setting.PictureList.size(), size_t{1});

    // Started under its short name, it finds the carried file too.
    QFile::remove(QString::fromStdString(dir_->Path("config/dorixsaver/MyShow.002")));
    SaverContext shortName;
    // The short form MYSHOW~1.SCR resolves to the saver name MyShow.
    LoadSettings(shortName, dir_->Path("usr/lib/xscreensaver/MYSHOW~1.SCR"));
    QCOMPARE(shortName.Location.SaverName, std::string("MyShow"));
    QCOMPARE(shortName.Setting.ImageInterval, 4);

    // With neither file, the show says where it looked.
    SaverContext none;
    // Other has neither file; the reason printed names the user's path first, then the carried
    // one.
    LoadSettings(none, dir_->Path("usr/lib/xscreensaver/Other.scr"));
    platform::UseInstalledFolder("");
    QCOMPARE(BlackShowReason(none), "no settings file " + dir_->Path("config/dorixsaver/Other.002") +
                                        " nor " + dir_->Path("usr/lib/xscreensaver/Other.002"));
  }

  void shortNameFindsTheRealOne() {
    dir_->Write("exe/MyPhotos Show.002", "[Set]\nImageInterval=7\n");
    dir_->Write("exe/MyPhotos Show.scr", "");
    registry::WriteString("Software\\Quillon\\MyPhotos Show", "", "/opt/myphotos");
    SaverContext ctx;
    // The short name resolves to "MyPhotos Show", whose files lie in exe/, and the registry key
    // under that full name then gives the install folder.
    LoadSettings(ctx, dir_->Path("exe/MYPHOT~1.SCR"));
    QCOMPARE(ctx.Location.SaverName, std::string("MyPhotos Show"));
    QCOMPARE(ctx.Location.InstallDir, std::string("/opt/myphotos/"));
    QCOMPARE(ctx.Setting.ImageInterval, 7);

    SaverContext unmatched;
    // A short name that matches nothing stays as the saver name, unchanged.
    LoadSettings(unmatched, dir_->Path("exe/OTHER~1.SCR"));
    QCOMPARE(unmatched.Location.SaverName, std::string("OTHER~1"));
  }

  void crlfProjectWithMixedCaseKeys() {
    // Section and key names match whatever their case, lines may end in CRLF, and blanks may
    // surround "=". Numbers may be hex with "0x", and quotes around a string are removed. Y=abc is
    // no number and leaves the default 10, while FontBold=2 reads as true.
    const SaverContext ctx = Load(
        "P",
        "[SET]\r\nstetchimage=1\r\nRANDOMIMAGE=0\r\nImageInterval = 12\r\nBackgroundColor=0x00FF8000\r\n"
        "EffectSpeed=5\r\nmousemove=0\r\nPicturePath=/home/me/Pictures\r\n"
        "[caption]\r\nPOSITION=7\r\nFontColor=0xFF\r\nfontname=\"DejaVu Sans\"\r\nAddtionalText=Photo: \r\n"
        "X=-4\r\nY=abc\r\nFontBold=2\r\n");
    const SaverSetting& s = ctx.Setting;
    QCOMPARE(s.Stretch, true);
    QCOMPARE(s.RandomImage, false);
    QCOMPARE(s.ImageInterval, 12);
    QCOMPARE(s.BackgroundColor, 0x00FF8000u);
    QCOMPARE(s.EffectSpeed, 5);
    QCOMPARE(s.MouseMove, false);
    QCOMPARE(s.PicturePath, std::string("/home/me/Pictures"));
    QCOMPARE(s.CaptionPosition, cpOff);  // 7 is no position
    QCOMPARE(s.FontColor, 255u);
    QCOMPARE(s.FontName, std::string("DejaVu Sans"));
    QCOMPARE(s.AdditionalText, std::string("Photo:"));  // trailing blanks are trimmed by the store
    QCOMPARE(s.CaptionX, -4);
    QCOMPARE(s.CaptionY, 10);
    QCOMPARE(s.FontBold, true);
  }

  // Positions 0 to 5 are kept, hex is accepted, and anything out of range falls to 0.
  void captionPositions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // addRow formats the row name, giving rows "0" to "5".
    for (int i = 0; i <= 5; ++i) QTest::addRow("%d", i) << QString::number(i) << i;
    QTest::newRow("-1") << "-1" << 0;
    QTest::newRow("6") << "6" << 0;
    QTest::newRow("0x5") << "0x5" << 5;
  }

  void captionPositions() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QCOMPARE(
        static_cast<int>(Load("C", "[Caption]\nPosition=" + text.toUtf8() + "\n").Setting.CaptionPosition),
        position);
  }

  void saveThenLoadRoundTrips() {
    // Holds a comment line, a Pictures section before Set, and a key the program does not know,
    // all of which the save must keep in place.
    const QByteArray original =
        "; kept\r\n[Pictures]\r\n/a.jpg=1\r\n[Set]\r\nImageInterval=1\r\nCustom=keep\r\n";
    SaverContext ctx = Load("R", original);
    SaverSetting& s = ctx.Setting;
    s.Stretch = true;
    s.ImageInterval = 42;
    s.BackgroundColor = 0x123456;
    s.EffectSpeed = 1;
    s.PicturePath = "/pics";
    s.CaptionPosition = cpFixed;
    s.CaptionX = -3;
    s.AdditionalText = "By me";
    s.FontName = "DejaVu Serif";
    s.FontColor = 0xFF00FF;
    s.FontStrikeout = true;
    s.KeyboardPress = false;
    s.Author = "not written";
    SaveSettings(ctx);

    const QByteArray written = dir_->Read("exe/R.002");
    // Known keys are updated where they stand and unknown lines stay. Keys the file lacked are
    // added after them, in the file's CRLF style.
    QVERIFY(written.startsWith(
        "; kept\r\n[Pictures]\r\n/a.jpg=1\r\n[Set]\r\nImageInterval=42\r\nCustom=keep\r\n"));
    // Author is a field only the build writes, so a value set here is never saved.
    QVERIFY(!written.contains("Author"));
    QVERIFY(!written.contains("\n\n"));  // every line CRLF
    // cpFixed is written as Position=5.
    QVERIFY(written.contains("StetchImage=1\r\n") && written.contains("AddtionalText=By me\r\n") &&
            written.contains("[Caption]\r\nForceHide=0\r\nPosition=5\r\nX=-3\r\n"));

    // A null array writes nothing, so this load reads the file the save just wrote.
    const SaverContext again = Load("R", QByteArray());
    const SaverSetting& t = again.Setting;
    QCOMPARE(t.Stretch, true);
    QCOMPARE(t.ImageInterval, 42);
    QCOMPARE(t.BackgroundColor, 0x123456u);
    QCOMPARE(t.EffectSpeed, 1);
    QCOMPARE(t.PicturePath, std::string("/pics"));
    QCOMPARE(t.CaptionPosition, cpFixed);
    QCOMPARE(t.CaptionX, -3);
    QCOMPARE(t.AdditionalText, std::string("By me"));
    QCOMPARE(t.FontName, std::string("DejaVu Serif"));
    QCOMPARE(t.FontColor, 0xFF00FFu);
    QCOMPARE(t.FontStrikeout, true);
    QCOMPARE(t.KeyboardPress, false);
    // Author was never written, so it comes back empty.
    QCOMPARE(t.Author, std::string());
  }

  void refusedSaveKeepsTheFile() {
    const QByteArray original = "[Set]\nImageInterval=1\n";
    SaverContext ctx = Load("RO", original);
    // A read-only file makes SaveSettings throw IniWriteError with the file name in its message.
    chmod(ctx.Location.SettingsFileName.c_str(), 0444);
    ctx.Setting.ImageInterval = 5;
    try {
      SaveSettings(ctx);
      QFAIL("saving a read-only file succeeded");
    } catch (const IniWriteError& e) {
      QCOMPARE(QString(e.what()),
               QString::fromStdString("Unable to write to " + ctx.Location.SettingsFileName));
    }
    // The failed save leaves the earlier content untouched.
    QCOMPARE(dir_->Read("exe/RO.002"), original);
  }

  void secondLoadKeepsTheFileAndSeesItsNewContent() {
    SaverContext ctx = Load("Twice", "[Set]\nImageInterval=1\n");
    // The builder copies a project over the settings file, then loads again.
    dir_->Write("exe/Twice.002", "[Set]\nImageInterval=20\n");
    // A second LoadSettings on the same context reads the file afresh rather than keeping its
    // first values.
    LoadSettings(ctx, dir_->Path("exe/Twice.scr"));
    QCOMPARE(ctx.Setting.ImageInterval, 20);
    // The context's store still points at the same file after the second load.
    QCOMPARE(ctx.Ini->FileName(), dir_->Path("exe/Twice.002"));
  }

  void fileNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ext");
    // The extension runs from the last dot of the file name, and the base ends where that
    // extension first appears. So "a.b.jpg" gives "a.b" and ".jpg", "x.jpg.jpg" gives "x" and
    // ".jpg", and ".profile" gives an empty base.
    QTest::newRow("two dots") << "/pics/a.b.jpg"
                              << "a.b"
                              << ".jpg";
    QTest::newRow("no extension") << "/pics/readme"
                                  << "readme"
                                  << "";
    QTest::newRow("dot in folder only") << "/my.pics/readme"
                                        << "readme"
                                        << "";
    QTest::newRow("cut at first occurrence") << "/p/x.jpg.jpg"
                                             << "x"
                                             << ".jpg";
    QTest::newRow("bare name") << "cat.JPEG"
                               << "cat"
                               << ".JPEG";
    QTest::newRow("hidden file") << "/p/.profile"
                                 << ""
                                 << ".profile";
  }

  void fileNames() {
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, ext);
    QCOMPARE(QString::fromStdString(FileBaseName(path.toStdString())), base);
    QCOMPARE(QString::fromStdString(FileExtension(path.toStdString())), ext);
  }

  void listFilesByMask() {
    dir_->Write("m/Show One.002", "");
    dir_->Write("m/show two.002", "");
    dir_->Write("m/other.txt", "");
    // A folder named Shows.002 matches the mask but is not a file, so it is left out.
    QDir().mkpath(QString::fromStdString(dir_->Path("m/Shows.002")));
    // The list starts with a stale entry to show that ListFilesByMask clears it first.
    std::vector<std::string> names{"stale"};
    // The mask matches regardless of case, and false gives names without their extension.
    ListFilesByMask(dir_->Path("m"), "SHOW*.002", names, false);
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (std::vector<std::string>{"Show One", "show two"}));
    // The folder may end in a slash or not, and true keeps the extension.
    ListFilesByMask(dir_->Path("m/"), "*.txt", names, true);
    QCOMPARE(names, (std::vector<std::string>{"other.txt"}));
  }

  // Only * and ? are wildcards: a saver name with brackets or a backslash matches
  // itself and nothing else.
  void listFilesByMaskTakesOtherCharactersAsThey_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("brackets") << "[ab]*.002" << QStringList{"[ab] show"};
    QTest::newRow("a closing bracket") << "x]*.002" << QStringList{"x] y"};
    // The C++ string holds a single backslash, which the mask takes as a plain character;
    // "backslash.002" has none and is not found.
    QTest::newRow("a backslash") << "back\\*.002" << QStringList{"back\\slash"};
    // ? stands for exactly one character, so only the one-letter names match.
    QTest::newRow("question mark") << "?.002" << QStringList{"a", "b"};
  }
  void listFilesByMaskTakesOtherCharactersAsThey() {
    QFETCH(QString, mask);
    QFETCH(QStringList, found);
    // Every row writes the same six files into its own fresh folder.
    for (const char* name :
         {"[ab] show.002", "a.002", "b.002", "x] y.002", "back\\slash.002", "backslash.002"})
      dir_->Write(std::string("m/") + name, "");
    std::vector<std::string> names;
    ListFilesByMask(dir_->Path("m"), mask.toStdString(), names, false);
    std::sort(names.begin(), names.end());
    QStringList got;
    for (const std::string& n : names) got << QString::fromStdString(n);
    QCOMPARE(got, found);
  }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
