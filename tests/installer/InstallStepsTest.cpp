#include <QtTest>

#include "installer/InstallPlan.h"
#include "platform/Registry.h"

using namespace dorix::installer;
using Action = InstallAction;

// The order of an installation, what a failure takes back and what of an earlier
// installation goes: decided from a plan and what the machine holds, written by hand
// here; nothing is read or written.
class InstallStepsTest : public QObject {
  Q_OBJECT

  static constexpr char kApp[] = "/h/apps/My Show";
  static constexpr char kSys[] = "/h/lib/dorixsaver";

  static InstallPlan Plan() {
    InstallPlan plan;
    plan.appName = "My Show";
    plan.appDir = kApp;
    const std::string sys = kSys;
    plan.files = {{"/p/files/1/DorixSaver.scr", sys + "/My Show.scr", 0755, false, false},
                  {"/p/files/2/DorixSaver.001", sys + "/DorixSaver.001", 0644, true, false},
                  {"/p/files/3/sun.jpg", std::string(kApp) + "/sample/sun.jpg", 0644, false, false},
                  {"/p/files/4/MPR.DLL", sys + "/MPR.DLL", 0755, false, false}};
    plan.registry = {{"Software\\Quillon\\My Show", "", kApp, true},
                     {"Software\\Quillon\\My Show", "x", "1", true}};
    plan.ini = {{"/h/config/other.ini", "s", "k", "v"}};
    plan.saver = SaverPlan{sys + "/My Show.scr", sys + "/MyShow~1.scr", sys + "/MyShow~1.scr"};
    plan.launchers = {{"/h/menu/My Show/My Show.desktop", "My Show", sys + "/My Show.scr", {}},
                      {"/h/menu/My Show/Uninstall.desktop", "Uninstall", plan.Uninstaller(), {"--ask"}}};
    return plan;
  }

  static std::vector<Action> Actions(const InstallSteps& steps) {
    std::vector<Action> out;
    for (const auto& s : steps.steps) out.push_back(s.action);
    return out;
  }

  static std::vector<std::string> Paths(const InstallSteps& steps, Action action) {
    std::vector<std::string> out;
    for (const auto& s : steps.steps)
      if (s.action == action) out.push_back(s.path);
    return out;
  }

 private slots:
  void initTestCase() {
    qputenv("HOME", "/h");
    qputenv("XDG_CONFIG_HOME", "/h/config");
    qputenv("XDG_DATA_HOME", "/h/data");
  }

  // The uninstaller and a record of everything about to be laid down come first; a
  // failure anywhere takes back all a new installation did.
  void aNewInstallation() {
    const InstallPlan plan = Plan();
    Earlier earlier;
    earlier.missingFolders = {kApp, std::string(kApp) + "/sample", "/h/menu/My Show"};
    const InstallSteps steps = StepsOf(plan, earlier);
    QCOMPARE(Actions(steps),
             (std::vector<Action>{Action::LayUninstaller, Action::WriteRecord, Action::LayFile,
                                  Action::LayFile, Action::LayFile, Action::LayFile, Action::SetRegistryValue,
                                  Action::SetRegistryValue, Action::SetIniValue, Action::LinkShortName,
                                  Action::MakeActiveSaver, Action::WriteLauncher, Action::WriteLauncher,
                                  Action::DropEmptyFolders, Action::WriteFinalRecord}));
    const InstallStep& first = steps.steps[0];
    QCOMPARE(first.folders, std::vector<std::string>{kApp});
    QCOMPARE(first.laid, std::vector<std::string>{plan.Uninstaller()});
    QCOMPARE(steps.steps[1].laid, std::vector<std::string>{plan.Record()});
    QCOMPARE(steps.steps[4].item, size_t(2));
    QCOMPARE(steps.steps[4].folders, std::vector<std::string>{std::string(kApp) + "/sample"});
    QCOMPARE(steps.steps[4].laid, std::vector<std::string>{std::string(kApp) + "/sample/sun.jpg"});
    QCOMPARE(steps.steps[6].laid, std::vector<std::string>{dorix::registry::FilePath()});
    QCOMPARE(steps.steps[9].laid, std::vector<std::string>{plan.saver->link});
    for (const auto& s : steps.steps)
      QCOMPARE(s.undone, s.action != Action::DropEmptyFolders && s.action != Action::WriteFinalRecord);

    const Manifest& record = steps.record;
    QCOMPARE(record.appName, std::string("My Show"));
    QCOMPARE(record.files, (std::vector<std::string>{
                               std::string(kSys) + "/My Show.scr", std::string(kApp) + "/sample/sun.jpg",
                               std::string(kSys) + "/MPR.DLL", plan.Uninstaller(), plan.saver->link,
                               plan.launchers[0].path, plan.launchers[1].path}));
    QCOMPARE(record.folders, earlier.missingFolders);
    QCOMPARE(record.registryKeys, std::vector<std::string>{"Software\\Quillon\\My Show"});
    QCOMPARE(record.saver, plan.saver->program);
    QCOMPARE(record.systemIniValue, plan.saver->systemIniValue);
  }

