/*
 * Checks how the settings store reads and rewrites the picture and music lists and the list of
 * switched-off transitions in a saver's settings file. Each test works in a fresh scratch folder,
 * with the file at exe/show.002. Open writes that file and loads it into a SaverContext. The tests
 * then call ReadMediaSection, WriteMediaSection and WriteDisabledTransitions on it, and compare
 * either the file's exact bytes or what reads back. ReplaceCounter watches the exe folder with
 * inotify, so a test can assert how many times a write replaced the file. The expected contents
 * show that a rewritten section is removed wherever it stood, in any letter case, and is appended
 * at the end.
 */
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "TransitionsTestUtil.h"
#include "runtime/ProjectSections.h"
#include "runtime/Settings.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Disabled;
using dorix::test::Scratch;

namespace {

// Counts the times a file in a folder is replaced by a rename, the last step of every
// write of the settings store. The store's temporary files are watched too: the kernel
// folds a move into the one before it when nothing came between.
class ReplaceCounter {
 public:
  explicit ReplaceCounter(const std::string& folder, std::string name) : name_(std::move(name)) {
    // The descriptor is nonblocking, so Count can drain the queue and stop when read finds
    // nothing, instead of waiting. If inotify_init1 fails, fd_ stays negative and Ok reports it.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~ReplaceCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // Returns a running total. Each call reads every event queued since the previous call and adds
  // the renames onto name_ to count_, so a second write in the same test reads 2, not 1. Only
  // IN_MOVED_TO events carrying exactly that name count; the IN_CREATE events of temporary files
  // are read and passed over.
  int Count() {
    // Aligned so that each record in the buffer can be read through an inotify_event pointer.
    alignas(inotify_event) char buf[65536];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) {
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if ((e->mask & IN_MOVED_TO) && e->len > 0 && name_ == e->name) ++count_;
        // A record is the fixed header plus len bytes of name, padding included, so this steps to
        // the start of the next record.
        p += sizeof(inotify_event) + e->len;
      }
    }
    return count_;
  }

 private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

}  // namespace

class ProjectSectionsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;

  // A saver in the scratch folder's "exe/" whose settings file holds content.
  std::unique_ptr<SaverContext> Open(const QByteArray& content) {
    auto ctx = std::make_unique<SaverContext>();
    ctx->Location.ExeDir = dir_->Path("exe/");
    ctx->Location.InstallDir = dir_->Path("install/");
    // Write returns the file's full path, which becomes the settings file. Location must be filled
    // before LoadSettingsFile runs, because relative entries are looked up in ExeDir and under
    // InstallDir's sample folder.
    ctx->Location.SettingsFileName = dir_->Write("exe/show.002", content);
    LoadSettingsFile(*ctx);
    return ctx;
  }

 private slots:
  // Runs before every test function, so each one starts with an empty folder and sees no files
  // from an earlier test.
  void init() { dir_ = std::make_unique<Scratch>(); }

  // The builder keeps the entries whose files are gone, with their check marks, in the
  // order of the file; LoadSettings still shows only what it finds and is checked.
  void readerKeepsEveryEntryInFileOrder() {
    const std::string full = dir_->Write("pics/full.jpg", "x");
    dir_->Write("exe/beside.jpg", "x");
    dir_->Write("install/sample/sampled.jpg", "x");
    // Five picture keys. gone.jpg and lost.jpg exist nowhere, full is an absolute path, beside.jpg
    // lies in the exe folder, and sampled.jpg lies under install/sample. The value junk is not a
    // number and counts as checked.
    const auto ctx = Open("[Pictures]\ngone.jpg=1\n" + QByteArray::fromStdString(full) +
                          "=0\nbeside.jpg=1\nsampled.jpg=junk\nlost.jpg=0\n[Music]\n/no/song.mp3=1\n");
    const std::vector<StoredMediaEntry> pictures = ReadMediaSection(*ctx, MediaSection::Pictures);
    QCOMPARE(pictures.size(), size_t(5));
    const std::vector<std::tuple<std::string, std::string, bool>> expected{
        {"gone.jpg", "", true},
        {full, full, false},
        {"beside.jpg", dir_->Path("exe/beside.jpg"), true},
        {"sampled.jpg", dir_->Path("install/sample/sampled.jpg"), true},  // not a number: checked
        {"lost.jpg", "", false},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto& [key, path, checked] = expected[i];
      QCOMPARE(pictures[i].key, key);
      QCOMPARE(pictures[i].path, path);
      QCOMPARE(pictures[i].checked, checked);
      QCOMPARE(pictures[i].Found(), !path.empty());
    }
    const std::vector<StoredMediaEntry> music = ReadMediaSection(*ctx, MediaSection::Music);
    QCOMPARE(music.size(), size_t(1));
    QCOMPARE(music[0].key, std::string("/no/song.mp3"));
    QVERIFY(!music[0].Found());

    // The shown list keeps only entries that are both found and checked. full is found but
    // unchecked, and gone.jpg and lost.jpg are not found, which leaves beside.jpg and sampled.jpg.
    QCOMPARE(ctx->Setting.PictureList, (std::vector<std::string>{dir_->Path("exe/beside.jpg"),
                                                                 dir_->Path("install/sample/sampled.jpg")}));
    // The missing list takes every unfound key whatever its check mark: gone.jpg (1) and lost.jpg
    // (0).
    QCOMPARE(ctx->MissingPictures, (std::vector<std::string>{"gone.jpg", "lost.jpg"}));
  }

  // 1,200 pictures are one replacement of the file, and read back as they were written;
  // the rest of the file stays. All 127 effects switched off are one more.
  void longListIsOneReplacementAndRoundTrips() {
    auto ctx = Open("[Set]\nImageInterval=7\n[Pictures]\n/old.jpg=1\n[Caption]\nX=3\n");
    std::vector<MediaEntry> entries;
    for (int i = 0; i < 1200; ++i) {
      const std::string path = dir_->Path("pics/picture " + std::to_string(i) + ".jpg");
      // Only every hundredth file is created, 12 of the 1,200, and entries whose index divides by
      // 3 are unchecked. Found and checked therefore vary independently along the list.
      if (i % 100 == 0) dir_->Write("pics/picture " + std::to_string(i) + ".jpg", "x");
      entries.push_back({path, i % 3 != 0});
    }
    // Set up after Open, so the file written to prepare the test is not counted.
    ReplaceCounter replaces(dir_->Path("exe"), "show.002");
    QVERIFY(replaces.Ok());
    WriteMediaSection(*ctx->Ini, MediaSection::Pictures, entries);
    QCOMPARE(replaces.Count(), 1);

    const std::vector<StoredMediaEntry> back = ReadMediaSection(*ctx, MediaSection::Pictures);
    QCOMPARE(back.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      QCOMPARE(back[i].key, entries[i].path);
      QCOMPARE(back[i].checked, entries[i].checked);
      QCOMPARE(back[i].Found(), i % 100 == 0);
    }
    QCOMPARE(ctx->Ini->ReadInteger("Set", "ImageInterval", 0), 7);
    QCOMPARE(ctx->Ini->ReadInteger("Caption", "X", 0), 3);
    // /old.jpg is gone because the section is replaced whole, not merged. [Set] and [Caption] keep
    // their values.
    QVERIFY(!ctx->Ini->ValueExists("Pictures", "/old.jpg"));

    std::vector<int> allOff;
    // Effects are numbered 1 to 127. Switching all of them off leaves ReadEnabledTransitions
    // empty, and this second write brings the running total to 2.
    for (int effect = 1; effect <= 127; ++effect) allOff.push_back(effect);
    WriteDisabledTransitions(*ctx->Ini, allOff);
    QCOMPARE(replaces.Count(), 2);
    QCOMPARE(ReadEnabledTransitions(*ctx->Ini).count(), size_t(0));
  }

  // What the builder's save writes for its three lists, held in one batch of its own.
  void sectionsWrittenTogetherAreOneReplacement() {
    auto ctx = Open("[Transitions]\n9=0\n");
    ReplaceCounter replaces(dir_->Path("exe"), "show.002");
    {
      // The batch holds the three writes until Commit, which replaces the file once with all of
      // them.
      IniFile::Batch batch(*ctx->Ini);
      const std::vector<MediaEntry> pictures{{"/p/b.jpg", true}, {"/p/a.jpg", false}};
      const std::vector<MediaEntry> music{{"/m/x.mid", true}};
      const std::vector<int> off{40, 1, 127};
      WriteMediaSection(*ctx->Ini, MediaSection::Pictures, pictures);
      WriteMediaSection(*ctx->Ini, MediaSection::Music, music);
      WriteDisabledTransitions(*ctx->Ini, off);
      batch.Commit();
    }
    QCOMPARE(replaces.Count(), 1);
    // Keys are three times the effect number, kept in the order given: 40 gives 120, 1 gives 3 and
    // 127 gives 381. The old 9=0 is gone because the section is rewritten whole. The pictures stay
    // in their given order and are not sorted.
    QCOMPARE(dir_->Read("exe/show.002"),
             QByteArray("[Pictures]\n/p/b.jpg=1\n/p/a.jpg=0\n[Music]\n/m/x.mid=1\n"
                        "[Transitions]\n120=0\n3=0\n381=0\n"));
    // The read-back off list holds 1, 40 and 127, and also 0 and 119 to 122, which no write here
    // produced. It is therefore compared as a whole rather than against off.
    QCOMPARE(Disabled(ReadEnabledTransitions(*ctx->Ini)),
             (std::vector<int>{0, 1, 40, 119, 120, 121, 122, 127}));
  }

  // Only the first section of a name is read; a second one must not come forward
  // with an old list once the first is replaced.
  void duplicateSectionsGoWithTheFirst() {
    auto ctx = Open(
        "[Pictures]\n/a.jpg=1\n[Set]\nX=1\n[pictures]\n/old.jpg=1\n[Transitions]\n3=0\n"
        "[Transitions]\n6=0\n");
    const std::vector<MediaEntry> pictures{{"/b.jpg", true}};
    const std::vector<int> off{2};
    WriteMediaSection(*ctx->Ini, MediaSection::Pictures, pictures);
    WriteDisabledTransitions(*ctx->Ini, off);
    // Each write removes every section of its name and appends the new one, so [Set] ends up
    // first. Here 6=0 is effect 2 times 3, not the old second section's line.
    QCOMPARE(dir_->Read("exe/show.002"),
             QByteArray("[Set]\nX=1\n[Pictures]\n/b.jpg=1\n[Transitions]\n6=0\n"));
  }

  void emptyListsLeaveNoSection() {
    auto ctx = Open("[Pictures]\n/a.jpg=1\n[Transitions]\n3=0\n[Set]\nX=1\n");
    // An empty list removes the section, header included, instead of leaving an empty one.
    WriteMediaSection(*ctx->Ini, MediaSection::Pictures, {});
    WriteDisabledTransitions(*ctx->Ini, {});
    QCOMPARE(dir_->Read("exe/show.002"), QByteArray("[Set]\nX=1\n"));
  }

  // Two entries naming one file, as the music dialog allows, end as one key.
  void sameFileTwiceIsOneKey() {
    auto ctx = Open("");
    const std::vector<MediaEntry> music{
        {"/m/Song.mp3", true}, {"/m/other.mp3", true}, {"/m/song.mp3", false}};
    WriteMediaSection(*ctx->Ini, MediaSection::Music, music);
    // Keys match without regard to case, so /m/song.mp3 merges into /m/Song.mp3. The merged key
    // keeps the first spelling and position but takes the later check mark, 0.
    QCOMPARE(dir_->Read("exe/show.002"), QByteArray("[Music]\n/m/Song.mp3=0\n/m/other.mp3=1\n"));
  }

  // Each refusal says why; a storable path has no problem to name.
  void unstorablePathsChangeNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("why");
    QTest::newRow("equals sign") << "/p/a=b.jpg"
                                 << "its name holds an \"=\"";
    QTest::newRow("comment") << ";a.jpg"
                             << "it starts with \";\"";
    QTest::newRow("section") << "[a].jpg"
                             << "it starts with \"[\"";
    QTest::newRow("leading blank") << " a.jpg"
                                   << "it starts with a blank";
    QTest::newRow("trailing blank") << "a.jpg\t"
                                    << "it ends with a blank";
    QTest::newRow("line break") << "/p/a\nb.jpg"
                                << "its name holds a line break";
    QTest::newRow("carriage return") << "/p/a\rb.jpg"
                                     << "its name holds a line break";
    QTest::newRow("empty") << ""
                           << "the name is empty";
    // Rows with an empty reason hold paths that must be stored and read back unchanged.
    QTest::newRow("semicolon inside") << "/p/a;b.jpg"
                                      << "";
    QTest::newRow("brackets inside") << "/p/[1] a.jpg"
                                     << "";
    QTest::newRow("quotes and UTF-8") << "/p/\"été\".jpg"
                                      << "";
  }

  void unstorablePathsChangeNothing() {
    QFETCH(QString, path);
    QFETCH(QString, why);
    const bool storable = why.isEmpty();
    const QByteArray original = "[Pictures]\n/keep.jpg=1\n";
    auto ctx = Open(original);
    const std::vector<MediaEntry> entries{{"/first.jpg", true}, {path.toStdString(), true}};
    const QString problem = QString::fromStdString(MediaPathProblem(path.toStdString()));
    // The reason is checked only as a prefix, so the problem text may go on after it.
    QVERIFY2(storable ? problem.isEmpty() : problem.startsWith(why), qPrintable(problem));
    QCOMPARE(CanStoreMediaPath(path.toStdString()), storable);
    if (storable) {
      WriteMediaSection(*ctx->Ini, MediaSection::Pictures, entries);
      const auto back = ReadMediaSection(*ctx, MediaSection::Pictures);
      QCOMPARE(back.size(), size_t(2));
      QCOMPARE(back[1].key, path.toStdString());
    } else {
      // /first.jpg alone is storable, yet the whole write is refused, and the file must still hold
      // its original bytes.
      QVERIFY_THROWS_EXCEPTION(UnstorableMediaPath,
                               WriteMediaSection(*ctx->Ini, MediaSection::Pictures, entries));
      QCOMPARE(dir_->Read("exe/show.002"), original);
    }
  }

  void refusedWriteKeepsTheFile() {
    const QByteArray original = "[Pictures]\n/keep.jpg=1\n[Transitions]\n3=0\n";
    auto ctx = Open(original);
    // The settings file is made read-only, and both writes must fail with IniWriteError.
    chmod(ctx->Location.SettingsFileName.c_str(), 0444);
    const std::vector<MediaEntry> entries{{"/new.jpg", true}};
    const std::vector<int> off{5};
    QVERIFY_THROWS_EXCEPTION(IniWriteError, WriteMediaSection(*ctx->Ini, MediaSection::Pictures, entries));
    QVERIFY_THROWS_EXCEPTION(IniWriteError, WriteDisabledTransitions(*ctx->Ini, off));
    QCOMPARE(dir_->Read("exe/show.002"), original);
    // Reading after the failed writes still yields the old first entry.
    QCOMPARE(ReadMediaSection(*ctx, MediaSection::Pictures).front().key, std::string("/keep.jpg"));
  }
};

QTEST_GUILESS_MAIN(ProjectSectionsTest)
#include "ProjectSectionsTest.moc"
