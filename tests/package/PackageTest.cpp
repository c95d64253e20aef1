// The Debian package as `make package` writes it: the files it holds and their modes,
// its control fields, what lintian, desktop-file-validate and appstreamcli say of it,
// its programs starting from where it puts them, and the same bytes again from a
// second build tree of the same sources.
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <map>

#include "activation/WatcherAutostart.h"
#include "media/MediaKinds.h"
#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::SourceDir;

namespace {

// code stays -1 unless the program ran to a normal exit, so a start failure, timeout or crash all
// fail checks on code.
struct Run {
  int code = -1;
  QString out;
  QString err;
  // Output and errors are joined so failure messages show both.
  QString All() const { return out + err; }
};

// Waits up to 30 s for a start, then timeoutMs for the end. On a timeout the process is killed and
// reaped, and whatever it wrote is still collected.
Run RunIn(const QString& folder, const QString& program, const QStringList& args, int timeoutMs,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessEnvironment(env);
  p.start(program, args);
  Run r;
  if (!p.waitForStarted(30000)) {
    r.err = program + ": " + p.errorString();
    return r;
  }
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    r.err = program + " did not end in time\n";
  } else if (p.exitStatus() == QProcess::NormalExit) {
    r.code = p.exitCode();
  }
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err += QString::fromUtf8(p.readAllStandardError());
  return r;
}

// pipefail makes a pipeline fail when any stage fails. Without it, "dpkg-deb … | tar" would report
// only tar's status. Runs in the test's current folder.
Run Sh(const QString& script, int timeoutMs = 120000,
       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  return RunIn(QDir::currentPath(), "bash", {"-c", "set -o pipefail; " + script}, timeoutMs, env);
}

// Wraps s in single quotes for bash, turning each ' into '\'' (close, escaped quote, reopen): it's
// becomes 'it'\''s'.
QString Quoted(const QString& s) {
  QString q = s;
  q.replace('\'', "'\\''");
  return '\'' + q + '\'';
}

// One entry of the package's data: "f 0644", "d 0755", "l -> target".
using Listing = std::map<QString, QString>;