  // An upgrade takes nothing back (its record lists the old and the new, and the old
  // uninstaller stays); then it drops what only the earlier installation had, but not
  // what another saver still uses.
  void anUpgrade() {
    const InstallPlan plan = Plan();
    Earlier earlier;
    earlier.upgrading = true;
    const std::string oldPicture = std::string(kApp) + "/sample/old.jpg";
    const std::string shared = std::string(kSys) + "/mpegdll.dll";
    earlier.record.files = {std::string(kSys) + "/My Show.scr", oldPicture, shared, plan.Uninstaller()};
    earlier.files = earlier.record.files;
    earlier.record.folders = {kApp};
    earlier.record.registryKeys = {"software\\quillon\\MY SHOW", "Software\\Quillon\\Old"};
    earlier.record.saver = std::string(kSys) + "/My Show.scr";
    earlier.otherSaversFiles = {shared};
    earlier.missingFolders = {"/h/menu/My Show"};
    const InstallSteps steps = StepsOf(plan, earlier);
    for (const auto& s : steps.steps) QVERIFY(!s.undone);
    QCOMPARE(Paths(steps, Action::DropEarlierFile), std::vector<std::string>{oldPicture});
    QCOMPARE(Paths(steps, Action::DropEarlierKey), std::vector<std::string>{"Software\\Quillon\\Old"});
    QVERIFY(Paths(steps, Action::ForgetEarlierSaver).empty());
    // The drops come after everything is laid down, the final record last.
    const auto actions = Actions(steps);
    const auto firstDrop = std::find(actions.begin(), actions.end(), Action::DropEarlierFile);
    QVERIFY(std::find(firstDrop, actions.end(), Action::WriteLauncher) == actions.end());
    QCOMPARE(actions.back(), Action::WriteFinalRecord);
    // Until then the record lists the earlier files too, and keys ignoring case once.
    QCOMPARE(steps.record.files.front(), std::string(kSys) + "/My Show.scr");
    QVERIFY(std::find(steps.record.files.begin(), steps.record.files.end(), oldPicture) !=
            steps.record.files.end());
    QCOMPARE(steps.record.registryKeys,
             (std::vector<std::string>{"software\\quillon\\MY SHOW", "Software\\Quillon\\Old"}));
    QCOMPARE(steps.record.folders, (std::vector<std::string>{kApp, "/h/menu/My Show"}));
  }

  // The earlier saver of this name in other letter case stops being the active one
  // right after the record, before anything of the new one is laid down.
  void anEarlierSaverInOtherLetters() {
    Earlier earlier;
    earlier.upgrading = true;
    earlier.record.saver = std::string(kSys) + "/my show.scr";
    const InstallSteps steps = StepsOf(Plan(), earlier);
    QCOMPARE(steps.steps[2].action, Action::ForgetEarlierSaver);
    QCOMPARE(steps.steps[2].path, earlier.record.saver);
  }

  // Without a saver to make active, or with one under its own name, nothing of that.
  void noSaverNoShortName() {
    InstallPlan plan = Plan();
    plan.saver->link.clear();
    auto actions = Actions(StepsOf(plan, {}));
    QVERIFY(std::count(actions.begin(), actions.end(), Action::LinkShortName) == 0);
    QVERIFY(std::count(actions.begin(), actions.end(), Action::MakeActiveSaver) == 1);
    plan.saver.reset();
    actions = Actions(StepsOf(plan, {}));
    QVERIFY(std::count(actions.begin(), actions.end(), Action::MakeActiveSaver) == 0);
  }
};

QTEST_GUILESS_MAIN(InstallStepsTest)
#include "InstallStepsTest.moc"
