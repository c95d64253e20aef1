/*
 * Tests the MPEG audio decoder on in-memory data. Mp3 encodes a generated sine wave with
 * EncodeMp3, and DecodeAll opens a decoder over the bytes and reads it to the end in 1000-frame
 * blocks. The results are checked for format, reported length and exact sample counts. The decoder
 * is also fed damaged data, a large leading ID3 tag, input that is not MPEG audio, and a seek into
 * the middle.
 */
#include <QtTest>

#include "base/Random.h"
#include "music/MpegDecoder.h"
#include "music/MusicMedia.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// When Open fails, format and length keep their defaults and failed is set. A negative Read also
// sets failed, keeping the samples read so far.
struct Decoded {
  music::PcmFormat format;
  int64_t length = -1;
  std::vector<int16_t> samples;
  bool failed = false;
};

// Read returns frames: zero ends the stream and a negative count marks failure and ends the loop.
// The block holds 1000 frames of interleaved samples.
Decoded DecodeAll(const QByteArray& bytes) {
  std::string error;
  auto d = mpeg::MpegDecoder::Open(mpeg::MemorySource(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                      static_cast<size_t>(bytes.size())),
                                   &error);
  Decoded out;
  if (!d) {
    out.failed = true;
    return out;
  }
  out.format = d->Format();
  out.length = d->LengthFrames();
  std::vector<int16_t> block(1000 * static_cast<size_t>(out.format.Channels));
  for (;;) {
    const long n = d->Read(block.data(), 1000);
    if (n < 0) out.failed = true;
    if (n <= 0) break;
    // n frames are n * Channels interleaved samples.
    out.samples.insert(out.samples.end(), block.begin(), block.begin() + n * out.format.Channels);
  }
  return out;
}

}  // namespace

class MpegDecoderTest : public QObject {
  Q_OBJECT

  Scratch dir_;

  // Writes the tone as a wave, then encodes it, passing 128 for 44.1 kHz and 64 otherwise. If
  // encoding fails, qFatal aborts the whole run.
  QByteArray Mp3(int frames, int rate, int channels) {
    const std::string wav = dir_.Write("tone.wav", WaveFile(Sine(frames, rate, channels), rate, channels));
    const std::string mp3 = EncodeMp3(dir_, wav, "tone.mp3", rate == 44100 ? 128 : 64);
    if (mp3.empty()) qFatal("lame failed");
    return ReadFile(mp3);
  }

 private slots:
  void decodesTheEncodedLength_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // Each row is 0.3 s: 13230 / 44100, 6615 / 22050 and 2400 / 8000.
    QTest::newRow("44.1 kHz stereo") << 13230 << 44100 << 2;
    QTest::newRow("22.05 kHz mono (MPEG-2)") << 6615 << 22050 << 1;
    QTest::newRow("8 kHz mono (MPEG-2.5)") << 2400 << 8000 << 1;
  }
  // lame's gapless header lets the decoder drop the encoder's delay and padding.
  void decodesTheEncodedLength() {
    QFETCH(int, frames);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const Decoded d = DecodeAll(Mp3(frames, rate, channels));
    QVERIFY(!d.failed);
    QCOMPARE(d.format, (music::PcmFormat{rate, channels}));
    // The length must match the encoded frames exactly, with no extra frames at either end.
    QCOMPARE(d.length, int64_t{frames});
    // For example, 13230 stereo frames are 26460 samples.
    QCOMPARE(d.samples.size(), size_t(frames * channels));
  }

  void garbageBetweenFramesIsSkipped() {
    const QByteArray clean = Mp3(22050, 22050, 1);
    const Decoded reference = DecodeAll(clean);
    // A fixed seed makes the junk bytes, and so the damage, the same on every run.
    Random r(11);
    QByteArray junk(3000, '\0');
    for (char& c : junk) c = static_cast<char>(r(256));
    QByteArray damaged = clean;
    // The junk goes into the middle of the file, between stretches of valid frames.
    damaged.insert(clean.size() / 2, junk);
    const Decoded d = DecodeAll(damaged);
    QVERIFY(!d.failed);
    // At most a frame or two around the damage is lost, never the rest of the song.
    QVERIFY2(d.samples.size() + 2 * 1152 >= reference.samples.size(),
             qPrintable(QString::number(d.samples.size())));
  }

  void largeTagBeforeTheAudio() {
    const QByteArray audio = Mp3(6615, 22050, 1);
    // ID3v2.3, 600 KB of padding; sizes are 7 bits to the byte.
    const int size = 600 * 1024;
    QByteArray tag("ID3\x03\x00\x00", 6);
    // The size goes out as four bytes, highest 7 bits first: 614400 becomes 0, 37, 64, 0, since 37
    // * 16384 + 64 * 128 = 614400.
    for (int shift = 21; shift >= 0; shift -= 7) tag.append(static_cast<char>((size >> shift) & 0x7f));
    tag.append(QByteArray(size, '\0'));
    const Decoded d = DecodeAll(tag + audio);
    QVERIFY(!d.failed);
    // Mono, so the full 6615 frames are 6615 samples.
    QCOMPARE(d.samples.size(), size_t{6615});
  }

  void notMpegAudio_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wave file") << WaveFile(Sine(2000, 8000, 1), 8000, 1);
    QTest::newRow("text") << QByteArray(5000, 'x');
    // A tag that claims more bytes than the file holds, and nothing after it.
    QTest::newRow("tag beyond the end")
        << QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f" + QByteArray(100, '\0'));
  }
  void notMpegAudio() {
    QFETCH(QByteArray, bytes);
    // Open must fail, or a Read must return a negative count.
    QVERIFY(DecodeAll(bytes).failed);
  }

  void seeksToAFrame() {
    const QByteArray bytes = Mp3(13230, 44100, 2);
    const Decoded whole = DecodeAll(bytes);
    // No error string is passed here.
    auto d = mpeg::MpegDecoder::Open(mpeg::MemorySource(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                        static_cast<size_t>(bytes.size())),
                                     nullptr);
    // 4410 frames is 0.1 s at 44.1 kHz.
    QVERIFY(d && d->SeekFrame(4410));
    std::vector<int16_t> block(2 * 1000);
    QCOMPARE(d->Read(block.data(), 1000), 1000L);
    // The 1000 frames after the seek must equal the full decode starting at sample 2 * 4410.
    QVERIFY(std::equal(block.begin(), block.end(), whole.samples.begin() + 2 * 4410));
  }
};

QTEST_GUILESS_MAIN(MpegDecoderTest)
#include "MpegDecoderTest.moc"
