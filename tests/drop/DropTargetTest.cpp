/*
 * Tests the drop target with no window system. FakeDataObject offers a fixed map from clipboard
 * formats to bytes, and DragDropTarget is driven through DragEnter, DragOver, DragLeave and Drop
 * as a windowing layer would call them. Recorder logs each file list handed to OnDropFiles. Other
 * tests check the helpers on their own: the shown effect, file URL to path conversion, and the
 * descriptor, HDROP, uri-list and HTML blocks. MimeDataObject is tested over FakeMimeSource, and
 * DropArea over a control that records each registration.
 */
#include <QtTest>

#include <map>

#include "drop/DropTarget.h"
#include "drop/MimeDropData.h"

using namespace dorix;

namespace {

using Offer = std::map<ClipFormat, std::string>;

// Offers exactly the formats in its map and returns no data for any other format.
class FakeDataObject : public DropDataObject {
 public:
  explicit FakeDataObject(Offer offer) : offer_(std::move(offer)) {}
  bool Offers(ClipFormat format) const override { return offer_.count(format) > 0; }
  std::optional<std::string> GetData(ClipFormat format) const override {
    const auto it = offer_.find(format);
    if (it == offer_.end()) return std::nullopt;
    return it->second;
  }

 private:
  Offer offer_;
};

// Keeps the MIME types in the order given. Formats lists them in that order, and Data returns the
// bytes of the first entry whose type matches exactly.
class FakeMimeSource : public MimeSource {
 public:
  explicit FakeMimeSource(std::vector<std::pair<std::string, std::string>> data) : data_(std::move(data)) {}
  std::vector<std::string> Formats() const override {
    std::vector<std::string> formats;
    for (const auto& [type, bytes] : data_) formats.push_back(type);
    return formats;
  }
  std::optional<std::string> Data(const std::string& mimeType) const override {
    for (const auto& [type, bytes] : data_) {
      if (type == mimeType) return bytes;
    }
    return std::nullopt;
  }

 private:
  std::vector<std::pair<std::string, std::string>> data_;
};

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The files each drop hands on, one entry a drop.
DropEvents Recorder(QStringList& log) {
  DropEvents e;
  // Each call adds one line with the names joined by |, so a call with no names would still log
  // files: on its own.
  e.OnDropFiles = [&log](DragDropTarget*, const std::vector<std::string>& names) {
    QStringList n;
    for (const std::string& s : names) n << Q(s);
    log << "files:" + n.join('|');
  };
  return e;
}

// Builds a block of 4+72+260 bytes, all zero except the first byte, which is set to 1, with the
// name copied in at offset 76. A name of exactly 260 characters fills its field and leaves no
// terminating zero.
std::string Descriptor(const std::string& name) {
  std::string block(4 + 72 + 260, '\0');
  block[0] = 1;
  block.replace(76, name.size(), name);
  return block;
}

// The clipboard's HTML block as a browser on the other desktop writes it.
const std::string kHtmlBlock =
    "Version:0.9\r\nStartHTML:0000000227\r\nEndHTML:0000000301\r\nStartFragment:0000000261\r\n"
    "EndFragment:0000000265\r\nStartSelection:0000000261\r\nEndSelection:0000000265\r\n"
    "SourceURL:http://example.org/page.html\r\n<html><body>\r\n<!--StartFragment-->Hi\r\n</body></html>";

// Every effect a caller can allow: copy, move and link together.
const DropEffect kCallerEffect = deCopy | deMove | deLink;

}  // namespace

// Registers Offer so it can be a column of the data-driven test.
Q_DECLARE_METATYPE(Offer)

class DropTargetTest : public QObject {
  Q_OBJECT

