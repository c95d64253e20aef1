#include <elf.h>

#include <QProcess>
#include <QtTest>
#include <cstring>

#include "Travellers.h"
#include "installer/ElfRooms.h"
#include "platform/CarriedRuntime.h"

using namespace dorix::installer;
using dorix::test::MakeRuntimeAt;
using dorix::test::MakeTravellerAt;
using dorix::test::RunsHere;
using dorix::test::Scratch;

// The rooms a program made to travel keeps for its runtime, and binding it to one: the
// program then starts through that runtime's loader, under its own name.
class ElfRoomsTest : public QObject {
  Q_OBJECT

  static QStringList Run(const std::string& program) {
    QProcess p;
    p.start(QString::fromStdString(program), {});
    // After 30 seconds the program is killed. A kill, crash or non-zero exit gives a single
    // "failed:" line carrying standard error, so later comparisons fail and show why.
    if (!p.waitForFinished(30000)) p.kill();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      return {"failed: " + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

  static std::variant<ElfRooms, std::string> RoomsOf(const QByteArray& bytes) {
    return FindElfRooms(
        [&](uint64_t offset, void* buffer, size_t size) {
          // The offset is tested first so that bytes.size() - offset cannot wrap. With 100 bytes,
          // offset 96 and size 8, only 4 bytes remain, so the read is refused.
          if (offset > static_cast<uint64_t>(bytes.size()) || size > bytes.size() - offset) return false;
          std::memcpy(buffer, bytes.constData() + offset, size);
          return true;
        },
        static_cast<uint64_t>(bytes.size()));
  }

 private slots:
  void aTravellerIsBoundAndStartsThroughItsRuntime() {
    Scratch dir;
    const std::string program = MakeTravellerAt(dir, "sys/traveller");
    QVERIFY(!program.empty());
    const auto found = FindElfRooms(program);
    QVERIFY(std::holds_alternative<ElfRooms>(found));
    const ElfRooms rooms = std::get<ElfRooms>(found);
    QVERIFY(rooms.interpreter && rooms.runpath);
    // Both rooms have the same fixed size, which caps the longest path a binding can write.
    QCOMPARE(rooms.interpreter->size, kRoomSize);
    QCOMPARE(rooms.runpath->size, kRoomSize);
    // Unbound, its placeholders still lead somewhere: the machine's loader, and libraries
    // beside it (none here, so the machine's).
    QStringList said = Run(program);
    QCOMPARE(said.value(0), QString::fromStdString(program));
    QCOMPARE(said.value(2), "none");

    const std::string runtime = MakeRuntimeAt(dir, "rt/runtime/v1", RunsHere::Yes);
    const std::string libraries = runtime + "/" + dorix::platform::carried::kLibraries;
    // BindToRuntime returns an empty string on success and a reason otherwise.
    QCOMPARE(QString::fromStdString(BindToRuntime(program, libraries)), QString());
    QCOMPARE(BoundLibraries(program), libraries);
    // The interpreter room now holds the runtime's loader, inside the libraries folder.
    QCOMPARE(ReadRoom(program, *rooms.interpreter), libraries + "/" + dorix::platform::carried::kLoader);
    said = Run(program);
    QCOMPARE(said.value(0), QString::fromStdString(program));  // its own name, not the loader's
    QCOMPARE(said.value(1), QString::fromStdString(libraries + "/libc.so.6"));
    QCOMPARE(said.value(2), QString::fromStdString(runtime));

    // Bound again elsewhere (an upgrade's copy): the shorter path leaves nothing of the
    // longer one behind.
    const std::string shorter = MakeRuntimeAt(dir, "r", RunsHere::Yes) + "/lib";
    // BoundLibraries must equal exactly the shorter path, so no tail of the longer path may
    // survive in the room.
    QCOMPARE(QString::fromStdString(BindToRuntime(program, shorter)), QString());
    QCOMPARE(BoundLibraries(program), shorter);
    QCOMPARE(Run(program).value(1), QString::fromStdString(shorter + "/libc.so.6"));
  }

  void refusals() {
    Scratch dir;
    const std::string program = MakeTravellerAt(dir, "traveller");
    QVERIFY(!program.empty());
    const QByteArray before = dir.Read("traveller");
    // A path longer than the room: refused, the file untouched.
    const QString why = QString::fromStdString(BindToRuntime(program, "/" + std::string(kRoomSize, 'x')));
    QVERIFY2(why.contains("too long a path"), qPrintable(why));
    QCOMPARE(dir.Read("traveller"), before);
    // A program the build did not make to travel has no room.
    dir.Write("plain", dorix::test::ReadFile(TRAVELLER));
    QVERIFY2(
        QString::fromStdString(BindToRuntime(dir.Path("plain"), "/rt/lib")).contains("not made to travel"),
        "no room");
    // A program without a room reports no bound libraries.
    QVERIFY(BoundLibraries(dir.Path("plain")).empty());
    dir.Write("text", "#!/bin/sh\n");
    QVERIFY(QString::fromStdString(BindToRuntime(dir.Path("text"), "/rt/lib")).contains("not an ELF file"));
  }

  // Damaged headers are named, never followed outside the file.
  void damagedObjects_data() {
    // damage selects the corruption applied in damagedObjects, and why is the exact message
    // expected back.
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("why");
    QTest::newRow("32-bit") << 0 << "not a 64-bit x86-64 object";
    QTest::newRow("program headers past the end") << 1 << "its program headers lie outside the file";
    QTest::newRow("interpreter past the end") << 2 << "its interpreter lies outside the file";
    QTest::newRow("dynamic section past the end") << 3 << "its dynamic section lies outside the file";
    QTest::newRow("search path past its table") << 4 << "its string table lies outside the file";
    // Cutting the file to the header plus 4 bytes puts the program headers past the end, so it
    // gives the same message as row 1.
    QTest::newRow("truncated") << 5 << "its program headers lie outside the file";
  }
  void damagedObjects() {
    QFETCH(int, damage);
    QFETCH(QString, why);
    Scratch dir;
    const std::string program = MakeTravellerAt(dir, "traveller");
    QVERIFY(!program.empty());
    QByteArray bytes = dir.Read("traveller");
    // The undamaged copy must parse first, so each row's failure comes from its own damage alone.
    QVERIFY(std::holds_alternative<ElfRooms>(RoomsOf(bytes)));
    // These pointers write into the byte array's own storage, which is the copy RoomsOf reads.
    auto* header = reinterpret_cast<Elf64_Ehdr*>(bytes.data());
    auto* segments = reinterpret_cast<Elf64_Phdr*>(bytes.data() + header->e_phoff);
    // Returns the first program header of the given type, or null. Rows 2 to 4 dereference it, so
    // the traveller must have PT_INTERP and PT_DYNAMIC.
    auto segment = [&](uint32_t type) {
      for (int i = 0; i < header->e_phnum; ++i)
        if (segments[i].p_type == type) return &segments[i];
      return static_cast<Elf64_Phdr*>(nullptr);
    };
    switch (damage) {
      case 0:
        header->e_ident[EI_CLASS] = ELFCLASS32;
        break;
      case 1:
        // Only 8 bytes remain for the table, less than one 56-byte program header.
        header->e_phoff = static_cast<uint64_t>(bytes.size()) - 8;
        break;
      case 2:
        // The interpreter now starts 4 bytes before the end of the file.
        segment(PT_INTERP)->p_offset = static_cast<uint64_t>(bytes.size()) - 4;
        break;
      case 3:
        // A size of 2^63-1 reaches far past the file, yet adding it to a real offset does not wrap
        // 64 bits.
        segment(PT_DYNAMIC)->p_filesz = ~uint64_t{0} / 2;
        break;
      case 4: {
        Elf64_Phdr* dynamic = segment(PT_DYNAMIC);
        auto* entries = reinterpret_cast<Elf64_Dyn*>(bytes.data() + dynamic->p_offset);
        for (auto* e = entries; e->d_tag != DT_NULL; ++e)
          if (e->d_tag == DT_RUNPATH) e->d_un.d_val = ~uint64_t{0} / 4;
        break;
      }
      case 5:
        bytes.truncate(static_cast<int>(sizeof(Elf64_Ehdr)) + 4);
        break;
    }
    const auto found = RoomsOf(bytes);
    QVERIFY(std::holds_alternative<std::string>(found));
    QCOMPARE(QString::fromStdString(std::get<std::string>(found)), why);
  }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(ElfRoomsTest)
#include "ElfRoomsTest.moc"
