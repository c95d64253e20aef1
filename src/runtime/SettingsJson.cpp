#include "runtime/SettingsJson.h"

#include <cstdio>

namespace dorix {

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {

class Writer {
 public:
  void Raw(const std::string& name, const std::string& json) {
    out_ += first_ ? "{\n  " : ",\n  ";
    first_ = false;
    out_ += JsonQuote(name) + ": " + json;
  }
  void Bool(const std::string& name, bool v) { Raw(name, v ? "true" : "false"); }
  void Int(const std::string& name, long long v) { Raw(name, std::to_string(v)); }
  void Str(const std::string& name, const std::string& v) { Raw(name, JsonQuote(v)); }
  void List(const std::string& name, const std::vector<std::string>& v) {
    std::string a = "[";
    for (size_t i = 0; i < v.size(); ++i) a += (i ? ", " : "") + JsonQuote(v[i]);
    Raw(name, a + "]");
  }
  std::string Finish() { return (first_ ? "{" : out_ + "\n") + "}\n"; }

 private:
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string SettingsToJson(const SaverContext& ctx) {
  const TSaverSetting& s = ctx.Setting;
  Writer w;
  w.List("PictureList", s.PictureList);
  w.Bool("Stretch", s.Stretch);
  w.Bool("RandomImage", s.RandomImage);
  w.Bool("AllowReverseTransition", s.AllowReverseTransition);
  w.Bool("ClearOldImage", s.ClearOldImage);
  w.Int("ImageInterval", s.ImageInterval);
  w.Int("BackgroundColor", s.BackgroundColor);
  w.Str("PicturePath", s.PicturePath);
  w.List("MusicList", s.MusicList);
  w.Bool("PlayMusic", s.PlayMusic);
  w.Bool("RandomMusic", s.RandomMusic);
  w.Bool("LoopMusic", s.LoopMusic);
  w.Str("MusicPath", s.MusicPath);
  w.Int("EffectSpeed", s.EffectSpeed);
  std::string effects = "[";
  bool any = false;
  for (size_t i = 0; i < s.EnabledTransitions.size(); ++i) {
    if (!s.EnabledTransitions.test(i)) continue;
    effects += (any ? ", " : "") + std::to_string(i);
    any = true;
  }
  w.Raw("EnabledTransitions", effects + "]");
  w.Str("Author", s.Author);
  w.Str("Website", s.Website);
  w.Bool("ForceHide", s.ForceHide);
  w.Int("CaptionPosition", s.CaptionPosition);
  w.Int("CaptionX", s.CaptionX);
  w.Int("CaptionY", s.CaptionY);
  w.Bool("IncludeFilename", s.IncludeFilename);
  w.Bool("IncludePath", s.IncludePath);
  w.Bool("IncludeExt", s.IncludeExt);
  w.Bool("IncludeAdditionalText", s.IncludeAdditionalText);
  w.Str("AdditionalText", s.AdditionalText);
  w.Str("FontName", s.FontName);
  w.Int("FontSize", s.FontSize);
  w.Int("FontColor", s.FontColor);
  w.Bool("FontBold", s.FontBold);
  w.Bool("FontItalic", s.FontItalic);
  w.Bool("FontUnderline", s.FontUnderline);
  w.Bool("FontStrikeout", s.FontStrikeout);
  w.Bool("MouseMove", s.MouseMove);
  w.Bool("MousePress", s.MousePress);
  w.Bool("KeyboardPress", s.KeyboardPress);
  w.List("MissingPictures", ctx.MissingPictures);
  w.List("MissingMusic", ctx.MissingMusic);
  return w.Finish();
}

}  // namespace dorix
