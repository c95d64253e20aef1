/*
 * Turns the loaded settings record into the text of one JSON object. JsonQuote escapes a string;
 * Writer collects name/value pairs in call order, adding the opening brace and the separators, and
 * Finish closes the object. SettingsToJson feeds it the media lists, the enabled transitions, each
 * field of the settings table by its kind, and last the missing-file lists.
 */
#include "runtime/SettingsJson.h"

#include <cstdio>

#include "runtime/SettingsFields.h"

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
    // The first pair opens the object, and each later one follows a comma; every pair sits on its
    // own line, indented two spaces.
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
  // With no pairs written the result is "{}" and a newline.
  std::string Finish() { return (first_ ? "{" : out_ + "\n") + "}\n"; }

 private:
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string SettingsToJson(const SaverContext& ctx) {
  const SaverSetting& s = ctx.Setting;
  Writer w;
  w.List("PictureList", s.PictureList);
  w.List("MusicList", s.MusicList);
  std::string effects = "[";
  bool any = false;
  // Only set bits are written, by index in ascending order: bits 2 and 5 set give [2, 5].
  for (size_t i = 0; i < s.EnabledTransitions.size(); ++i) {
    if (!s.EnabledTransitions.test(i)) continue;
    effects += (any ? ", " : "") + std::to_string(i);
    any = true;
  }
  w.Raw("EnabledTransitions", effects + "]");
  for (const SettingsField& f : SettingsFields()) {
    const std::string name(f.name);
    switch (f.Kind()) {
      case SettingKind::Bool:
        w.Bool(name, GetBool(s, f));
        break;
      case SettingKind::Int:
      // Colour and caption position are written as plain numbers, as Int is.
      case SettingKind::Colour:
      case SettingKind::CaptionPosition:
        w.Int(name, GetNumber(s, f));
        break;
      case SettingKind::String:
        w.Str(name, GetText(s, f));
        break;
    }
  }
  w.List("MissingPictures", ctx.MissingPictures);
  w.List("MissingMusic", ctx.MissingMusic);
  return w.Finish();
}

}  // namespace dorix