// What the package holds apart from its folders, and how. Written out here, apart from
// the install table, so that a file that goes missing or lands elsewhere shows.
const Listing& Expected() {
  // Built once, on first use. The runtime archives therefore come from the build folder as it
  // stands at that moment.
  static const Listing files = [] {
    // Links hold their targets as tar prints them, relative to the link's folder.
    Listing listed = {
        {"usr/bin/dorixsaver", "l -> ../lib/dorixsaver/dorixsaver"},
        {"usr/bin/dorixtool", "f 0755"},
        {"usr/bin/dorixidle", "l -> ../lib/dorixsaver/dorixidle"},
        {"usr/lib/dorixsaver/dorixidle", "f 0755"},
        {"usr/lib/dorixsaver/dorixsaver", "f 0755"},
        {"usr/lib/dorixsaver/DorixSaver.scr", "l -> dorixsaver"},
        {"usr/lib/dorixsaver/DorixSaver.001", "f 0644"},
        {"usr/lib/dorixsaver/DorixSaver.003", "f 0644"},
        {"usr/lib/dorixsaver/mpegdll.dll", "f 0644"},
        {"usr/lib/dorixsaver/PASSWORD.CPL", "f 0644"},
        {"usr/lib/dorixsaver/MPR.DLL", "f 0644"},
        {"usr/lib/dorixsaver/Compile/dorixbuild.exe", "f 0755"},
        {"usr/lib/dorixsaver/Compile/dorixsetup", "f 0755"},
        {"usr/lib/dorixsaver/Compile/dorixunxz", "f 0755"},
        {"usr/lib/dorixsaver/dorixvideo.so", "f 0644"},
        {"usr/lib/dorixsaver/t1.jpg", "l -> ../../share/dorixsaver/t1.jpg"},
        {"usr/lib/dorixsaver/t2.jpg", "l -> ../../share/dorixsaver/t2.jpg"},
        {"usr/lib/dorixsaver/sample", "l -> ../../share/dorixsaver/demo"},
        {"usr/lib/dorixsaver/demo-project.dor", "l -> ../../share/dorixsaver/demo-project.dor"},
        {"usr/lib/dorixsaver/manual", "l -> ../../share/dorixsaver/manual"},
        {"usr/share/dorixsaver/manual/index.html", "f 0644"},
        {"usr/share/doc/dorixsaver/manual/index.html", "f 0644"},
        {"usr/lib/dorixsaver/dorixsaver.002", "l -> ../../share/dorixsaver/demo-project.dor"},
        {"usr/share/dorixsaver/t1.jpg", "f 0644"},
        {"usr/share/dorixsaver/t2.jpg", "f 0644"},
        {"usr/share/dorixsaver/demo-project.dor", "f 0644"},
        {"usr/share/dorixsaver/demo/Demo.dor", "f 0644"},
        {"usr/share/dorixsaver/demo/Sunset.jpg", "f 0644"},
        {"usr/share/dorixsaver/demo/Lagoon.jpg", "f 0644"},
        {"usr/share/dorixsaver/demo/Meadow.gif", "f 0644"},
        {"usr/share/dorixsaver/demo/Dusk.bmp", "f 0644"},
        {"usr/share/dorixsaver/demo/Tune.mid", "f 0644"},
        {"usr/share/applications/example.mavro_saver.DorixSaver.desktop", "f 0644"},
        {"usr/share/applications/dorixsaver-screen-saver.desktop", "f 0644"},
        {"usr/share/metainfo/example.mavro_saver.DorixSaver.metainfo.xml", "f 0644"},
        {"usr/share/icons/hicolor/48x48/apps/dorixsaver.png", "f 0644"},
        {"usr/share/icons/hicolor/256x256/apps/dorixsaver.png", "f 0644"},
        {"usr/share/icons/hicolor/scalable/apps/dorixsaver.svg", "f 0644"},
        {"usr/share/man/man1/dorixsaver.1.gz", "f 0644"},
        {"usr/share/man/man1/dorixtool.1.gz", "f 0644"},
        {"usr/share/man/man1/dorixidle.1.gz", "f 0644"},
        {"usr/share/bash-completion/completions/dorixtool", "f 0644"},
        {"usr/share/doc/dorixsaver/copyright", "f 0644"},
        {"usr/share/doc/dorixsaver/changelog.gz", "f 0644"},
        {"usr/share/lintian/overrides/dorixsaver", "f 0644"},
    };
    // What installers carry: the programs made to travel (data until an installation
    // binds them) and the runtime's archives, named after its version.
    for (const char* program :
         {"DorixSaver.scr", "mpegdll.dll", "PASSWORD.CPL", "MPR.DLL", "dorixidle", "dorixsetup"})
      listed[QString("usr/lib/dorixsaver/Compile/carried/programs/") + program] = "f 0644";
    // Every *.tar.xz the build left in carried/runtime is expected in the package. If there are
    // none, nothing is added.
    for (const QString& archive : QDir(QString::fromStdString(BuildDir() + "/Compile/carried/runtime"))
                                      .entryList({"*.tar.xz"}, QDir::Files))
      listed["usr/lib/dorixsaver/Compile/carried/runtime/" + archive] = "f 0644";
    return listed;
  }();
  return files;
}

}  // namespace

// initTestCase packs and unpacks once, and every later case reads deb_ and tree_.
class PackageTest : public QObject {
  Q_OBJECT

  QString deb_;       // the package `make package` writes
  // Root of the package's data as dpkg-deb extracts it. Package paths are joined onto it without a
  // leading slash.
  QString tree_;      // its data, unpacked
  // Seconds since the epoch, from git's %ct.
  qint64 epoch_ = 0;  // the commit's time
  dorix::test::Scratch scratch_;

