#include "builder/project/ProjectFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/FileName.h"
#include "platform/IniFile.h"

namespace dorix::builder {

namespace {

constexpr mode_t kFileMode = 0644;

std::optional<std::string> ReadWholeFile(const std::string& path) {
  if (!FileExists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8Length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) >> 6) != 0x2) return 0;
  if (n == 2 && c < 0xC2) return 0;  // overlong
  return n;
}

}  // namespace

std::string ProjectFileName(const std::string& chosen) {
  std::string lower = chosen;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find(".dor") == std::string::npos ? chosen + ".dor" : chosen;
}

std::string BackupFileName(const std::string& workingFile) {
  return workingFile + ".bak";
}

bool LooksLikeSettingsText(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
    if (c == 0x7F) return false;
    const size_t n = Utf8Length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void SaveProject(ProjectModel& model) {
  SaverContext& ctx = model.Context();
  IniFile::Batch batch(*ctx.Ini);
  model.StoreToSettings(WriteLists::Yes);
  SaveSettings(ctx);
  batch.Commit();
}

std::string SaveProjectAs(ProjectModel& model, const std::string& chosen) {
  const std::string project = ProjectFileName(chosen);
  const std::string working = model.Context().Location.SettingsFileName;
  const std::string backup = BackupFileName(working);

  // Without a working file there is nothing to restore: it keeps the saved state.
  const std::optional<std::string> before = ReadWholeFile(working);
  if (before) WriteFileAtomically(backup, *before, kFileMode);
  try {
    SaveProject(model);
  } catch (...) {
    // The save is one atomic replacement, so a failed one left the working file as it was.
    if (before) std::remove(backup.c_str());
    throw;
  }

  bool written = false;
  if (const std::optional<std::string> saved = ReadWholeFile(working)) {
    try {
      WriteFileAtomically(project, *saved, kFileMode);
      written = true;
    } catch (const IniWriteError&) {
    }
  }

  if (before) {
    const std::optional<std::string> kept = ReadWholeFile(backup);
    // Should the backup have gone, the copy in memory holds the same bytes.
    WriteFileAtomically(working, kept ? *kept : *before, kFileMode);
    std::remove(backup.c_str());
  }
  if (!written) throw ProjectFileError("Cannot create file " + project);
  return project;
}

Thumbnail LoadProject(ProjectModel& model, const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) throw ProjectFileError("Cannot open file " + path);
  if (!LooksLikeSettingsText(*bytes)) throw ProjectFileError(path + " is not a project file");

  SaverContext& ctx = model.Context();
  WriteFileAtomically(ctx.Location.SettingsFileName, *bytes, kFileMode);
  model.ForgetChanges();
  LoadSettingsFile(ctx);
  const Thumbnail thumbnail = model.LoadFromSettings();
  // A project that names no saver of its own makes one of its file's name, so that the
  // next build does not replace the saver of the project before.
  if (model.SaverName().empty()) model.SetSaverName(FileBaseName(path));
  return thumbnail;
}

}  // namespace dorix::builder