 private slots:
  void dragAndDrop_data() {
    // A path of more than 600 characters. It shows that names pass through HDROP whole.
    const std::string longName = "/media/" + std::string(600, 'n') + ".jpg";
    QTest::addColumn<Offer>("offer");
    QTest::addColumn<int>("result");
    QTest::addColumn<uint>("effect");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QStringList>("delivered");

    // Columns: DragOver's result (0 when a known format was found, 1 when none was), the effect it
    // leaves, the kinds found, and the lines the drop delivered.
    QTest::newRow("files from the file manager")
        << Offer{{ClipFormat::FileName, "/a/one.jpg"},
                 {ClipFormat::HDrop, MakeHDrop({"/a/one.jpg", "/a/two.mp3", longName})}}
        << 0 << uint(deCopy) << int(dtFiles) << QStringList{"files:/a/one.jpg|/a/two.mp3|" + Q(longName)};
    // When a file group descriptor comes with the file formats, no kind is found, the caller's
    // effects stay as they were and nothing is delivered.
    QTest::newRow("file group descriptor first")
        << Offer{{ClipFormat::FileGroupDescriptor, Descriptor("mail.txt")},
                 {ClipFormat::FileName, "/a/x.jpg"},
                 {ClipFormat::HDrop, MakeHDrop({"/a/x.jpg"})}}
        << 0 << uint(kCallerEffect) << 0 << QStringList{};
    // HDROP without FileName is not taken as a file drop.
    QTest::newRow("CF_HDROP alone") << Offer{{ClipFormat::HDrop, MakeHDrop({"/a/x.jpg"})}} << 0
                                    << uint(kCallerEffect) << 0 << QStringList{};
    // DIB data alone is a picture drop, shown as copy. It delivers no names.
    QTest::newRow("a picture only") << Offer{{ClipFormat::Dib, std::string("BM\0\0", 4)}} << 0 << uint(deCopy)
                                    << int(dtPicture) << QStringList{};
    // With no known format, DragOver returns 1 and leaves the caller's effects.
    QTest::newRow("none of the formats") << Offer{} << 1 << uint(kCallerEffect) << 0 << QStringList{};
    // URL data, a descriptor and text together make a URL drop, shown as link, which delivers
    // nothing.
    QTest::newRow("URL with the descriptor's name")
        << Offer{{ClipFormat::UniformResourceLocator, std::string("http://example.org/\0junk", 24)},
                 {ClipFormat::FileGroupDescriptor, Descriptor("Example Page.url")},
                 {ClipFormat::Text, "http://example.org/"}}
        << 0 << uint(deLink) << int(dtURL) << QStringList{};
    QTest::newRow("bookmark without descriptor")
        << Offer{{ClipFormat::NetscapeBookmark, "http://example.org/b"}} << 0 << uint(deLink) << int(dtURL)
        << QStringList{};
    // HTML counts as HTML whether or not its block has a usable source line, and is always shown
    // as copy.
    QTest::newRow("HTML with its source line")
        << Offer{{ClipFormat::HTMLFormat, kHtmlBlock}, {ClipFormat::Text, "Hi"}} << 0 << uint(deCopy)
        << int(dtHTML) << QStringList{};
    QTest::newRow("HTML of fewer than eight lines")
        << Offer{{ClipFormat::HTMLFormat, "Version:0.9\r\nStartHTML:1\r\n<b>x</b>"}} << 0 << uint(deCopy)
        << int(dtHTML) << QStringList{};
    QTest::newRow("HTML with another key on the source line")
        << Offer{{ClipFormat::HTMLFormat, "a\nb\nc\nd\ne\nf\ng\n<p>page text</p>\n"}} << 0 << uint(deCopy)
        << int(dtHTML) << QStringList{};
    // Text with a zero byte inside is still a text drop.
    QTest::newRow("text") << Offer{{ClipFormat::Text, std::string("hello\0rest", 10)}} << 0 << uint(deCopy)
                          << int(dtText) << QStringList{};
  }
  void dragAndDrop() {
    QFETCH(Offer, offer);
    QStringList log;
    // Each row runs one whole drag: enter, over, then drop.
    DragDropTarget target(Recorder(log));
    auto data = std::make_shared<FakeDataObject>(offer);
    DropEffect effect = kCallerEffect;
    target.DragEnter(data);
    // DragOver both returns the result and rewrites effect in place.
    QTEST(target.DragOver(effect), "result");
    QTEST(uint(effect), "effect");
    QTEST(int(target.DropType()), "kinds");
    target.Drop();
    QTEST(log, "delivered");
  }

  // A drag that is left before its drop must not feed a later drop. Since DragOver is what finds
  // the formats, a Drop after DragEnter alone delivers nothing.
  void oneDropHandsOnNothingOfTheLast() {
    QStringList log;
    DragDropTarget target(Recorder(log));
    DropEffect effect = deCopy;
    auto files = std::make_shared<FakeDataObject>(
        Offer{{ClipFormat::FileName, "/a.jpg"}, {ClipFormat::HDrop, MakeHDrop({"/a.jpg"})}});
    target.DragEnter(files);
    target.DragOver(effect);
    target.DragLeave();
    // A later drag that never reaches DragOver delivers nothing of the files' drag.
    auto more = std::make_shared<FakeDataObject>(
        Offer{{ClipFormat::FileName, "/b.jpg"}, {ClipFormat::HDrop, MakeHDrop({"/b.jpg"})}});
    target.DragEnter(more);
    target.Drop();
    QCOMPARE(log, QStringList{});
    // The leave lets go of the data object: a later DragOver finds nothing.
    target.DragEnter(more);
    QCOMPARE(target.DragOver(effect), 0);
    target.DragLeave();
    // After the leave there is no data object, so DragOver returns 1, as it does when no format is
    // found.
    QCOMPARE(target.DragOver(effect), 1);
    target.Drop();
    QCOMPARE(log, QStringList{});
  }