  // The package of a build tree, packed afresh: its path, or empty with the reason.
  QString Pack(const QString& build, const QProcessEnvironment& env, QString& why) {
    const Run r = RunIn(build, "cmake", {"--build", build, "--target", "deb"}, 600000, env);
    const QStringList debs = QDir(build).entryList({"dorixsaver_*.deb"}, QDir::Files);
    if (r.code != 0 || debs.size() != 1) {
      why = QString("packing %1 failed (%2): %3").arg(build).arg(debs.join(' ')).arg(r.All().right(3000));
      return {};
    }
    return build + "/" + debs.first();
  }

  QString Unpacked(const QString& path) const { return tree_ + "/" + path; }

 private slots:
  void initTestCase() {
    // The commit time comes first, because the second build and the time check both compare
    // against it.
    const Run head = Sh("git -C " + Quoted(QString::fromStdString(SourceDir())) + " log -1 --format=%ct");
    QVERIFY2(head.code == 0, qPrintable(head.All()));
    epoch_ = head.out.trimmed().toLongLong();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SOURCE_DATE_EPOCH");  // the commit's time, as `make package` takes it
    QString why;
    deb_ = Pack(QString::fromStdString(BuildDir()), env, why);
    QVERIFY2(!deb_.isEmpty(), qPrintable(why));
    tree_ = QString::fromStdString(scratch_.Path("data"));
    // Extracts only the data archive, not the control files.
    const Run x = Sh("dpkg-deb -x " + Quoted(deb_) + " " + Quoted(tree_));
    QVERIFY2(x.code == 0, qPrintable(x.All()));
  }

  void fileNameAndControlFields() {
    const Run arch = Sh("dpkg --print-architecture");
    // The name joins package, version and the host's dpkg architecture.
    QCOMPARE(QFileInfo(deb_).fileName(),
             QString("dorixsaver_%1_%2.deb").arg(DORIX_VERSION, arch.out.trimmed()));
    const Run f = Sh("dpkg-deb -f " + Quoted(deb_));
    QCOMPARE(f.code, 0);
    std::map<QString, QString> fields;
    QString last;
    // A line starting with a space continues the previous field and is appended with its newline.
    // Any other line splits at its first colon, so values that hold colons stay whole.
    for (const QString& line : f.out.split('\n', Qt::SkipEmptyParts)) {
      if (line.startsWith(' ')) {
        fields[last] += '\n' + line;
      } else {
        last = line.section(':', 0, 0);
        fields[last] = line.section(':', 1).trimmed();
      }
    }
    QCOMPARE(fields["Package"], QString("dorixsaver"));
    QCOMPARE(fields["Version"], QString(DORIX_VERSION));
    QCOMPARE(fields["Architecture"], arch.out.trimmed());
    QCOMPARE(fields["Section"], QString("x11"));
    QCOMPARE(fields["Priority"], QString("optional"));
    // A name, a space, then an address in angle brackets holding one @ and no spaces.
    QVERIFY(fields["Maintainer"].contains(QRegularExpression("^.+ <[^@ ]+@[^@ ]+>$")));
    // Installed-Size is in KiB, so this checks for more than about a megabyte installed.
    QVERIFY(fields["Installed-Size"].toInt() > 1000);
    QVERIFY(fields["Description"].startsWith("slide-show screen-saver builder"));
    // The libraries from dpkg-shlibdeps, with versions, besides the tools the build runs.
    const QString depends = fields["Depends"];
    for (const char* dependency :
         {"makeself", "libc6 (>=", "libqt6widgets6 (>=", "libmpg123-0 (>=", "libsdl2-2.0-0 (>=", "libavcodec",
          // the picture kinds' decoders and colour profiles
          "libpng16-16 (>=", "libwebp7 (>=", "libheif1 (>=", "liblcms2-2 (>=",
          // the idle watcher's event loop and bus, Wayland and X11 idle sources
          "libsystemd0 (>=", "libwayland-client0 (>=", "libxcb-screensaver0"})
      QVERIFY2(depends.contains(dependency), qPrintable(dependency + (" not in " + depends)));
    // A leftover ${…} would be a substitution variable that was never filled in.
    QVERIFY2(!depends.contains("${"), qPrintable(depends));
    QVERIFY(fields["Recommends"].contains("timgm6mb-soundfont"));
    // No maintainer scripts: removing the package leaves nothing in dpkg's records.
    const Run control = Sh("dpkg-deb --ctrl-tarfile " + Quoted(deb_) + " | tar -t");
    // Exactly these three entries: no preinst, postinst, prerm or postrm.
    QCOMPARE(control.out.split('\n', Qt::SkipEmptyParts), (QStringList{"./", "./control", "./md5sums"}));
  }

