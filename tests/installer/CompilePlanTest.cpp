#include <QtTest>
#include <map>

#include "installer/CompilePlan.h"
#include "installer/Payload.h"

using namespace dorix::installer;

// What a compile decides before it writes anything, planned over a table of files
// instead of a file system.
class CompilePlanTest : public QObject {
  Q_OBJECT

  // The files "this machine" has (by the name they are asked for: the real finder's
  // ignoring of case is its own, tested end to end), and the runtime version its
  // carried folder holds.
  std::map<std::string, std::string> found_;
  std::string runtimeVersion_;

  CompileLookups Lookups() const {
    return {[this](const std::string& path) {
              const auto it = found_.find(path);
              return it == found_.end() ? std::string() : it->second;
            },
            [this](const std::string& folder) {
              return folder == "/prog/Compile/carried/" ? runtimeVersion_ : std::string();
            }};
  }

  static CompilerTools Tools() {
    CompilerTools tools;
    tools.compiler = "/prog/Compile/dorixbuild.exe";
    tools.setupProgram = "/prog/Compile/dorixsetup";
    tools.unpacker = "/prog/Compile/dorixunxz";
    tools.modulesFolder = "/prog/Compile/../";
    tools.carriedFolder = "/prog/Compile/carried";
    return tools;
  }

  static std::string Carried(const std::string& name) { return "/prog/Compile/carried/programs/" + name; }

  static SetupScript Script() {
    SetupScript script;
    script.appName = "Beach";
    script.defaultDirName = "{pf}\\Beach";
    FileEntry saver;
    saver.line = 9;
    saver.source = "/prog/DorixSaver.scr";
    saver.destDir = "{sys}\\";
    saver.destName = "Beach.scr";
    FileEntry picture;
    picture.line = 10;
    picture.source = "pics/Sun.JPG";  // relative: to the script's folder
    picture.destDir = "{app}\\sample";
    FileEntry program;  // a program under a picture's name
    program.line = 11;
    program.source = "/pics/tool.jpg";
    program.destDir = "{app}";
    FileEntry tune;
    tune.line = 12;
    tune.source = "/music/Waltz.MID";
    tune.destDir = "{app}\\sample";
    script.files = {saver, picture, program, tune};
    return script;
  }

 private slots:
  void init() {
    found_ = {{"/prog/DorixSaver.scr", "/prog/DorixSaver.scr"},
              {"/c/pics/Sun.JPG", "/c/pics/Sun.JPG"},
              {"/pics/tool.jpg", "/pics/tool.jpg"},
              {"/music/Waltz.MID", "/music/Waltz.MID"},
              {"/prog/Compile/dorixsetup", "/prog/Compile/dorixsetup"},
              {"/prog/Compile/dorixunxz", "/prog/Compile/dorixunxz"}};
    for (const char* module : kSaverModules)
      found_[std::string("/prog/Compile/../") + module] = std::string("/prog/") + module;
    for (const char* name : {"DorixSaver.scr", "PASSWORD.CPL", "MPR.DLL", "dorixidle", "dorixsetup"})
      found_[Carried(name)] = Carried(name);
    runtimeVersion_ = "qt6.4.2-glibc2.36-0123456789ab";
  }

