/*
 * Checks IniFile, which reads and writes one INI file on disk. Section and key names match
 * regardless of case, and reads pick up changes other processes make to the file. A write replaces
 * the file while keeping every other byte, comments, BOM and line endings included. A refused or
 * cut-short write leaves the old file and no temporary behind. A fallback file is read until the
 * first write copies it to the object's own path, and a Batch keeps changes in memory until Commit
 * writes them once, dropping them if destroyed uncommitted.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "platform/IniFile.h"
#include "support/TestSupport.h"

using dorix::IniFile;
using dorix::IniWriteError;
using dorix::test::Scratch;

class IniFileTest : public QObject {
  Q_OBJECT

 private slots:
  void reads_data();
  void reads();
  void readsIntegers_data();
  void readsIntegers();
  void sectionKeysInFileOrder();
  void writeKeepsEverythingElse();
  void writeKeepsCrlfAndBom();
  void valuesReadBackAsWritten_data();
  void valuesReadBackAsWritten();
  void appendsKeyAtEndOfSectionBeforeBlankLines();
  void longValuesAndManyKeysReadBackWhole();
  void seesChangesMadeBehindItsBack();
  void fallbackStandsInUntilTheFirstWrite();
  void refusedWritesLeaveTheOldFile_data();
  void refusedWritesLeaveTheOldFile();
  void fullDiskLeavesTheOldFile();
  void writesThroughALink();
  void batchWritesOnce();
  void batchFollowsItsOwnChanges_data();
  void batchFollowsItsOwnChanges();
  void batchKeepsItsChangesWhenTheFileChangesBehindItsBack();
};

// Rows pin down the reading rules: names ignore case and blanks around names and values are
// trimmed. A matching pair of quotes is dropped, and the first duplicate key or section wins.
// Lines starting with ';' or lacking '=' are not keys, keys before any section are unreachable,
// and a value runs from the first '=' to the line's end.
void IniFileTest::reads_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("expected");  // "<none>" for a missing value

  QTest::newRow("plain") << QByteArray("[Set]\nA=1\n") << "Set"
                         << "A"
                         << "1";
  QTest::newRow("names ignore case") << QByteArray("[sEt]\nfontNAME=Arial\n") << "SET"
                                     << "FontName"
                                     << "Arial";
  QTest::newRow("blanks trimmed") << QByteArray("  [ Set ]  \n  A  =  two words  \n") << "Set"
                                  << "A"
                                  << "two words";
  // Quotes are dropped after trimming, so the blanks inside them survive.
  QTest::newRow("double quotes dropped") << QByteArray("[S]\nA=\" x \"\n") << "S"
                                         << "A"
                                         << " x ";
  QTest::newRow("single quotes dropped") << QByteArray("[S]\nA='y'\n") << "S"
                                         << "A"
                                         << "y";
  QTest::newRow("unmatched quotes kept") << QByteArray("[S]\nA=\"y'\n") << "S"
                                         << "A"
                                         << "\"y'";
  QTest::newRow("first key wins") << QByteArray("[S]\nA=1\nA=2\n") << "S"
                                  << "A"
                                  << "1";
  // Only the first [S] is searched, so its B is found but the A under the second header is not.
  QTest::newRow("only first section") << QByteArray("[S]\nB=1\n[S]\nA=2\n") << "S"
                                      << "A"
                                      << "<none>";
  QTest::newRow("comment is no key") << QByteArray("[S]\n;A=1\n") << "S"
                                     << "A"
                                     << "<none>";
  QTest::newRow("line without = is no key") << QByteArray("[S]\nA\n") << "S"
                                            << "A"
                                            << "<none>";
  QTest::newRow("CRLF") << QByteArray("[S]\r\nA=x\r\nB=y\r\n") << "S"
                        << "B"
                        << "y";
  QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[S]\nA=z\n") << "S"
                       << "A"
                       << "z";
  QTest::newRow("keys before any section") << QByteArray("A=1\n[S]\n") << "S"
                                           << "A"
                                           << "<none>";
  QTest::newRow("value keeps =") << QByteArray("[S]\nA=b=c\n") << "S"
                                 << "A"
                                 << "b=c";
  QTest::newRow("empty value") << QByteArray("[S]\nA=\n") << "S"
                               << "A"
                               << "";
  QTest::newRow("no final newline") << QByteArray("[S]\nA=end") << "S"
                                    << "A"
                                    << "end";
  QTest::newRow("UTF-8") << QByteArray("[S]\nA=Ünïcödé\n") << "S"
                         << "A"
                         << "Ünïcödé";
}

void IniFileTest::reads() {
  QFETCH(QByteArray, content);
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, expected);
  Scratch dir;
  IniFile ini(dir.Write("a.ini", content));
  const auto v = ini.Value(section.toStdString(), key.toStdString());
  QCOMPARE(v ? QString::fromStdString(*v) : QString("<none>"), expected);
}

// Decimal takes a sign, and hex takes 0x in either case and is read as a 32-bit pattern, so
// 0xFFFFFFFF gives -1. Junk, an empty value, a bare 0x or a decimal past 32 bits gives the
// default, 99.
void IniFileTest::readsIntegers_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("expected");
  QTest::newRow("decimal") << "42" << 42;
  QTest::newRow("negative") << "-7" << -7;
  QTest::newRow("hex lower") << "0xff" << 255;
  QTest::newRow("hex upper") << "0XFF" << 255;
  QTest::newRow("hex pattern") << "0xFFFFFFFF" << -1;
  QTest::newRow("not a number") << "abc" << 99;
  QTest::newRow("trailing junk") << "12abc" << 99;
  QTest::newRow("empty") << "" << 99;
  QTest::newRow("overflow") << "4294967296" << 99;
  QTest::newRow("bare 0x") << "0x" << 99;
}

void IniFileTest::readsIntegers() {
  QFETCH(QString, text);
  QFETCH(int, expected);
  Scratch dir;
  IniFile ini(dir.Write("a.ini", "[S]\nN=" + text.toUtf8() + "\n"));
  QCOMPARE(ini.ReadInteger("S", "N", 99), expected);
}

void IniFileTest::sectionKeysInFileOrder() {
  Scratch dir;
  IniFile ini(dir.Write("a.ini", "[P]\nc=1\n;x=1\na=0\nb\nc=0\n[Q]\nz=1\n"));
  // Keys come in file order with duplicates kept, skipping the comment and the line without '=';
  // "p" finds [P] regardless of case.
  QCOMPARE(ini.ReadSection("p"), (std::vector<std::string>{"c", "a", "c"}));
  // A later duplicate reads as the first one does.
  const auto pairs = ini.ReadSectionValues("P");
  QCOMPARE(pairs.size(), size_t{3});
  // The third pair is the second c, written as 0 in the file, yet it reports the first c's 1.
  QCOMPARE(pairs[2].second, std::string("1"));
  // A missing section gives an empty list rather than an error.
  QVERIFY(ini.ReadSection("missing").empty());
}

void IniFileTest::writeKeepsEverythingElse() {
  Scratch dir;
  const QByteArray before = "; my settings\n[Set]\nImageInterval = 3\nUnknown=keep\n\n[Caption]\nX=1\n";
  IniFile ini(dir.Write("a.ini", before));
  // The existing key keeps its own spelling, ImageInterval, while the blanks around its '=' go.
  // New keys follow the last key of their section, and a new section goes at the end.
  ini.WriteInteger("set", "imageinterval", 9);
  ini.WriteString("Caption", "Y", "5");
  ini.WriteString("New", "K", "v");
  QCOMPARE(
      dir.Read("a.ini"),
      QByteArray("; my settings\n[Set]\nImageInterval=9\nUnknown=keep\n\n[Caption]\nX=1\nY=5\n[New]\nK=v\n"));
  QCOMPARE(ini.ReadInteger("Set", "ImageInterval", 0), 9);
}

// A value is written bare unless reading it back bare would change it: edge blanks would be
// trimmed and an outer pair of matching quotes dropped. Such values are wrapped in double quotes,
// while unmatched quotes and inner blanks need none.
void IniFileTest::valuesReadBackAsWritten_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QByteArray>("line");  // how the file spells it

  QTest::newRow("plain stays bare") << "Slide" << QByteArray("A=Slide");
  QTest::newRow("inner blanks stay bare") << "two words" << QByteArray("A=two words");
  QTest::newRow("lone quote stays bare") << "\"" << QByteArray("A=\"");
  QTest::newRow("unmatched quotes stay bare") << "\"y'" << QByteArray("A=\"y'");
  QTest::newRow("empty") << "" << QByteArray("A=");
  QTest::newRow("trailing blank") << "Slide: " << QByteArray("A=\"Slide: \"");
  QTest::newRow("leading blank") << " x" << QByteArray("A=\" x\"");
  QTest::newRow("tab at the end") << "x\t" << QByteArray("A=\"x\t\"");
  QTest::newRow("only blanks") << "   " << QByteArray("A=\"   \"");
  QTest::newRow("wrapped in double quotes") << "\"q\"" << QByteArray("A=\"\"q\"\"");
  QTest::newRow("wrapped in single quotes") << "'q'" << QByteArray("A=\"'q'\"");
  QTest::newRow("blank then quote") << " a\"" << QByteArray("A=\" a\"\"");
}

void IniFileTest::valuesReadBackAsWritten() {
  QFETCH(QString, value);
  QFETCH(QByteArray, line);
  Scratch dir;
  IniFile ini(dir.Write("a.ini", "[S]\n"));
  ini.WriteString("S", "A", value.toStdString());
  QCOMPARE(dir.Read("a.ini"), "[S]\n" + line + "\n");
  // A fresh IniFile on the same path must read the value back exactly, and writing back what was
  // read must leave the bytes unchanged.
  QCOMPARE(QString::fromStdString(IniFile(ini.FileName()).ReadString("S", "A", "<none>")), value);
  // Written again unchanged, the file stays as it was.
  ini.WriteString("S", "A", ini.ReadString("S", "A", ""));
  QCOMPARE(dir.Read("a.ini"), "[S]\n" + line + "\n");
}

void IniFileTest::writeKeepsCrlfAndBom() {
  Scratch dir;
  IniFile ini(dir.Write("a.ini", "\xEF\xBB\xBF[S]\r\nA=1\r\n"));
  // The added key takes the file's CRLF ending and the BOM stays. A file created from nothing uses
  // bare LF, and WriteBool writes true as 1.
  ini.WriteString("S", "B", "2");
  QCOMPARE(dir.Read("a.ini"), QByteArray("\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\n"));

  IniFile fresh(dir.Path("new.ini"));
  fresh.WriteBool("S", "On", true);
  QCOMPARE(dir.Read("new.ini"), QByteArray("[S]\nOn=1\n"));
}

void IniFileTest::appendsKeyAtEndOfSectionBeforeBlankLines() {
  Scratch dir;
  IniFile ini(dir.Write("a.ini", "[A]\nx=1\n\n\n[B]\ny=2\n"));
  ini.WriteString("A", "z", "3");
  // The new key goes right after x=1, ahead of the blank lines before [B].
  QCOMPARE(dir.Read("a.ini"), QByteArray("[A]\nx=1\nz=3\n\n\n[B]\ny=2\n"));
  ini.DeleteKey("A", "X");
  ini.EraseSection("b");
  // DeleteKey matches X to x regardless of case, and erasing [b] drops its header and keys while
  // the blank lines before it remain.
  QCOMPARE(dir.Read("a.ini"), QByteArray("[A]\nz=3\n\n\n"));
}

void IniFileTest::longValuesAndManyKeysReadBackWhole() {
  Scratch dir;
  QByteArray content = "[Pictures]\n";
  // 1200 long keys and a 10000-character value check that nothing is cut short: the key count, the
  // whole last key and the full value must come back.
  for (int i = 0; i < 1200; ++i)
    content += "/home/user/Pictures/holidays/2026/a-rather-long-folder-name/picture-" +
               QByteArray::number(i) + ".jpg=1\n";
  const std::string longValue(10000, 'v');
  content += "[Caption]\nAddtionalText=" + QByteArray::fromStdString(longValue) + "\n";
  IniFile ini(dir.Write("a.ini", content));
  const auto keys = ini.ReadSection("Pictures");
  QCOMPARE(keys.size(), size_t{1200});
  QCOMPARE(keys.back(),
           std::string("/home/user/Pictures/holidays/2026/a-rather-long-folder-name/picture-1199.jpg"));
  QCOMPARE(ini.ReadString("Caption", "AddtionalText", ""), longValue);
}

void IniFileTest::seesChangesMadeBehindItsBack() {
  Scratch dir;
  IniFile ini(dir.Write("a.ini", "[S]\nA=1\n"));
  QCOMPARE(ini.ReadInteger("S", "A", 0), 1);
  dir.Write("a.ini", "[S]\nA=22\n");  // another size, so the change is seen at once
  QCOMPARE(ini.ReadInteger("S", "A", 0), 22);
  // Once the file is gone, reads give the caller's default.
  QFile::remove(QString::fromStdString(dir.Path("a.ini")));
  QCOMPARE(ini.ReadInteger("S", "A", 0), 0);
}

// A copy laid down for every user is read while the user has none of their own; the
// first write makes theirs from it, and theirs is read from then on.
void IniFileTest::fallbackStandsInUntilTheFirstWrite() {
  Scratch dir;
  const QByteArray shared = "; for everyone\n[S]\nA=1\nB=2\n";
  const std::string sharedPath = dir.Write("shared/a.ini", shared);
  const std::string own = dir.Path("own/a.ini");
  QDir().mkpath(QString::fromStdString(dir.Path("own")));
  IniFile ini(own);
  // While the own path does not exist, reads and SourceName use the fallback file.
  ini.SetFallback(sharedPath);
  QCOMPARE(ini.ReadInteger("S", "B", 0), 2);
  QCOMPARE(ini.SourceName(), sharedPath);
  // The first write creates the own file from the shared content, comment included, with the one
  // change made; the shared file stays as it was.
  ini.WriteInteger("S", "A", 5);
  QCOMPARE(dir.Read("own/a.ini"), QByteArray("; for everyone\n[S]\nA=5\nB=2\n"));
  QCOMPARE(dir.Read("shared/a.ini"), shared);
  QCOMPARE(ini.SourceName(), own);
  // From then on the shared file is ignored, even for keys the own copy lacks, such as C.
  dir.Write("shared/a.ini", "[S]\nA=9\nB=9\nC=9\n");
  QCOMPARE(ini.ReadInteger("S", "A", 0), 5);
  QCOMPARE(ini.ReadInteger("S", "C", 0), 0);
  // Should the user's copy go, the shared one stands in again.
  QFile::remove(QString::fromStdString(own));
  QCOMPARE(ini.ReadInteger("S", "C", 0), 9);
}

// A write is refused four ways: the file is read-only, its folder is read-only, the path is a
// directory, or it is a link to a file that does not exist.
void IniFileTest::refusedWritesLeaveTheOldFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("read-only file") << "file";
  QTest::newRow("read-only folder") << "folder";
  QTest::newRow("directory") << "directory";
  QTest::newRow("dangling link") << "link";
}

void IniFileTest::refusedWritesLeaveTheOldFile() {
  QFETCH(QString, kind);
  Scratch dir;
  const QByteArray old = "[S]\nA=1\n";
  std::string path = dir.Write("sub/a.ini", old);
  const std::string folder = dir.Path("sub");
  if (kind == "file") chmod(path.c_str(), 0444);
  if (kind == "folder") chmod(folder.c_str(), 0555);
  if (kind == "directory") {
    path = dir.Path("sub/dir.ini");
    mkdir(path.c_str(), 0755);
  }
  if (kind == "link") {
    path = dir.Path("sub/link.ini");
    QVERIFY(symlink("nowhere.ini", path.c_str()) == 0);
  }
  IniFile ini(path);
  try {
    ini.WriteString("S", "A", "2");
    QFAIL("the write was not refused");
  } catch (const IniWriteError& e) {
    // The message names the path the IniFile was given.
    QCOMPARE(QString(e.what()), QString::fromStdString("Unable to write to " + path));
  }
  chmod(folder.c_str(), 0755);
  QCOMPARE(dir.Read("sub/a.ini"), old);
  // Only a.ini may remain: the directory and the dangling link do not count as files here, and no
  // temporary may be left.
  QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(),
           1);  // no temporary left behind
  // A directory or dangling link has nothing to read, so only the read-only cases check that the
  // old value 1 still reads back.
  if (kind != "directory" && kind != "link") QCOMPARE(ini.ReadInteger("S", "A", 0), 1);
}

void IniFileTest::fullDiskLeavesTheOldFile() {
  // A file-size limit fails the write part-way, as a full disk would.
  Scratch dir;
  QByteArray old = "[S]\n";
  // The file is made far larger than the 64-byte limit set below, so rewriting it fails part-way.
  for (int i = 0; i < 100; ++i) old += "Key" + QByteArray::number(i) + "=value\n";
  const std::string path = dir.Write("a.ini", old);
  IniFile ini(path);
  // A process that writes past RLIMIT_FSIZE gets SIGXFSZ, which by default ends it; ignoring the
  // signal makes the write call fail instead.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  bool refused = false;
  try {
    ini.WriteString("S", "Key0", "changed");
  } catch (const IniWriteError&) {
    refused = true;
  }
  // The limit is restored before any check, so a failing check cannot leave later tests running
  // under it.
  setrlimit(RLIMIT_FSIZE, &saved);
  QVERIFY(refused);
  QCOMPARE(dir.Read("a.ini"), old);
  QCOMPARE(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
  // The object itself still reads the old value after the failed write.
  QCOMPARE(ini.ReadString("S", "Key0", ""), std::string("value"));
}

void IniFileTest::writesThroughALink() {
  Scratch dir;
  dir.Write("real.ini", "[S]\nA=1\n");
  const std::string link = dir.Path("link.ini");
  QVERIFY(symlink("real.ini", link.c_str()) == 0);
  IniFile ini(link);
  ini.WriteString("S", "A", "2");
  // The target file takes the change, and the link stays a link rather than being replaced by a
  // regular file.
  QCOMPARE(dir.Read("real.ini"), QByteArray("[S]\nA=2\n"));
  QVERIFY(QFileInfo(QString::fromStdString(link)).isSymLink());
}

void IniFileTest::batchWritesOnce() {
  Scratch dir;
  const std::string path = dir.Write("a.ini", "[S]\n");
  IniFile ini(path);
  struct stat before {};
  // The inode number before and during the batch is compared: replacing the file would give a new
  // inode, so an equal one shows the 50 writes left the disk alone.
  stat(path.c_str(), &before);
  {
    IniFile::Batch batch(ini);
    for (int i = 0; i < 50; ++i) ini.WriteInteger("S", "K" + std::to_string(i), i);
    struct stat during {};
    stat(path.c_str(), &during);
    QCOMPARE(during.st_ino, before.st_ino);  // nothing replaced yet
    // Reads inside the batch see its pending changes.
    QCOMPARE(ini.ReadInteger("S", "K49", 0), 49);
    batch.Commit();
  }
  QCOMPARE(IniFile(path).ReadInteger("S", "K49", 0), 49);
  {
    // A batch destroyed without Commit drops its change, both for this object and on disk.
    IniFile::Batch dropped(ini);
    ini.WriteInteger("S", "K0", 100);
  }
  QCOMPARE(ini.ReadInteger("S", "K0", -1), 0);
  QCOMPARE(IniFile(path).ReadInteger("S", "K0", -1), 0);
}

void IniFileTest::batchFollowsItsOwnChanges_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QStringList>("changes");  // "w|section|key|value", "d|section|key", "e|section"
  QTest::addColumn<QByteArray>("after");

  // Erasing [P] and writing to it again puts a new [P] at the end.
  QTest::newRow("write after erase") << QByteArray("[P]\na=1\n[Q]\nq=1\n")
                                     << QStringList{"e|P", "w|P|b|2", "w|P|a|3"}
                                     << QByteArray("[Q]\nq=1\n[P]\nb=2\na=3\n");
  // Once the first [P] is erased, the later [p] is the section writes find, and B updates its b
  // regardless of case.
  QTest::newRow("erase brings a later section forward")
      << QByteArray("[P]\na=1\n[Q]\n[p]\nb=2\n") << QStringList{"e|P", "w|P|B|3", "w|P|c|4"}
      << QByteArray("[Q]\n[p]\nb=3\nc=4\n");
  // All three writes hit the one line, which keeps its first spelling, Key.
  QTest::newRow("keys differing in case")
      << QByteArray("[S]\n") << QStringList{"w|S|Key|1", "w|s|KEY|2", "w|S|key|3"}
      << QByteArray("[S]\nKey=3\n");
  // Deleting a removes only the first match, so the later A becomes the key the next write
  // updates.
  QTest::newRow("delete brings a later duplicate forward")
      << QByteArray("[S]\na=1\nb=2\nA=3\n") << QStringList{"d|S|a", "w|S|a|4"}
      << QByteArray("[S]\nb=2\nA=4\n");
  // The written line [k]=1 then counts as the header of section k: y=2 lands before it, and z=3
  // goes straight after it with no new header.
  QTest::newRow("key that reads as a header")
      << QByteArray("[S]\nx=1\n\n") << QStringList{"w|S|[k]|1", "w|S|y|2", "w|k|z|3"}
      << QByteArray("[S]\nx=1\ny=2\n[k]=1\nz=3\n\n");
  // Section a]b is written as the header [a]b], which reads as section a, so the write to A
  // replaces k there instead of adding a section.
  QTest::newRow("new header that reads as another name")
      << QByteArray("[Q]\n") << QStringList{"w|a]b|k|1", "w|A|k|2"} << QByteArray("[Q]\n[a]b]\nk=2\n");
}

// Inside a batch nothing is read back from the disk, so each change must find what the
// ones before it left; the file comes out as the same changes made one at a time.
void IniFileTest::batchFollowsItsOwnChanges() {
  QFETCH(QByteArray, before);
  QFETCH(QStringList, changes);
  QFETCH(QByteArray, after);
  Scratch dir;
  // Applies the encoded changes in order, once on a plain IniFile and once inside a batch; both
  // files must come out with the same bytes.
  const auto apply = [&](IniFile& ini) {
    for (const QString& change : changes) {
      const QStringList f = change.split('|');
      if (f[0] == "w") ini.WriteString(f[1].toStdString(), f[2].toStdString(), f[3].toStdString());
      if (f[0] == "d") ini.DeleteKey(f[1].toStdString(), f[2].toStdString());
      if (f[0] == "e") ini.EraseSection(f[1].toStdString());
    }
  };
  IniFile single(dir.Write("single.ini", before));
  apply(single);
  QCOMPARE(dir.Read("single.ini"), after);

  IniFile batched(dir.Write("batched.ini", before));
  IniFile::Batch batch(batched);
  apply(batched);
  batch.Commit();
  QCOMPARE(dir.Read("batched.ini"), after);
}

void IniFileTest::batchKeepsItsChangesWhenTheFileChangesBehindItsBack() {
  // A batch is one replacement: its first changes are not lost to a change made on the
  // disk half-way through it.
  Scratch dir;
  IniFile ini(dir.Write("a.ini", "[S]\nA=1\n"));
  IniFile::Batch batch(ini);
  ini.WriteString("S", "B", "2");
  // The outside rewrite is lost at Commit: the batch keeps the content it started from, so A stays
  // 1 and B and C are both added.
  dir.Write("a.ini", "[S]\nA=22\n");
  ini.WriteString("S", "C", "3");
  QCOMPARE(ini.ReadString("S", "B", ""), std::string("2"));
  batch.Commit();
  QCOMPARE(dir.Read("a.ini"), QByteArray("[S]\nA=1\nB=2\nC=3\n"));
}

QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFileTest.moc"