  void filesAndTheirModes() {
    // Numeric owners let the check read uid and gid without name lookup.
    const Run t = Sh("dpkg-deb --fsys-tarfile " + Quoted(deb_) + " | tar -tv --numeric-owner");
    QCOMPARE(t.code, 0);
    Listing files;
    QStringList folders;
    // Captures: type letter, nine permission letters, uid, gid, then the path after "./" and an
    // optional link target. Size, date and time are skipped.
    const QRegularExpression entry(R"(^(\S)(\S{9}) (\d+)/(\d+) +\d+ \S+ \S+ \./(.*?)(?: -> (.*))?$)");
    for (const QString& line : t.out.split('\n', Qt::SkipEmptyParts)) {
      const QRegularExpressionMatch m = entry.match(line);
      QVERIFY2(m.hasMatch(), qPrintable(line));
      // Every entry must belong to uid 0 and gid 0.
      QVERIFY2(m.captured(3) == "0" && m.captured(4) == "0", qPrintable("not root's: " + line));
      QString mode;
      for (int i = 0; i < 3; ++i) {
        const QString rwx = m.captured(2).mid(i * 3, 3);
        // Each rwx triple becomes one octal digit: "rwxr-xr-x" gives 7, 5, 5, so "755".
        mode += QString::number((rwx[0] == 'r' ? 4 : 0) + (rwx[1] == 'w' ? 2 : 0) + (rwx[2] == 'x' ? 1 : 0));
      }
      const QString kind = m.captured(1);
      if (kind == "d") {
        QVERIFY2(mode == "755", qPrintable(line));
        folders << m.captured(5);
      } else if (kind == "l") {
        files[m.captured(5)] = "l -> " + m.captured(6);
      } else {
        QVERIFY2(kind == "-", qPrintable(line));
        // Regular files get "f 0" and the mode, for example "f 0644", matching Expected's form.
        files[m.captured(5)] = "f 0" + mode;
      }
    }
    // The check runs both ways: every expected entry is there with the same kind and mode, and
    // every packaged entry is expected.
    for (const auto& [path, how] : Expected())
      QVERIFY2(files.count(path) && files.at(path) == how,
               qPrintable(path + ": " + (files.count(path) ? files.at(path) : "missing") + ", not " + how));
    for (const auto& [path, how] : files)
      QVERIFY2(Expected().count(path), qPrintable("not expected: " + path + " " + how));
    // Every folder holds something of ours: none is left empty on the system.
    for (const QString& folder : folders)
      QVERIFY2(folder.isEmpty() || std::any_of(files.begin(), files.end(),
                                               [&](const auto& f) { return f.first.startsWith(folder); }),
               qPrintable("empty folder " + folder));
    // The links of the installed program lead to files the package has.
    for (const auto& [path, how] : Expected())
      if (how.startsWith('l')) QVERIFY2(QFileInfo(Unpacked(path)).exists(), qPrintable("dangling " + path));
  }