  // The script's files in order, then the modules, each in a numbered folder: the
  // saver's own programs as they were made to travel, packed; pictures and music stored
  // as they are, whatever they hold; the rest packed. The runtime goes along, with the
  // SoundFont for the MIDI tune.
  void filesAndHowTheyAreCarried() {
    const CompilePlan plan = PlanCompile(Script(), "/c/temp.iss", Tools(), Lookups());
    QVERIFY(!plan.refused);
    struct Expected {
      const char* from;
      const char* rel;
      Storage storage;
      bool program;
    };
    const std::string scr = Carried("DorixSaver.scr"), cpl = Carried("PASSWORD.CPL"),
                      mpr = Carried("MPR.DLL"), idle = Carried("dorixidle");
    const Expected expected[] = {{scr.c_str(), "files/1/DorixSaver.scr", Storage::Packed, true},
                                 {"/c/pics/Sun.JPG", "files/2/Sun.JPG", Storage::Stored, false},
                                 {"/pics/tool.jpg", "files/3/tool.jpg", Storage::Stored, false},
                                 {"/music/Waltz.MID", "files/4/Waltz.MID", Storage::Packed, false},
                                 {cpl.c_str(), "files/5/PASSWORD.CPL", Storage::Packed, true},
                                 {mpr.c_str(), "files/6/MPR.DLL", Storage::Packed, true},
                                 {idle.c_str(), "files/7/dorixidle", Storage::Packed, true}};
    QCOMPARE(plan.files.size(), std::size(expected));
    for (size_t i = 0; i < plan.files.size(); ++i) {
      QCOMPARE(plan.files[i].from, std::string(expected[i].from));
      QCOMPARE(plan.files[i].rel, std::string(expected[i].rel));
      QVERIFY2(plan.files[i].storage == expected[i].storage, expected[i].rel);
      QCOMPARE(plan.files[i].program, expected[i].program);
    }
    // The installer's own script: Sources in the payload, the modules into {sys}, and
    // nothing of where the builder keeps its installers.
    QCOMPARE(plan.packed.files.size(), plan.files.size());
    for (size_t i = 0; i < plan.files.size(); ++i) QCOMPARE(plan.packed.files[i].source, plan.files[i].rel);
    QCOMPARE(plan.packed.files[0].destName, std::string("Beach.scr"));
    QCOMPARE(plan.packed.files[5].destDir, std::string("{sys}\\"));
    QVERIFY(plan.packed.outputDir.empty() && plan.packed.outputBaseFilename.empty());
    QCOMPARE(plan.packed.appName, std::string("Beach"));
    QCOMPARE(plan.setupProgram, Carried("dorixsetup"));
    QCOMPARE(plan.runtimeVersion, runtimeVersion_);
    QCOMPARE(plan.runtime, "/prog/Compile/carried/runtime/" + runtimeVersion_);
    QVERIFY(plan.soundFont);
    // Never to be replaced by the output.
    QCOMPARE(plan.own, (std::vector<std::string>{"/prog/Compile/dorixbuild.exe", "/prog/Compile/dorixsetup",
                                                 Carried("dorixsetup"), "/prog/Compile/dorixunxz",
                                                 "/c/temp.iss", scr, "/c/pics/Sun.JPG", "/pics/tool.jpg",
                                                 "/music/Waltz.MID", cpl, mpr, idle}));
    // Without MIDI music, no SoundFont.
    SetupScript quiet = Script();
    quiet.files.pop_back();
    QVERIFY(!PlanCompile(quiet, "/c/temp.iss", Tools(), Lookups()).soundFont);
  }