  // With no OnDropFiles set, files are still recognised and shown as copy, and Drop runs with no
  // handler.
  void withoutHandler() {
    DragDropTarget target{DropEvents{}};
    auto data = std::make_shared<FakeDataObject>(
        Offer{{ClipFormat::FileName, "/a.jpg"}, {ClipFormat::HDrop, MakeHDrop({"/a.jpg"})}});
    DropEffect effect = deCopy | deMove;
    target.DragEnter(data);
    QCOMPARE(target.DragOver(effect), 0);
    // DragOver narrows the caller's copy-or-move to copy alone.
    QCOMPARE(effect, deCopy);
    target.Drop();
  }

  // ShownEffect returns the effect only when DragOver's result is 0, the effect is a single one
  // and it is among those allowed. In every other case it returns none; the caller's full set,
  // left unchanged, also gives none.
  void shownEffect_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<uint>("effect");
    QTest::addColumn<uint>("allowed");
    QTest::addColumn<uint>("shown");
    QTest::newRow("copy") << 0 << uint(deCopy) << uint(kCallerEffect) << uint(deCopy);
    QTest::newRow("link") << 0 << uint(deLink) << uint(kCallerEffect) << uint(deLink);
    QTest::newRow("caller's set left") << 0 << uint(kCallerEffect) << uint(kCallerEffect) << uint(deNone);
    QTest::newRow("nothing found") << 1 << uint(deCopy) << uint(deCopy) << uint(deNone);
    QTest::newRow("not allowed") << 0 << uint(deLink) << uint(deCopy | deMove) << uint(deNone);
  }
  void shownEffect() {
    QFETCH(int, result);
    QFETCH(uint, effect);
    QFETCH(uint, allowed);
    QTEST(uint(ShownEffect(result, effect, allowed)), "shown");
  }

  void fileURLs_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("plain") << QByteArray("file:///home/u/a.jpg") << true << QByteArray("/home/u/a.jpg");
    // Escapes decode to raw bytes. A UTF-8 sequence becomes its two bytes, and a byte that is not
    // UTF-8 is kept as it is.
    QTest::newRow("space and UTF-8") << QByteArray("file:///home/u/my%20pic%C3%A9.JPG") << true
                                     << QByteArray("/home/u/my pic\xC3\xA9.JPG");
    QTest::newRow("a byte that is no UTF-8")
        << QByteArray("file:///m/%E9t%e9.mp3") << true << QByteArray("/m/\xE9t\xE9.mp3");
    // Escaped % and # decode to plain characters without ending the path, unlike a literal ? or #.
    QTest::newRow("escaped percent and hash")
        << QByteArray("file:///m/100%25%23.wav") << true << QByteArray("/m/100%#.wav");
    // The scheme is matched in any case, and localhost in any case counts as the local machine.
    QTest::newRow("localhost, scheme in capitals")
        << QByteArray("FILE://LocalHost/a.gif") << true << QByteArray("/a.gif");
    QTest::newRow("one slash") << QByteArray("file:/a/b.bmp") << true << QByteArray("/a/b.bmp");
    QTest::newRow("query and fragment end it")
        << QByteArray("file:///a/b.jpg?x#y") << true << QByteArray("/a/b.jpg");
    // A percent sign not followed by two hex digits stays in the path.
    QTest::newRow("stray percent kept") << QByteArray("file:///a/5%.jpg") << true << QByteArray("/a/5%.jpg");
    // Another host, another scheme, a relative path, an escaped zero byte or an empty path each
    // give no local path.
    QTest::newRow("another host") << QByteArray("file://far.example/a.jpg") << false << QByteArray();
    QTest::newRow("web address") << QByteArray("http://example.org/a.jpg") << false << QByteArray();
    QTest::newRow("file name in a web address")
        << QByteArray("https://h/file:///a.jpg") << false << QByteArray();
    QTest::newRow("relative") << QByteArray("file:a.jpg") << false << QByteArray();
    QTest::newRow("zero byte") << QByteArray("file:///a%00.jpg") << false << QByteArray();
    QTest::newRow("host only") << QByteArray("file://localhost") << false << QByteArray();
  }
  void fileURLs() {
    QFETCH(QByteArray, url);
    QFETCH(bool, local);
    QFETCH(QByteArray, path);
    const std::optional<std::string> got = LocalPathFromFileURL(url.toStdString());
    QCOMPARE(got.has_value(), local);
    if (local) QCOMPARE(QByteArray::fromStdString(*got), path);
  }

  void blocks() {
    // The name comes back without its last extension, so Report.final.txt gives Report.final.
    QCOMPARE(FileGroupDescriptorName(Descriptor("Report.final.txt")), std::string("Report.final"));
    QCOMPARE(FileGroupDescriptorName(Descriptor("noext")), std::string("noext"));
    // A block cut at offset 76, before its name field, gives an empty name.
    QCOMPARE(FileGroupDescriptorName(Descriptor("a.url").substr(0, 76)), std::string());
    std::string none = Descriptor("a.url");
    // With a zero first byte there is no name.
    none[0] = 0;
    QCOMPARE(FileGroupDescriptorName(none), std::string());
    // An unterminated name stops at the end of its field.
    std::string full = Descriptor(std::string(260, 'x')) + "next.url";
    QCOMPARE(FileGroupDescriptorName(full), std::string(260, 'x'));
    // Cut at 79, only three bytes of the name field remain, so the name is sho.
    QCOMPARE(FileGroupDescriptorName(Descriptor("short").substr(0, 79)), std::string("sho"));

    // SplitLines accepts \r\n, \n and a lone \r. It keeps an empty line between two breaks but
    // adds none after the last break.
    QCOMPARE(SplitLines("a\r\nb\n\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "", "c", "d"}));
    // Comment lines and blank lines are skipped, and each entry is trimmed.
    QCOMPARE(UriListEntries("# comment\r\nfile:///a\r\n\r\n  http://b  \r\n"),
             (std::vector<std::string>{"file:///a", "http://b"}));
    QCOMPARE(HDropNames(MakeHDrop({"/a", "/b c"})), (std::vector<std::string>{"/a", "/b c"}));
    // Empty names are skipped, and a final name with no terminating zero is still read.
    QCOMPARE(HDropNames(std::string("\0/a\0\0/b", 7)), (std::vector<std::string>{"/a", "/b"}));

    const std::string html = "<p>\xC3\xA9</p>";
    // The line break inside the source URL does not get through: the source line holds only the
    // part before the break.
    const std::string block = MakeHtmlFormatBlock(html, "http://example.org/x\r\nInjected:1");
    const std::vector<std::string> lines = SplitLines(block);
    QCOMPARE(HtmlSourceURL(lines), std::string("http://example.org/x"));
    // lines[1] and lines[2] are taken as StartHTML: and EndHTML:, whose 10 and 8 characters are
    // cut off before the number. The offsets must frame the HTML exactly, counting the two-byte é
    // as two bytes, and must end at the block's end.
    const size_t start = std::stoul(lines[1].substr(10));
    const size_t end = std::stoul(lines[2].substr(8));
    QCOMPARE(block.substr(start, end - start), html);
    QCOMPARE(end, block.size());
    // With an empty source URL, HtmlSourceURL finds no address.
    QCOMPARE(HtmlSourceURL(SplitLines(MakeHtmlFormatBlock(html, ""))), std::string());
  }

  // A desktop drag's MIME data answered as the formats the target asks for.
  void mimeData() {
    // A file manager's drag: a uri-list with escaped names plus a plain-text copy.
    const std::string files = "file:///home/u/a%20b.jpg\r\nfile:///home/u/c.mp3\r\n";
    MimeDataObject fileManager(
        std::make_unique<FakeMimeSource>(std::vector<std::pair<std::string, std::string>>{
            {"text/uri-list", files}, {"text/plain", "/home/u/a b.jpg\n/home/u/c.mp3"}}));
    // File URLs answer FileName and HDrop but not UniformResourceLocator. FileName gives only the
    // first path, decoded.
    QVERIFY(!fileManager.Offers(ClipFormat::UniformResourceLocator));
    QVERIFY(fileManager.Offers(ClipFormat::FileName));
    QVERIFY(fileManager.Offers(ClipFormat::Text));
    QVERIFY(!fileManager.Offers(ClipFormat::HTMLFormat));
    QCOMPARE(*fileManager.GetData(ClipFormat::FileName), std::string("/home/u/a b.jpg"));
    QCOMPARE(HDropNames(*fileManager.GetData(ClipFormat::HDrop)),
             (std::vector<std::string>{"/home/u/a b.jpg", "/home/u/c.mp3"}));
    // No image type is offered, so there is no DIB.
    QVERIFY(!fileManager.GetData(ClipFormat::Dib));

    // A browser's drag. Web addresses are not files, and an image type answers DIB. The HTML type
    // matches despite its charset parameter, and the HTML block takes its source line from
    // text/x-moz-url-priv.
    MimeDataObject web(std::make_unique<FakeMimeSource>(
        std::vector<std::pair<std::string, std::string>>{{"text/uri-list", "http://example.org/a.jpg\r\n"},
                                                         {"text/html; charset=utf-8", "<img src=a.jpg>"},
                                                         {"text/x-moz-url-priv", "http://example.org/page\n"},
                                                         {"image/png", "\x89PNG"},
                                                         {"FileGroupDescriptor", Descriptor("a.url")}}));
    QVERIFY(!web.Offers(ClipFormat::FileName));
    QVERIFY(!web.Offers(ClipFormat::HDrop));
    QCOMPARE(*web.GetData(ClipFormat::UniformResourceLocator), std::string("http://example.org/a.jpg"));
    // The descriptor's name a.url comes back as a, without its extension.
    QCOMPARE(FileGroupDescriptorName(*web.GetData(ClipFormat::FileGroupDescriptor)), std::string("a"));
    QCOMPARE(*web.GetData(ClipFormat::Dib), std::string("\x89PNG"));
    const std::vector<std::string> lines = SplitLines(*web.GetData(ClipFormat::HTMLFormat));
    QCOMPARE(HtmlSourceURL(lines), std::string("http://example.org/page"));
    QCOMPARE(lines.back(), std::string("<img src=a.jpg>"));

    MimeDataObject mozilla(std::make_unique<FakeMimeSource>(std::vector<std::pair<std::string, std::string>>{
        {"text/x-moz-url", "https://example.org/\nExample"}, {"text/uri-list", "file:///a.jpg"}}));
    // The URL comes from text/x-moz-url, the line before its title, not from the uri-list.
    QCOMPARE(*mozilla.GetData(ClipFormat::UniformResourceLocator), std::string("https://example.org/"));

    // With no source at all, no format is offered.
    MimeDataObject empty(nullptr);
    for (const ClipFormatRule& rule : DropFormatRules()) QVERIFY(!empty.Offers(rule.Format));
  }

  // DropArea registers its target with a control only once it has both a control and a Loaded
  // call. It registers only once, moves the registration when the control changes, and registers
  // nullptr to release a control.
  void component() {
    class Control : public DropControl {
     public:
      void RegisterDragDrop(DragDropTarget* target) override { Registered.push_back(target); }
      std::vector<DragDropTarget*> Registered;
    };
    QStringList log;
    Control control;
    {
      DropArea drop;
      drop.Loaded();
      // Loaded without a control creates no target.
      QVERIFY(!drop.DropTarget());  // no control, no activation
      drop.SetTargetControl(&control);
      drop.OnDropFiles = [&log](DragDropTarget*, const std::vector<std::string>& names) {
        for (const std::string& n : names) log << Q(n);
      };
      drop.Loaded();
      drop.OnDropFiles = nullptr;  // the target keeps the handler it was given
      QVERIFY(drop.DropTarget());
      QCOMPARE(control.Registered, (std::vector<DragDropTarget*>{drop.DropTarget()}));
      drop.Loaded();
      // A second Loaded does not register again.
      QCOMPARE(control.Registered.size(), size_t(1));

      auto files = std::make_shared<FakeDataObject>(
          Offer{{ClipFormat::FileName, "/dropped"}, {ClipFormat::HDrop, MakeHDrop({"/dropped"})}});
      DropEffect effect = deCopy;
      drop.DropTarget()->DragEnter(files);
      drop.DropTarget()->DragOver(effect);
      drop.DropTarget()->Drop();
      QCOMPARE(log, QStringList{"/dropped"});

      {
        Control second;
        drop.SetTargetControl(&second);
        QCOMPARE(control.Registered.back(), nullptr);  // the first control lets go
        QCOMPARE(second.Registered, (std::vector<DragDropTarget*>{drop.DropTarget()}));
      }
      QCOMPARE(drop.TargetControl(), nullptr);  // the control went first
      drop.SetTargetControl(&control);
      QCOMPARE(control.Registered.back(), drop.DropTarget());
    }
    // The component takes its target back before freeing it.
    QCOMPARE(control.Registered.back(), nullptr);
  }
};

QTEST_GUILESS_MAIN(DropTargetTest)
#include "DropTargetTest.moc"