  void timesAreTheCommits() {
    // With full times, fields 4 and 5 are date and time. sort -u leaves one line only if every
    // entry has the same time.
    const Run t = Sh("dpkg-deb --fsys-tarfile " + Quoted(deb_) +
                     " | tar -tv --full-time | awk '{print $4\" \"$5}' | sort -u");
    QCOMPARE(t.code, 0);
    // Formatted in local time, as tar prints its times, so both sides use the same zone.
    const QString commit = QDateTime::fromSecsSinceEpoch(epoch_).toString("yyyy-MM-dd hh:mm:ss");
    QCOMPARE(t.out.trimmed(), commit);
  }

  void lintianFindsNoErrorOrWarning() {
    // --fail-on makes the exit code fail on any error or warning. The output is checked too, for
    // lines tagged E: or W:.
    const Run l =
        RunIn(tree_, "lintian", {"--fail-on", "error,warning", "--tag-display-limit", "0", deb_}, 600000);
    QVERIFY2(l.code == 0, qPrintable(l.All()));
    QVERIFY2(!l.out.contains(QRegularExpression("^[EW]: ", QRegularExpression::MultilineOption)),
             qPrintable(l.out));
  }

  void desktopEntriesAndMetadataValidate() {
    const QDir applications(Unpacked("usr/share/applications"));
    // Two entries are expected: the application's and the screen saver's.
    const QStringList entries = applications.entryList({"*.desktop"});
    QCOMPARE(entries.size(), 2);
    for (const QString& entry : entries) {
      const Run v = Sh("desktop-file-validate " + Quoted(applications.filePath(entry)));
      // Validation must pass with no output at all, so warnings and hints also fail.
      QVERIFY2(v.code == 0 && v.All().isEmpty(), qPrintable(entry + ": " + v.All()));
      QSettings desktop(applications.filePath(entry), QSettings::IniFormat);
      const QString exec = desktop.value("Desktop Entry/Exec").toString();
      // The command is one of the package's, found on the user's PATH.
      QVERIFY2(QFileInfo(Unpacked("usr/bin/" + exec.section(' ', 0, 0))).exists(), qPrintable(exec));
      QCOMPARE(desktop.value("Desktop Entry/Icon").toString(), QString("dorixsaver"));
    }
    // The panel's entry has the id of the launcher a user gets on making a saver active,
    // which then stands in for it rather than showing beside it.
    QVERIFY2(entries.contains(
                 QFileInfo(QString::fromStdString(dorix::activation::PanelLauncherPath())).fileName()),
             qPrintable(entries.join(' ')));
    // The id in launchable must match the desktop entry's file name.
    const QString metainfo = Unpacked("usr/share/metainfo/example.mavro_saver.DorixSaver.metainfo.xml");
    const Run v = Sh("appstreamcli validate --no-net " + Quoted(metainfo));
    QVERIFY2(v.code == 0, qPrintable(v.All()));
    const Run text = Sh("cat " + Quoted(metainfo));
    QVERIFY(text.out.contains(
        "<launchable type=\"desktop-id\">example.mavro_saver.DorixSaver.desktop</launchable>"));
    QVERIFY(text.out.contains("<screenshot type=\"default\">"));
    QVERIFY2(text.out.contains(QString("<release version=\"%1\"").arg(DORIX_VERSION)),
             "no release for this version");
  }

