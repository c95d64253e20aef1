#include <QtTest>

#include "runtime/Settings.h"
#include "runtime/SettingsFields.h"
#include "runtime/SettingsJson.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;

namespace {

// A value unlike the default, different for each row.
void SetOtherValue(SaverSetting& s, const SettingsField& f, int row) {
  switch (f.Kind()) {
    case SettingKind::Bool:
      SetBool(s, f, !GetBool(s, f));
      break;
    case SettingKind::Int:
      SetNumber(s, f, -1000 - row);
      break;
    case SettingKind::Colour:
      SetNumber(s, f, 0xFEDCBA98u - static_cast<uint32_t>(row));
      break;
    case SettingKind::String:
      SetText(s, f, "value " + std::to_string(row));
      break;
    case SettingKind::CaptionPosition:
      SetNumber(s, f, cpTopOfScreen);
      break;
  }
}

bool SameValue(const SaverSetting& a, const SaverSetting& b, const SettingsField& f) {
  switch (f.Kind()) {
    case SettingKind::Bool:
      return GetBool(a, f) == GetBool(b, f);
    case SettingKind::String:
      return GetText(a, f) == GetText(b, f);
    default:
      return GetNumber(a, f) == GetNumber(b, f);
  }
}

}  // namespace

class SettingsFieldsTest : public QObject {
  Q_OBJECT

 private slots:
  // What a new file holds after one save of the defaults: every key spelt as the
  // program has always spelt it, in the order it has always written them.
  void saveWritesEveryKeyInItsPlace() {
    Scratch dir;
    SaverContext ctx;
    ctx.Location.SettingsFileName = dir.Path("new.002");
    SaveSettings(ctx);
    QCOMPARE(
        dir.Read("new.002"),
        QByteArray("[Set]\nStetchImage=0\nRandomImage=1\nAllowReverseTransition=0\nClearOldImage=0\n"
                   "PlayMusic=1\nRandomMusic=0\nLoopMusic=0\nImageInterval=3\nBackgroundColor=0\n"
                   "EffectSpeed=3\nPicturePath=\nMusicPath=\nMouseMove=1\nMousePress=1\nKeyboardPress=1\n"
                   "[Caption]\nForceHide=0\nPosition=0\nX=10\nY=10\nIncludeFilename=1\nFilepath=0\n"
                   "FileExt=0\nIncludeAdditionalText=1\nAddtionalText=\nFontName=MS Sans Serif\n"
                   "FontSize=9\nFontColor=16777215\nFontBold=0\nFontItalic=0\nFontUnderline=0\n"
                   "FontStrikeout=0\n"));
  }

  // Every row carries its value through a save and a load; Author and Website only the
  // build writes, so they come back as their defaults.
  void everyFieldRoundTrips() {
    Scratch dir;
    SaverContext ctx;
    ctx.Location.SettingsFileName = dir.Path("all.002");
    const auto fields = SettingsFields();
    for (size_t i = 0; i < fields.size(); ++i) SetOtherValue(ctx.Setting, fields[i], static_cast<int>(i));
    SaveSettings(ctx);

    SaverContext again;
    again.Location.SettingsFileName = ctx.Location.SettingsFileName;
    LoadSettingsFile(again);
    const SaverSetting defaults;
    for (const SettingsField& f : fields) {
      const SaverSetting& expected = f.writer == SettingWriter::Build ? defaults : ctx.Setting;
      QVERIFY2(SameValue(again.Setting, expected, f), std::string(f.key).c_str());
      QVERIFY2(!SameValue(ctx.Setting, defaults, f), std::string(f.key).c_str());
    }
  }

  // A key newer than the files out there ("EveryMonitor") joins a file only once it is
  // used: at its default a file from before it stays byte for byte as it was; switched
  // on it is written; once in the file it follows the record either way.
  void aNewerKeyJoinsAFileOnceUsed() {
    Scratch dir;
    SaverContext ctx;
    ctx.Location.SettingsFileName = dir.Path("old.002");
    SaveSettings(ctx);
    const QByteArray before = dir.Read("old.002");
    QVERIFY(!before.contains("EveryMonitor"));
    SaveSettings(ctx);
    QCOMPARE(dir.Read("old.002"), before);
    ctx.Setting.EveryMonitor = true;
    SaveSettings(ctx);
    QVERIFY(dir.Read("old.002").contains("KeyboardPress=1\nEveryMonitor=1\n[Caption]"));
    ctx.Setting.EveryMonitor = false;
    SaveSettings(ctx);
    QVERIFY(dir.Read("old.002").contains("KeyboardPress=1\nEveryMonitor=0\n[Caption]"));
  }

  void keysAndNamesAreUnique() {
    QSet<QString> keys, names;
    for (const SettingsField& f : SettingsFields()) {
      keys.insert(QString::fromLatin1(f.key.data(), f.key.size()).toLower());
      names.insert(QString::fromLatin1(f.name.data(), f.name.size()));
      QCOMPARE(FindSettingsField(f.key), &f);
    }
    QCOMPARE(keys.size(), static_cast<int>(SettingsFields().size()));
    QCOMPARE(names.size(), static_cast<int>(SettingsFields().size()));
    QCOMPARE(FindSettingsField("Stretch"), nullptr);  // a member's name is no key
    QCOMPARE(FindSettingsField("StetchImage")->name, std::string_view("Stretch"));
  }

  void typedAccess() {
    SaverSetting s;
    const SettingsField& position = *FindSettingsField("Position");
    SetNumber(s, position, cpFixed);
    QCOMPARE(s.CaptionPosition, cpFixed);
    SetNumber(s, position, 7);
    QCOMPARE(s.CaptionPosition, cpOff);
    SetNumber(s, *FindSettingsField("FontColor"), 0xFFFFFFFF);
    QCOMPARE(s.FontColor, 0xFFFFFFFFu);
    QCOMPARE(GetNumber(s, *FindSettingsField("FontColor")), 4294967295LL);
    QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, GetBool(s, *FindSettingsField("X")));
    QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, GetNumber(s, *FindSettingsField("FontName")));
  }

  // dorixtool's JSON names each row once, by its member, with the value as loaded.
  void jsonNamesEveryField() {
    SaverContext ctx;
    ctx.Setting.FontColor = 0xFFFFFFFF;
    ctx.Setting.CaptionX = -4;
    ctx.Setting.AdditionalText = "a \"quoted\" text";
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(SettingsToJson(ctx)));
    const QJsonObject o = doc.object();
    QCOMPARE(o.size(), static_cast<int>(SettingsFields().size()) + 5);  // lists, effects, missing
    for (const SettingsField& f : SettingsFields())
      QVERIFY2(o.contains(QString::fromLatin1(f.name.data(), f.name.size())), std::string(f.name).c_str());
    QCOMPARE(o["FontColor"].toDouble(), 4294967295.0);
    QCOMPARE(o["CaptionX"].toInt(), -4);
    QCOMPARE(o["AdditionalText"].toString(), QString("a \"quoted\" text"));
    QCOMPARE(o["Stretch"].toBool(), false);
    QCOMPARE(o["FontName"].toString(), QString("MS Sans Serif"));
  }
};

QTEST_GUILESS_MAIN(SettingsFieldsTest)
#include "SettingsFieldsTest.moc"