  // The steps: the output folder checked before the private folder is made, every file
  // staged before the lists, and the installer put in place last, once checked.
  void steps() {
    const CompilePlan plan = PlanCompile(Script(), "/c/temp.iss", Tools(), Lookups());
    std::vector<CompileStep> order;
    std::vector<size_t> staged;
    for (const auto& at : plan.steps) {
      if (at.step == CompileStep::Stage) staged.push_back(at.file);
      if (order.empty() || order.back() != at.step) order.push_back(at.step);
    }
    QCOMPARE(order, (std::vector<CompileStep>{
                        CompileStep::CheckOutputFolder, CompileStep::OpenWorkspace, CompileStep::Stage,
                        CompileStep::StageSetupProgram, CompileStep::StageRuntime, CompileStep::WriteLists,
                        CompileStep::Compress, CompileStep::ReserveOutput, CompileStep::MakeInstaller,
                        CompileStep::CheckComplete, CompileStep::PutInPlace}));
    QCOMPARE(staged, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}));
  }

  void output_data() {
    QTest::addColumn<QString>("scriptPath");
    QTest::addColumn<QString>("outputDir");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("output");
    QTest::newRow("defaults: the script's folder, setup") << "/c/temp.iss"
                                                          << ""
                                                          << ""
                                                          << "/c/setup.exe";
    QTest::newRow("absolute folder") << "/c/temp.iss"
                                     << "/out"
                                     << "Beach"
                                     << "/out/Beach.exe";
    QTest::newRow("relative folder") << "/c/temp.iss"
                                     << "out/"
                                     << "Beach"
                                     << "/c/out/Beach.exe";
    QTest::newRow("relative script") << "c/temp.iss"
                                     << "out"
                                     << "a.b"
                                     << "c/out/a.b.exe";
  }

  void output() {
    QFETCH(QString, scriptPath);
    QFETCH(QString, outputDir);
    QFETCH(QString, base);
    QFETCH(QString, output);
    SetupScript script = Script();
    script.files.clear();
    script.outputDir = outputDir.toStdString();
    script.outputBaseFilename = base.toStdString();
    const CompilePlan plan = PlanCompile(script, scriptPath.toStdString(), Tools(), Lookups());
    QVERIFY(!plan.refused);
    QCOMPARE(QString::fromStdString(plan.output), output);
    QVERIFY(plan.outputDir.ends_with("/"));
  }

  // The name the installer shows: AppVerName, else AppName, its doubled braces made one,
  // and quoted for the shell that reads makeself's header.
  void label() {
    SetupScript script = Script();
    script.appName = "Sun {{x} $(id)";
    QCOMPARE(PlanCompile(script, "/c/temp.iss", Tools(), Lookups()).label, std::string("Sun {x} \\$(id)"));
    script.appVerName = "Sun 2";
    QCOMPARE(PlanCompile(script, "/c/temp.iss", Tools(), Lookups()).label, std::string("Sun 2"));
  }

  // The first of them wins, with the compiler's final code.
  void refusals_data() {
    QTest::addColumn<QString>("missing");  // a file this machine lacks
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("source") << "/c/pics/Sun.JPG"
                            << "" << int(kMissingSource) << "Line 10: source file not found: /c/pics/Sun.JPG";
    QTest::newRow("module") << "/prog/Compile/../MPR.DLL"
                            << "" << int(kMissingSource) << "module not found: /prog/Compile/../MPR.DLL";
    QTest::newRow("setup program") << "/prog/Compile/dorixsetup"
                                   << "" << int(kMissingSource)
                                   << "setup program not found: /prog/Compile/dorixsetup";
    QTest::newRow("a program's travelling copy")
        << QString::fromStdString(Carried("MPR.DLL")) << "" << int(kMissingSource)
        << "the copy of /prog/MPR.DLL made to travel is missing from /prog/Compile/carried/programs (build "
           "the "
           "program's targets again)";
    QTest::newRow("the runtime")
        << "runtime"
        << "" << int(kMissingSource)
        << "the runtime that savers carry is missing from /prog/Compile/carried/ (build "
           "the program's targets again)";
    QTest::newRow("a folder in the base name")
        << ""
        << "a/b" << int(kScriptFailed) << "OutputBaseFilename holds a folder: a/b";
    QTest::newRow("missing before a bad name")
        << "/pics/tool.jpg"
        << "a/b" << int(kMissingSource) << "Line 11: source file not found: /pics/tool.jpg";
  }

  void refusals() {
    QFETCH(QString, missing);
    QFETCH(QString, base);
    QFETCH(int, code);
    QFETCH(QString, message);
    found_.erase(missing.toStdString());
    if (missing == "runtime") runtimeVersion_.clear();
    SetupScript script = Script();
    script.outputBaseFilename = base.toStdString();
    const CompilePlan plan = PlanCompile(script, "/c/temp.iss", Tools(), Lookups());
    QVERIFY(plan.refused);
    QCOMPARE(plan.refused->code, code);
    QCOMPARE(QString::fromStdString(plan.refused->message), message);
    QVERIFY(plan.steps.empty());
  }
};

QTEST_GUILESS_MAIN(CompilePlanTest)
#include "CompilePlanTest.moc"