  void iconsAtTheirSizes() {
    for (const int size : {48, 256}) {
      QImageReader icon(Unpacked(QString("usr/share/icons/hicolor/%1x%1/apps/dorixsaver.png").arg(size)));
      // QImageReader gives the size from the image header, without a full decode.
      QCOMPARE(icon.size(), QSize(size, size));
    }
    QFile svg(Unpacked("usr/share/icons/hicolor/scalable/apps/dorixsaver.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    // The first start element must be the svg root, so the file parses as XML at least that far.
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QString("svg"));
  }

  // Expected replies are the completion's words sorted and joined by single spaces.
  void completionOffersTheToolsWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("offered");
    QTest::newRow("command") << "dorixtool ex"
                             << "export";
    QTest::newRow("frame option") << "dorixtool frame --st"
                                  << "--step --style";
    QTest::newRow("export option") << "dorixtool export Demo.dor x.mp4 --s"
                                   << "--seconds --seed --size --slides";
    QTest::newRow("picture command") << "dorixtool pi"
                                     << "picture";
    QTest::newRow("picture option") << "dorixtool picture a.heic b.png --"
                                    << "--color --size";
  }
  void completionOffersTheToolsWords() {
    QFETCH(QString, line);
    QFETCH(QString, offered);
    // Calls the completion function as bash would on Tab. The line is split into COMP_WORDS, an
    // empty word is added when the line ends in a space, and the cursor is set to the last word at
    // the end of the line. "dorixtool ex" gives two words with COMP_CWORD 1.
    const QString script = "source /usr/share/bash-completion/bash_completion; source " +
                           Quoted(Unpacked("usr/share/bash-completion/completions/dorixtool")) +
                           "; COMP_LINE=" + Quoted(line) + "; read -ra COMP_WORDS <<< \"$COMP_LINE\"; " +
                           (line.endsWith(' ') ? "COMP_WORDS+=(''); " : "") +
                           "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_POINT=${#COMP_LINE}; _dorixtool; "
                           "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
    const Run r = RunIn(tree_, "bash", {"-c", script}, 30000);
    // The trailing space left by tr is trimmed before comparing.
    QCOMPARE(r.out.trimmed(), offered);
  }

  // The completion offers for pictures every kind the program reads, and no other.
  void completionKnowsEveryPictureKind() {
    QFile completion(Unpacked("usr/share/bash-completion/completions/dorixtool"));
    QVERIFY(completion.open(QIODevice::ReadOnly));
    // Reads the extensions from the completion's @(a|b|…) pattern of lowercase letters, digits and
    // bars.
    const QRegularExpressionMatch m = QRegularExpression("local pictures='@\\(([a-z0-9|]+)\\)'")
                                          .match(QString::fromUtf8(completion.readAll()));
    QVERIFY2(m.hasMatch(), "no list of picture kinds in the completion");
    QStringList offered = m.captured(1).split('|');
    QStringList kinds;
    // The program's extensions start with a dot, so mid(1) drops it to match the completion's
    // form.
    for (const std::string& extension : dorix::MediaExtensions(dorix::MediaClass::Picture))
      kinds << QString::fromStdString(extension).mid(1);
    offered.sort();
    // Both lists are sorted, so order does not matter, but a duplicate on either side would still
    // fail.
    kinds.sort();
    QCOMPARE(offered, kinds);
  }

  // The packaged programs, stripped, start from where the package puts them, and
  // dorixtool reads the packaged demo with its media.
  void programsStartFromThePackagesPlaces() {
    // Run from the unpacked tree, so the programs find their files only by their own packaged
    // places.
    const Run version = RunIn(tree_, Unpacked("usr/lib/dorixsaver/dorixsaver"), {"--version"}, 30000);
    QCOMPARE(version.out.trimmed(), QString("dorixsaver %1").arg(DORIX_VERSION));
    const Run help = RunIn(tree_, Unpacked("usr/bin/dorixtool"), {"--help"}, 30000);
    QCOMPARE(help.code, 0);
    QVERIFY2(help.out.contains("dorixtool picture FILE OUT"), qPrintable(help.All()));
    const Run idle = RunIn(tree_, Unpacked("usr/bin/dorixidle"), {"--version"}, 30000);
    QCOMPARE(idle.out.trimmed(), QString("dorixidle %1").arg(DORIX_VERSION));
    // A backend list line starting with "x11 " shows the X11 idle source is built in.
    const Run backends = RunIn(tree_, Unpacked("usr/bin/dorixidle"), {"--list-backends"}, 30000);
    QVERIFY2(backends.code == 0 &&
                 backends.out.contains(QRegularExpression("^x11 ", QRegularExpression::MultilineOption)),
             qPrintable(backends.All()));
    const Run check = RunIn(tree_, Unpacked("usr/bin/dorixtool"),
                            {"check", Unpacked("usr/share/dorixsaver/demo/Demo.dor")}, 30000);
    // The demo names a picture under demo/ and reports none missing, so its media resolve from the
    // packaged folder.
    QVERIFY2(check.code == 0 && check.out.contains("demo/Sunset.jpg") &&
                 check.out.contains("\"MissingPictures\": []"),
             qPrintable(check.All()));
  }

