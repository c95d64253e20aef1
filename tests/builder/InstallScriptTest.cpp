/*
 * Tests how a saver build is turned into an installer script and its work files. MakeBuildNames
 * derives the folders and names from the output path and the saver name. WriteSaverFiles writes
 * the new settings file and the readme into the compile folder, and ScriptLines or
 * WriteInstallScript turn them into script lines that also go to temp.iss; CleanUpBuildFiles
 * deletes these afterwards. Before each test, init builds a fresh scratch folder holding a stub
 * compiler, pictures, music and a working settings file. Further tests parse the written script
 * back with the installer's own reader, check which saver names are refused and which outputs
 * would overwrite a build input, and check the error texts and the filtering of compiler progress
 * lines.
 */
#include <sys/stat.h>

#include <QRegularExpression>
#include <QtTest>
#include <map>

#include "base/FileName.h"
#include "builder/project/InstallScript.h"
#include "installer/Places.h"
#include "installer/SetupScript.h"
#include "platform/ProgramFolders.h"
#include "support/TestSupport.h"

using namespace dorix::builder;
using dorix::IniFile;
using dorix::Random;
using dorix::test::Scratch;

namespace {

// Converts the lines to a QStringList so that a failing QCOMPARE shows the differing lines.
QStringList Lines(const std::vector<std::string>& lines) {
  QStringList out;
  for (const auto& l : lines) out << QString::fromStdString(l);
  return out;
}

}  // namespace

class InstallScriptTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  // The fixed seed keeps any random part of the names the same from run to run. The install folder
  // is the scratch inst/, so the compile folder becomes inst/Compile/, where init placed the stub
  // compiler; the program and system folders are both /opt/dorix/.
  BuildNames Names(const std::string& output, const std::string& nameField) {
    Random random(7);
    return MakeBuildNames(output, nameField, dir_->Path("inst/"), "/opt/dorix/", "/opt/dorix/", random);
  }

  std::vector<std::string> Script(const BuildNames& names, const BuildProject& project) {
    return WriteInstallScript(names, project);
  }

 private slots:
  void init() {
    // QtTest calls init before every test slot, so each test starts from a new scratch folder and
    // sees no files left by another test.
    dir_ = std::make_unique<Scratch>();
    dir_->Write("inst/Compile/dorixbuild.exe", "");
    // Two pictures named sun.jpg in different folders, used to test how one install name is kept
    // per picture.
    dir_->Write("pics/A/sun.jpg", "a");
    dir_->Write("pics/B/sun.jpg", "b");
    dir_->Write("pics/sea.gif", "c");
    dir_->Write("pics/phone.HEIC", "e");
    dir_->Write("pics/web.webp", "f");
    dir_->Write("music/rain.wav", "d");
    // A saver's working settings: Set, Caption and Transitions are carried into the new settings
    // file, while its Pictures entries are replaced by the project's own and Build is dropped.
    dir_->Write("work.002",
                "[Set]\nImageInterval=5\nAuthor=Old Author\nRandomImage=0\n[Caption]\nPosition=3\n"
                "AddtionalText=Hello\n[Transitions]\n120=0\n[Pictures]\n/x.jpg=1\n"
                // The builder's name for the saver stays with the project, out of the saver.
                "[Build]\nName=Old Saver\n");
  }

  // Every line of one build, character for character.
  void wholeScript() {
    // The name's edge blanks and tab are trimmed away, and the output path without an extension
    // still gives outputdir "/home/me/Out/" and base name "setup".
    const BuildNames names = Names("/home/me/Out/setup", "  My Photo Show\t");
    BuildProject project;
    IniFile working(dir_->Path("work.002"));
    project.working = &working;
    project.website = "http://";
    // missing.jpg does not exist, so the script gets no Source line for it and the settings no
    // key.
    project.pictures = {dir_->Path("pics/A/sun.jpg"), dir_->Path("pics/missing.jpg"),
                        dir_->Path("pics/sea.gif")};
    project.music = {dir_->Path("music/rain.wav")};
    // The readme's line breaks are written as CRLF in Readme.txt.
    project.readme = "Enjoy!\nJane";
    const std::string c = dir_->Path("inst/Compile/");
    // Music is given, so the MPEGDLL.DLL line is present. MyPhot~1 is the first six characters of
    // the name with its blanks removed, followed by ~1.
    const QStringList expected = {
        "[Setup]",
        "AppName=My Photo Show",
        "AppVerName=My Photo Show",
        "DefaultDirName={pf}\\My Photo Show",
        "DefaultGroupName=My Photo Show",
        "outputdir=\"/home/me/Out/\"",
        "OutputBaseFilename=\"setup\"",
        "[Files]",
        "Source:\"/opt/dorix/DorixSaver.scr\"; DestDir: \"{sys}\\\"; DestName: \"My Photo Show.scr\"",
        "Source:\"/opt/dorix/DorixSaver.001\"; DestDir: \"{sys}\\\"; flags: uninsneveruninstall",
        QString::fromStdString("Source:\"" + dir_->Path("pics/A/sun.jpg") + "\"; DestDir: \"{app}\\sample\""),
        QString::fromStdString("Source:\"" + dir_->Path("pics/sea.gif") + "\"; DestDir: \"{app}\\sample\""),
        QString::fromStdString("Source:\"" + dir_->Path("music/rain.wav") + "\"; DestDir: \"{app}\\sample\""),
        "Source:\"/opt/dorix/MPEGDLL.DLL\"; DestDir: \"{sys}\\\"",
        QString::fromStdString("Source:\"" + c + "Readme.txt\"; DestDir: \"{app}\\\"; flags: isreadme"),
        QString::fromStdString("Source:\"" + c +
                               "My Photo Show.002\"; DestDir: \"{sys}\\\"; DestName: \"My Photo Show.002\""),
        "[Registry]",
        "Root: HKCU; Subkey: \"Software\\Quillon\\My Photo Show\"; ValueType: string; ValueName: \"\"; "
        "ValueData: {app}; "
        "flags: uninsdeletekey",
        "[INI]",
        "Filename: \"{win}\\system.INI\"; Section: \"boot\"; Key: \"SCRNSAVE.EXE\"; String: "
        "\"{sys}\\MyPhot~1.scr\"",
        "[Icons]",
        "Name: \"{group}\\My Photo Show\"; Filename: \"{sys}\\My Photo Show.scr\"",
        "Name: \"{userdesktop}\\My Photo Show\"; Filename: \"{sys}\\My Photo Show.scr\"",
        "Name: \"{group}\\Uninstall\"; Filename: \"{app}\\unins000.exe\"",
        "Name: \"{app}\\My Photo Show\"; Filename: \"{sys}\\My Photo Show.scr\"",
        "Name: \"{group}\\Readme\"; Filename: \"{app}\\readme.txt\""};
    QCOMPARE(Lines(Script(names, project)), expected);
    // temp.iss holds the same lines, each ended by CRLF, including the last.
    QCOMPARE(dir_->Read("inst/Compile/temp.iss"), (expected.join("\r\n") + "\r\n").toUtf8());
    QCOMPARE(dir_->Read("inst/Compile/Readme.txt"), QByteArray("Enjoy!\r\nJane\r\n"));
    // Author only when given; the copied "Set" keeps the file's order; captions travel too.
    QCOMPARE(dir_->Read("inst/Compile/My Photo Show.002"),
             QByteArray("[Set]\nImageInterval=5\nAuthor=Old Author\nRandomImage=0\n[Transitions]\n120=0\n"
                        "[Caption]\nPosition=3\nAddtionalText=Hello\n[Pictures]\nsun.jpg=1\nsea.gif=1\n"
                        "[Music]\nrain.wav=1\n"));
  }

  // The worked cases, one row each: what the build is given, and the lines it must hold.
  void workedCases_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("music");
    QTest::addColumn<QString>("readme");
    QTest::addColumn<QStringList>("wanted");    // lines the script holds ("*": a line's end)
    QTest::addColumn<QStringList>("unwanted");  // texts no line holds
    const QString sys = "Filename: \"{win}\\system.INI\"; Section: \"boot\"; Key: \"SCRNSAVE.EXE\"; String: ";
    // No music and no readme, so neither MPEGDLL nor any Readme text may appear.
    QTest::newRow("My Photo Show") << "/Out/setup.exe"
                                   << "My Photo Show" << QStringList() << QStringList() << ""
                                   << QStringList{"AppName=My Photo Show",
                                                  "AppVerName=My Photo Show",
                                                  "DefaultDirName={pf}\\My Photo Show",
                                                  "DefaultGroupName=My Photo Show",
                                                  "outputdir=\"/Out/\"",
                                                  "OutputBaseFilename=\"setup\"",
                                                  sys + "\"{sys}\\MyPhot~1.scr\""}
                                   << QStringList{"MPEGDLL", "Readme"};
    // Five characters fit unshortened, so the short name is Beach.scr.
    QTest::newRow("Beach") << "/Out/setup.exe"
                           << "Beach" << QStringList() << QStringList() << ""
                           << QStringList{sys + "\"{sys}\\Beach.scr\""} << QStringList();
    // Nine characters are cut to the first six plus ~1: Seashe~1.
    QTest::newRow("Seashells") << "/Out/setup.exe"
                               << "Seashells" << QStringList() << QStringList() << ""
                               << QStringList{sys + "\"{sys}\\Seashe~1.scr\""} << QStringList();
    // A blank name falls back to the output file's base name.
    QTest::newRow("empty name") << "/Out/Autumn.exe"
                                << " " << QStringList() << QStringList() << ""
                                << QStringList{"AppName=Autumn"} << QStringList();
    // A name made only of characters the builder removes falls back to the output's base name too.
    QTest::newRow("name of removed characters only")
        << "/Out/Winter.exe"
        << "::**" << QStringList() << QStringList() << "" << QStringList{"AppName=Winter"} << QStringList();
    // When both the name and the output's base name come out empty, "Saver" is used, and the
    // extension is never doubled.
    QTest::newRow("nothing left anywhere")
        << "/Out/<>.exe"
        << "?" << QStringList() << QStringList() << ""
        << QStringList{"AppName=Saver", "DefaultDirName={pf}\\Saver"} << QStringList{".scr.scr"};
    // OutputBaseFilename never carries the .exe that the output file gets.
    QTest::newRow("setup gets .exe") << "/Out/setup"
                                     << "Beach" << QStringList() << QStringList() << ""
                                     << QStringList{"OutputBaseFilename=\"setup\""} << QStringList();
    // Only the last extension is cut, so "setup.EXE.bak" keeps "setup.EXE" as its base name.
    QTest::newRow("setup.EXE.bak kept") << "/Out/setup.EXE.bak"
                                        << "Beach" << QStringList() << QStringList() << ""
                                        << QStringList{"OutputBaseFilename=\"setup.EXE\""} << QStringList();
    // Any music, a WAV alone included, brings in the MPEGDLL.DLL line.
    QTest::newRow("WAV only still line 13")
        << "/Out/setup.exe"
        << "Beach" << QStringList() << QStringList{"music/rain.wav"} << ""
        << QStringList{"Source:\"/opt/dorix/MPEGDLL.DLL\"; DestDir: \"{sys}\\\""} << QStringList();
    // The first sun.jpg installs under its own name and the second gets DestName sun-2.jpg;
    // pictures without music give no MPEGDLL line.
    QTest::newRow("two sun.jpg")
        << "/Out/setup.exe"
        << "Beach" << QStringList{"pics/A/sun.jpg", "pics/B/sun.jpg"} << QStringList() << ""
        << QStringList{"*/pics/A/sun.jpg\"; DestDir: \"{app}\\sample\"",
                       "*/pics/B/sun.jpg\"; DestDir: \"{app}\\sample\"; DestName: \"sun-2.jpg\""}
        << QStringList{"MPEGDLL"};
    // Picture files are listed under their own names whatever their extension, with no DestName.
    QTest::newRow("today's picture kinds are copied as they are")
        << "/Out/setup.exe"
        << "Beach" << QStringList{"pics/phone.HEIC", "pics/web.webp"} << QStringList() << ""
        << QStringList{"*/pics/phone.HEIC\"; DestDir: \"{app}\\sample\"",
                       "*/pics/web.webp\"; DestDir: \"{app}\\sample\""}
        << QStringList{"MPEGDLL"};
    // An empty readme writes no Readme.txt and adds neither the readme file nor its icon.
    QTest::newRow("empty readme") << "/Out/setup.exe"
                                  << "Beach" << QStringList() << QStringList() << "" << QStringList()
                                  << QStringList{"Readme", "readme"};
    QTest::newRow("readme") << "/Out/setup.exe"
                            << "Beach" << QStringList() << QStringList() << "Hi"
                            << QStringList{"Name: \"{group}\\Readme\"; Filename: \"{app}\\readme.txt\""}
                            << QStringList();
    // An opening brace is doubled and a closing one kept, and a quote inside a quoted value is
    // doubled, so that the installer reads them as plain characters.
    QTest::newRow("braces and quotes stay literal to the installer")
        << "/Out/a\"b/setup.exe"
        << "My {Show}" << QStringList() << QStringList() << ""
        << QStringList{"AppName=My {{Show}", "outputdir=\"/Out/a\"\"b/\""} << QStringList();
  }

  void workedCases() {
    QFETCH(QString, output);
    QFETCH(QString, name);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, music);
    QFETCH(QString, readme);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, unwanted);
    const BuildNames names = Names(output.toStdString(), name.toStdString());
    BuildProject project;
    project.website = "http://";
    for (const auto& p : pictures) project.pictures.push_back(dir_->Path(p.toStdString()));
    for (const auto& m : music) project.music.push_back(dir_->Path(m.toStdString()));
    project.readme = readme.toStdString();
    const QStringList lines = Lines(Script(names, project));
    for (const auto& w : wanted) {
      bool found = false;
      // A wanted entry starting with "*" matches any line ending with the rest of the entry, since
      // the scratch folder's path varies.
      for (const auto& l : lines) found = found || l == w || (w.startsWith('*') && l.endsWith(w.mid(1)));
      QVERIFY2(found, qPrintable(w + "\n" + lines.join('\n')));
    }
    for (const auto& u : unwanted)
      for (const auto& l : lines) QVERIFY2(!l.contains(u), qPrintable(u + " in " + l));
    // Readme.txt is written only when the readme text is not empty.
    QCOMPARE(QFile::exists(QString::fromStdString(names.ReadmeFile())), !readme.isEmpty());
  }

  void namesAndOutputFile() {
    // InstallerFileName adds .exe only when the output path has no extension; "setup.EXE.bak" is
    // kept as it is.
    QCOMPARE(InstallerFileName("/Out/setup"), std::string("/Out/setup.exe"));
    QCOMPARE(InstallerFileName("/Out/setup.EXE.bak"), std::string("/Out/setup.EXE.bak"));
    Random random(42);
    // The colon is removed, and a name that comes out as DorixSaver gets one or two random digits;
    // the empty name below takes the output's base name, dorixsaver, and gets the same.
    const QString colon = QString::fromStdString(NewSaverName("Dorix:Saver", "/Out/x.exe", random));
    QVERIFY2(QRegularExpression("^DorixSaver([0-9]|[1-9][0-9])$").match(colon).hasMatch(), qPrintable(colon));
    const QString lower = QString::fromStdString(NewSaverName("", "/Out/dorixsaver.exe", random));
    QVERIFY2(QRegularExpression("^dorixsaver[0-9]{1,2}$").match(lower).hasMatch(), qPrintable(lower));
    // Control characters and edge blanks are stripped, and Beach gets no digits.
    QCOMPARE(NewSaverName("\x01 Beach \r\n", "/Out/x.exe", random), std::string("Beach"));
    // With no install folder, the compile folder is under the program folder.
    QCOMPARE(MakeBuildNames("/o/s", "n", "", "/e/", "/e/", random).compileDir, std::string("/e/Compile/"));
    // CompiledFile replaces the last extension with .exe, so "s.EXE.bak" gives "s.EXE.exe", unlike
    // InstallerFileName above.
    QCOMPARE(MakeBuildNames("/o/s", "n", "", "/e/", "/e/", random).CompiledFile(), std::string("/o/s.exe"));
    QCOMPARE(MakeBuildNames("/o/s.EXE.bak", "n", "", "/e/", "/e/", random).CompiledFile(),
             std::string("/o/s.EXE.exe"));
  }

  // A builder started from another working folder (a menu, a launcher) with folders
  // given relative to it: the compiler, which reads the script elsewhere, gets them all
  // whole.
  void everyPathIsAbsoluteFromAnyWorkingFolder() {
    // The working folder is restored before any assertion, so a failing check cannot leave the
    // process in the scratch folder for later tests.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(dir_->Path())));
    Random random(3);
    // Relative paths are resolved against the working folder at the time MakeBuildNames runs. With
    // no install folder, the work folder is the compile folder under exe/, and "./" becomes the
    // scratch folder itself.
    const BuildNames names = MakeBuildNames("out/Trip", "Trip Show", "", "exe/", "./", random);
    // With an install folder, the compile folder moves under it, and the compiled file resolves
    // against the working folder.
    const BuildNames installed = MakeBuildNames("Trip", "Trip Show", "inst/", "exe/", "exe/", random);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(names.compileDir, dir_->Path("exe/Compile/"));
    QCOMPARE(names.workDir, names.compileDir);
    QCOMPARE(names.exeDir, dir_->Path("exe/"));
    QCOMPARE(names.systemFolder, dir_->Path());
    QCOMPARE(names.outputFile, dir_->Path("out/Trip.exe"));
    QCOMPARE(names.NewSettingsFile(), dir_->Path("exe/Compile/Trip Show.002"));
    QCOMPARE(installed.compileDir, dir_->Path("inst/Compile/"));
    QCOMPARE(installed.CompiledFile(), dir_->Path("Trip.exe"));
  }

  void twoPicturesOfOneNameGetTwoKeys() {
    BuildNames names = Names("/Out/setup.exe", "Beach");
    BuildProject project;
    // A real website and an author are both written to [Set], ahead of the picture and music keys.
    project.website = "http://www.example.com";
    project.author = "Jane";
    project.pictures = {dir_->Path("pics/A/sun.jpg"), dir_->Path("pics/B/sun.jpg")};
    project.music = {dir_->Path("music/rain.wav")};
    const SaverFiles files = WriteSaverFiles(names, project);
    QCOMPARE(files.pictures.size(), size_t(2));
    // Both pictures are kept, the second under sun-2.jpg, so the settings hold two keys.
    QCOMPARE(files.pictures[1].destName, std::string("sun-2.jpg"));
    QCOMPARE(
        dir_->Read("inst/Compile/Beach.002"),
        QByteArray("[Set]\nAuthor=Jane\nWebsite=http://www.example.com\n[Pictures]\nsun.jpg=1\nsun-2.jpg=1\n"
                   "[Music]\nrain.wav=1\n"));
  }

  // INI keys lose their edge blanks when read: such a file is installed under its name
  // without them, so that the key the saver reads names the file it finds.
  void blankEdgedNamesReachTheSaver() {
    // One name starts with a blank and another ends with a tab and a blank; trimmed, " sun.jpg"
    // collides with sun.jpg.
    dir_->Write("pics/A/ sun.jpg", "a");
    dir_->Write("pics/B/sea.gif\t ", "b");
    BuildProject project;
    project.website = "http://";
    project.pictures = {dir_->Path("pics/A/sun.jpg"), dir_->Path("pics/A/ sun.jpg"),
                        dir_->Path("pics/B/sea.gif\t ")};
    const BuildNames names = Names("/Out/setup.exe", "Beach");
    const QStringList lines = Lines(Script(names, project));
    // The blank-led picture collides after trimming, so it installs as sun-2.jpg.
    QVERIFY2(
        lines.contains(QString::fromStdString("Source:\"" + dir_->Path("pics/A/ sun.jpg") +
                                              "\"; DestDir: \"{app}\\sample\"; DestName: \"sun-2.jpg\"")),
        qPrintable(lines.join('\n')));
    // sea.gif collides with nothing, but it still gets a DestName because its trimmed name differs
    // from its file name.
    QVERIFY2(lines.contains(QString::fromStdString("Source:\"" + dir_->Path("pics/B/sea.gif\t ") +
                                                   "\"; DestDir: \"{app}\\sample\"; DestName: \"sea.gif\"")),
             qPrintable(lines.join('\n')));
    // The Pictures keys read back match the installed names, in the order the pictures were given.
    QCOMPARE(IniFile(names.NewSettingsFile()).ReadSection("Pictures"),
             (std::vector<std::string>{"sun.jpg", "sun-2.jpg", "sea.gif"}));
  }

  // Whatever a name or a path holds, the compiler's reader gets back what the builder
  // meant: the builder's quoting and the reader agree on every character a script line can
  // carry. The character goes into this machine's folders, the pictures' names (two of
  // one name, so that the second carries a DestName) and the saver's name, as far as the
  // builder lets a name hold it.
  void theCompilerReadsWhatTheBuilderWrote_data() {
    // Each row's text is placed into the folders, the picture names, the output path and the saver
    // name.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("quote") << QByteArray("\"");
    QTest::newRow("two quotes") << QByteArray("\"\"");
    QTest::newRow("apostrophe") << QByteArray("'");
    QTest::newRow("semicolon") << QByteArray("; Flags: isreadme");
    QTest::newRow("colon") << QByteArray(": ");
    QTest::newRow("equals") << QByteArray("=");
    QTest::newRow("opening brace") << QByteArray("{");
    QTest::newRow("closing brace") << QByteArray("}");
    QTest::newRow("two braces") << QByteArray("{{");
    QTest::newRow("a constant") << QByteArray("{app}");
    QTest::newRow("brackets") << QByteArray("[Files]");
    QTest::newRow("percent") << QByteArray("%d");
    QTest::newRow("dollar") << QByteArray("$HOME");
    QTest::newRow("command") << QByteArray("$(id)");
    QTest::newRow("backtick") << QByteArray("`id`");
    QTest::newRow("backslash") << QByteArray("\\");
    QTest::newRow("backslash before a quote") << QByteArray("\\\"");
    QTest::newRow("blanks at the edges") << QByteArray(" ");
    QTest::newRow("tab") << QByteArray("\t");
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa9\xe2\x80\x94\xf0\x9f\x8c\x85");
  }

  void theCompilerReadsWhatTheBuilderWrote() {
    QFETCH(QByteArray, text);
    const std::string t = text.toStdString();
    // The same text on both sides of "sun", so both pictures share one name and the second must be
    // renamed.
    const std::string picture = t + "sun" + t + ".jpg";
    const std::string first = dir_->Write("p" + t + "/A/" + picture, "a");
    const std::string second = dir_->Write("p" + t + "/B/" + picture, "b");
    // Filled by hand rather than by MakeBuildNames, so that every folder holds the text.
    BuildNames names;
    names.exeDir = dir_->Path("exe" + t + "/");
    names.systemFolder = dir_->Path("sys" + t + "/");
    names.compileDir = dir_->Path("inst/Compile/");
    names.workDir = dir_->Path("work" + t + "/");
    QVERIFY(QDir().mkpath(QString::fromStdString(names.workDir)));
    // The output's folder and base name both hold the text, to check outputdir and
    // OutputBaseFilename.
    names.outputFile = "/out" + t + "/set" + t + "up.exe";
    // A name the builder refuses never reaches a script.
    const std::string name = SaverNameOf("Sun" + t + "set", names.outputFile);
    // SaverNameProblem gives a reason when it refuses a name and nothing otherwise; a refused name
    // is replaced here by a plain one.
    names.newSaverName = SaverNameProblem(name) ? "Sunset" : name;
    BuildProject project;
    project.website = "http://";
    project.pictures = {first, second};
    project.readme = "Enjoy";
    const SaverFiles files = WriteSaverFiles(names, project);
    QCOMPARE(files.pictures.size(), size_t(2));
    // Both pictures share one file name, so the second must carry a new name.
    QVERIFY(files.pictures[1].renamed);

    std::string written;
    // Lines are joined with CRLF, as WriteInstallScript writes them to temp.iss.
    for (const auto& line : ScriptLines(names, files)) written += line + "\r\n";
    using namespace dorix::installer;
    SetupScript script;
    // A parse error fails the test and shows the whole script that was written.
    try {
      script = ParseSetupScript(written);
    } catch (const ScriptError& e) {
      QFAIL(qPrintable(QString::fromStdString(std::string(e.what()) + " in\n" + written)));
    }
    const Places places = Places::FromEnvironment();
    // Values written for the installing machine hold constants such as {sys}; Expand resolves them
    // with this environment's folders before they are compared.
    const auto expanded = [&places](const std::string& value) { return places.Expand(value); };
    const std::string& saver = names.newSaverName;
    QCOMPARE(expanded(script.appName), saver);
    QCOMPARE(expanded(script.appVerName), saver);
    // The default folder sits under a constant, so only its last part must equal the saver name.
    QCOMPARE(dorix::FileNamePart(expanded(script.defaultDirName)), saver);
    QCOMPARE(expanded(script.defaultGroupName), saver);
    QCOMPARE(script.outputDir, dorix::FolderPart(names.outputFile));
    QCOMPARE(script.outputBaseFilename, dorix::FileBaseName(names.outputFile));
    // Sources are this machine's, taken as they are; names on the installing machine are
    // read with their constants.
    std::map<std::string, std::string> installedAs;
    // An entry without DestName is installed under its source's file name.
    for (const FileEntry& f : script.files)
      installedAs[f.source] = f.destName.empty() ? dorix::FileNamePart(f.source) : expanded(f.destName);
    // Every source the build lists, mapped to the name it must be installed under; the saver
    // program is renamed after the new saver, and any extra or missing entry fails the comparison.
    const std::map<std::string, std::string> meant = {
        {names.exeDir + "DorixSaver.scr", names.NewSaverFile()},
        {names.exeDir + "DorixSaver.001", "DorixSaver.001"},
        {first, files.pictures[0].destName},
        {second, files.pictures[1].destName},
        {names.workDir + "Readme.txt", "Readme.txt"},
        {names.NewSettingsFile(), dorix::FileNamePart(names.NewSettingsFile())}};
    QCOMPARE(installedAs, meant);
    QCOMPARE(script.registry.size(), size_t(1));
    QCOMPARE(expanded(script.registry[0].subkey), "Software\\Quillon\\" + saver);
    QCOMPARE(dorix::FileNamePart(expanded(script.icons[0].name)), saver);
    QCOMPARE(dorix::FileNamePart(expanded(script.icons[0].filename)), names.NewSaverFile());
    // The compiler hands the installer the script it read, written again: the same once more.
    QCOMPARE(FormatSetupScript(ParseSetupScript(FormatSetupScript(script))), FormatSetupScript(script));
  }

  // Settings keys match ignoring case: Sun.jpg and sun.jpg would be one key, and the
  // saver would find one picture where two were installed.
  void namesEqualButForCaseStayApart_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Both orders, so that whichever picture comes second is the one renamed, whatever its case.
    QTest::newRow("Sun.jpg, then sun.jpg") << "pics/A/Sun.jpg"
                                           << "pics/B/sun.jpg";
    QTest::newRow("sun.jpg, then Sun.jpg") << "pics/B/sun.jpg"
                                           << "pics/A/Sun.jpg";
  }

  void namesEqualButForCaseStayApart() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Sun.jpg is added beside init's sun.jpg, so folder A holds both names on a case-sensitive
    // file system.
    dir_->Write("pics/A/Sun.jpg", "a");
    BuildProject project;
    project.website = "http://";
    project.pictures = {dir_->Path(first.toStdString()), dir_->Path(second.toStdString())};
    const BuildNames names = Names("/Out/setup.exe", "Beach");
    const std::vector<std::string> lines = WriteInstallScript(names, project);
    const IniFile settings(names.NewSettingsFile());
    const auto keys = settings.ReadSectionValues("Pictures");
    QCOMPARE(keys.size(), size_t(2));
    QCOMPARE(QString::fromStdString(keys[0].first), first.section('/', -1));
    // The second picture keeps its own case and gets -2 before the extension, for example Sun.jpg
    // becomes Sun-2.jpg.
    QCOMPARE(QString::fromStdString(keys[1].first), second.section('/', -1).replace(".jpg", "-2.jpg"));
    const QStringList script = Lines(lines);
    QVERIFY(script.contains(
        QString::fromStdString("Source:\"" + project.pictures[0] + "\"; DestDir: \"{app}\\sample\"")));
    // Only the renamed picture carries a DestName, and it equals the key written to the settings.
    QVERIFY2(script.contains(QString::fromStdString("Source:\"" + project.pictures[1] +
                                                    "\"; DestDir: \"{app}\\sample\"; DestName: \"" +
                                                    keys[1].first + "\"")),
             qPrintable(script.join('\n')));
  }

  // The names the pipeline cannot take, each with its reason; the rest pass.
  void saverNames_data() {
    QTest::addColumn<QString>("name");
    // Each row's text must appear in the refusal, and an empty one means the name is accepted.
    QTest::addColumn<QString>("reason");  // a part of the reason; empty: accepted
    QTest::newRow("plain") << "My Photo Show"
                           << "";
    QTest::newRow("apostrophe and shell") << "Mom's $(Photos) `x`"
                                          << "";
    QTest::newRow("dots inside") << "a.b..c"
                                 << "";
    QTest::newRow("three dots") << "..."
                                << "";
    // 200 bytes is the limit and still passes; 201 is refused.
    QTest::newRow("200 bytes") << QString(200, 'x') << "";
    QTest::newRow("Uninstaller") << "Uninstaller"
                                 << "";
    QTest::newRow("201 bytes") << QString(201, 'x') << "longer than 200 bytes";
    // Each é takes two bytes in UTF-8, so 100 of them plus x make 201 bytes even though there are
    // only 101 characters.
    QTest::newRow("200 bytes of UTF-8 and more") << QString(100, QChar(0x00e9)) + "x"
                                                 << "longer than 200 bytes";
    QTest::newRow("[") << "My [Show"
                       << "[ or ]";
    QTest::newRow("]") << "Show]"
                       << "[ or ]";
    QTest::newRow(".") << "."
                       << ". or ..";
    QTest::newRow("..") << ".."
                        << ". or ..";
    QTest::newRow("%") << "100% Sun"
                       << "holds %";
    // The refusal ignores case; these names would meet the Uninstall and Readme icons in the same
    // group, while Uninstaller passes.
    QTest::newRow("Uninstall") << "Uninstall"
                               << "\"Uninstall\" entry";
    QTest::newRow("uninstall") << "uNINSTALL"
                               << "\"Uninstall\" entry";
    QTest::newRow("Readme") << "README"
                            << "\"Readme\" entry";
    // Tabs and line breaks are refused, so a name cannot open a new script line or section.
    QTest::newRow("tab") << "Sun\tSea"
                         << "control character";
    QTest::newRow("line break") << "Sun\n[Files]"
                                << "control character";
  }

  void saverNames() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The optional holds the reason when the name is refused.
    const auto problem = SaverNameProblem(name.toStdString());
    QCOMPARE(problem.has_value(), !reason.isEmpty());
    if (problem) QVERIFY2(QString::fromStdString(*problem).contains(reason), problem->c_str());
  }

  // The installer never replaces a file the build uses, reached through a linked folder
  // too; other outputs are free.
  void outputNeverAFileTheBuildUses() {
    BuildProject project;
    project.pictures = {dir_->Path("pics/sea.gif")};
    IniFile working(dir_->Path("work.002"));
    project.working = &working;
    Random random(1);
    // Every case uses the same install and program folders, so only the output path varies.
    auto names = [&](const std::string& output) {
      return MakeBuildNames(output, "Beach", dir_->Path("inst/"), dir_->Path("exe/"), dir_->Path("exe/"),
                            random);
    };
    // via is a symbolic link to the compile folder, so via/dorixbuild.exe reaches the stub
    // compiler through another path.
    QVERIFY(QFile::link(QString::fromStdString(dir_->Path("inst/Compile")),
                        QString::fromStdString(dir_->Path("via"))));
    // MPR.DLL in the program folder counts as a file the build uses.
    dir_->Write("exe/MPR.DLL", "module");
    const struct {
      std::string output;
      std::string hit;
    } cases[] = {
        {dir_->Path("inst/Compile/dorixbuild"), dir_->Path("inst/Compile/dorixbuild.exe")},
        {dir_->Path("via/dorixbuild.exe"), dir_->Path("inst/Compile/dorixbuild.exe")},
        {dir_->Path("out/setup.exe"), ""},
        {dir_->Path("inst/Compile/other.exe"), ""},
    };
    for (const auto& c : cases) {
      const BuildNames n = names(c.output);
      // OwnFileAt gives the build file that the compiled output would replace, or nothing when
      // there is none.
      const auto hit = dorix::installer::OwnFileAt(n.CompiledFile(), FilesTheBuildUses(n, project));
      QCOMPARE(hit.value_or(""), c.hit);
    }
    // Every file of the build is in the list: each one, as an output, is refused.
    dir_->Write("inst/Compile/dorixsetup", "setup");
    dir_->Write("exe/DorixSaver.scr", "program");
    dir_->Write("exe/mpegdll.dll", "module");
    const BuildNames n = names(dir_->Path("out/setup.exe"));
    for (const std::string& file :
         {dir_->Path("inst/Compile/dorixsetup"), dir_->Path("exe/DorixSaver.scr"), dir_->Path("exe/MPR.DLL"),
          dir_->Path("exe/mpegdll.dll"), dir_->Path("pics/sea.gif"), dir_->Path("work.002")}) {
      // Clears the previous case's link so that link() can create the output again.
      QFile::remove(QString::fromStdString(n.CompiledFile()));
      QDir().mkpath(QString::fromStdString(dir_->Path("out")));
      // A hard link gives the output a different path to the same file, so a match here must come
      // from the file itself rather than from its path.
      QVERIFY(link(file.c_str(), n.CompiledFile().c_str()) == 0);
      QCOMPARE(dorix::installer::OwnFileAt(n.CompiledFile(), FilesTheBuildUses(n, project)).value_or(""),
               file);
    }
  }

  void anEmptiedWebsiteIsWritten() {
    BuildProject project;
    project.website = "";
    WriteSaverFiles(Names("/Out/setup.exe", "Beach"), project);
    QCOMPARE(dir_->Read("inst/Compile/Beach.002"), QByteArray("[Set]\nWebsite=\n"));
  }

  void unwritableWorkingFolder_data() {
    // Empty means the compile folder is made read-only; otherwise a folder is created where a work
    // file should go.
    QTest::addColumn<QString>("blocker");  // what stands in the way
    QTest::addColumn<QString>("message");
    // With the folder read-only, the settings file is the first write to fail.
    QTest::newRow("read-only folder") << ""
                                      << "Unable to write to %1Compile/Beach.002";
    QTest::newRow("readme is a folder") << "Readme.txt/"
                                        << "Cannot create file %1Compile/Readme.txt";
    QTest::newRow("script is a folder") << "temp.iss/"
                                        << "Cannot create file %1Compile/temp.iss";
  }

  void unwritableWorkingFolder() {
    QFETCH(QString, blocker);
    QFETCH(QString, message);
    const BuildNames names = Names("/Out/setup.exe", "Beach");
    if (blocker.isEmpty()) {
      // Removing write permission makes the first file creation in the compile folder fail.
      chmod(names.compileDir.c_str(), 0555);
    } else {
      QDir().mkpath(QString::fromStdString(names.compileDir) + blocker);
    }
    BuildProject project;
    IniFile working(dir_->Path("work.002"));
    project.working = &working;
    project.website = "http://";
    project.readme = "Hi";
    try {
      Script(names, project);
      QFAIL("no error");
    } catch (const std::exception& e) {
      // %1 stands for the install folder, so the message names the full path of the file that
      // could not be written.
      QCOMPARE(QString(e.what()), message.arg(QString::fromStdString(dir_->Path("inst/"))));
    }
    // Write permission is restored so that the scratch folder can be removed afterwards.
    chmod(names.compileDir.c_str(), 0755);
    // When the folder is read-only, no temp.iss may be left behind.
    QVERIFY(!QFile::exists(QString::fromStdString(names.ScriptFile())) || !blocker.isEmpty());
  }

  // An installed builder's folders are the system's: its compiler is found there, its
  // work files go to the user's cache folder, and the script takes the readme and the
  // settings file from there.
  void installedBuilderWorksInTheUsersCache() {
    // Redirects the user's cache folder into the scratch folder.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(dir_->Path("cache")));
    // Marks inst/ as the installed folder only while the names are made, and clears it afterwards
    // so later tests see the normal folders.
    dorix::platform::UseInstalledFolder(dir_->Path("inst/"));
    Random random(7);
    const BuildNames names = MakeBuildNames("/Out/setup", "Beach", dir_->Path("inst/"), dir_->Path("inst/"),
                                            dir_->Path("inst/"), random);
    dorix::platform::UseInstalledFolder("");
    // The work folder is the user's cache, not the installed compile folder.
    const std::string work = dir_->Path("cache/dorixsaver/Compile/");
    // The compiler is still taken from the installed folder.
    QCOMPARE(names.CompilerFile(), dir_->Path("inst/Compile/dorixbuild.exe"));
    QCOMPARE(names.ScriptFile(), work + "temp.iss");
    BuildProject project;
    project.readme = "Hi";
    const QStringList lines = Lines(Script(names, project));
    QVERIFY(lines.contains(
        QString::fromStdString("Source:\"" + work + "Readme.txt\"; DestDir: \"{app}\\\"; flags: isreadme")));
    QVERIFY(lines.contains(QString::fromStdString(
        "Source:\"" + work + "Beach.002\"; DestDir: \"{sys}\\\"; DestName: \"Beach.002\"")));
    // All three work files land in the cache.
    QCOMPARE(QDir(QString::fromStdString(work)).entryList(QDir::Files),
             (QStringList{"Beach.002", "Readme.txt", "temp.iss"}));
    // Nothing is written into the installed compile folder, where only the compiler stays.
    QCOMPARE(QDir(dir_->Path("inst/Compile").c_str()).entryList(QDir::Files), QStringList{"dorixbuild.exe"});
    // Cleanup deletes the work files from the cache as well.
    CleanUpBuildFiles(names);
    QCOMPARE(QDir(QString::fromStdString(work)).entryList(QDir::Files), QStringList{});
  }

  void cleanUpRemovesTheBuildFiles() {
    const BuildNames names = Names("/Out/setup.exe", "Beach");
    BuildProject project;
    project.readme = "Hi";
    Script(names, project);
    CleanUpBuildFiles(names);
    // Only the stub compiler, which the build does not write, remains.
    QCOMPARE(QDir(QString::fromStdString(names.compileDir)).entryList(QDir::Files),
             QStringList{"dorixbuild.exe"});
    // A second cleanup with nothing to delete must not fail.
    CleanUpBuildFiles(names);  // nothing left to delete
  }

  void progressLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("as");
    // Shown lines are trimmed; lines holding both brackets, or starting with "File: ", are hidden,
    // while a single bracket does not hide a line.
    QTest::newRow("trimmed") << "  Compressing  " << true << "Compressing";
    QTest::newRow("both brackets") << "[Files] section" << false << "";
    QTest::newRow("File: ") << "File: /a/b.jpg" << false << "";
    QTest::newRow("only [") << "a [ b" << true << "a [ b";
    QTest::newRow("only ]") << "a ] b" << true << "a ] b";
  }

  void progressLines() {
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(QString, as);
    // StatusLine gives the text to show, or nothing when the compiler line is hidden.
    const auto line = StatusLine(text.toStdString());
    QCOMPARE(line.has_value(), shown);
    if (shown) QCOMPARE(QString::fromStdString(*line), as);
  }
};

QTEST_GUILESS_MAIN(InstallScriptTest)
#include "InstallScriptTest.moc"