  // A second tree of the same sources, elsewhere and built afresh, packs to the same
  // bytes. Its sources lie as deep below its own folder as ours, so a compiler cache
  // shared between the trees (base_dir) serves both.
  void secondTreePacksTheSameBytes() {
    // The second tree lives inside our build folder, in src with its build under src/build.
    const QString check = QString::fromStdString(BuildDir()) + "/package-check";
    const QString source = check + "/src";
    const QString build = source + "/build";
    // Sources as they are now, with the times of a checkout made now.
    const Run copy = Sh("set -e; mkdir -p " + Quoted(source) + "; cd " + Quoted(source) +
                        " && find . -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +; cd " +
                        Quoted(QString::fromStdString(SourceDir())) +
                        " && git ls-files -z --cached --others --exclude-standard | "
                        "tar --null -T - -cf - | tar -xmf - -C " +
                        Quoted(source));
    QVERIFY2(copy.code == 0, qPrintable(copy.All()));
    // Built as this tree was, with the user's own tool settings (a compiler cache's
    // among them), not the test's scratch folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Drops the scratch XDG folders the test setup may set, so tools use the user's own settings.
    for (const char* scratch : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) env.remove(scratch);
    QStringList configure = {
        "-S", source, "-B", build, "-G", "Ninja", "-DDORIX_TESTS=OFF", "-DDORIX_BENCH=OFF"};
    // Same build type and compiler launcher as this tree, so only the tree's place and file times
    // differ.
    configure << QString("-DCMAKE_BUILD_TYPE=") + DORIX_BUILD_TYPE;
    if (const QString launcher = DORIX_LAUNCHER; !launcher.isEmpty())
      configure << "-DCMAKE_C_COMPILER_LAUNCHER=" + launcher << "-DCMAKE_CXX_COMPILER_LAUNCHER=" + launcher;
    const Run c = RunIn(source, "cmake", configure, 600000, env);
    QVERIFY2(c.code == 0, qPrintable(c.All().right(3000)));
    // Builds the shipped target in up to 50 minutes on two jobs, before the package is packed.
    const Run b = RunIn(source, "cmake", {"--build", build, "--target", "shipped", "-j", "2"}, 3000000, env);
    QVERIFY2(b.code == 0, qPrintable(b.All().right(3000)));
    // This time the epoch is given explicitly, so it must produce the same bytes as the first
    // pack, which took it from git.
    env.insert("SOURCE_DATE_EPOCH", QString::number(epoch_));
    QString why;
    const QString second = Pack(build, env, why);
    QVERIFY2(!second.isEmpty(), qPrintable(why));
    // cmp compares the two packages byte for byte. On a mismatch, the md5sums diff lists the files
    // that differ.
    const Run same = Sh("cmp " + Quoted(deb_) + " " + Quoted(second));
    if (same.code != 0) {
      // Which files differ, to start from.
      const Run sums =
          Sh("diff <(dpkg-deb --ctrl-tarfile " + Quoted(deb_) +
             " | tar -xO ./md5sums) <(dpkg-deb --ctrl-tarfile " + Quoted(second) + " | tar -xO ./md5sums)");
      QFAIL(qPrintable("the packages differ: " + same.All() + sums.All()));
    }
  }
};

// Runs the tests with a core application only, no GUI.
QTEST_GUILESS_MAIN(PackageTest)
#include "PackageTest.moc"
