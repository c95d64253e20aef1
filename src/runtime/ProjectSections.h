#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "runtime/Settings.h"

namespace dorix {

// The list sections of a settings file (and so of a project, its copy):
//   [Pictures] and [Music]: one key per file, in list order; the key is the path as
//     stored, the value "1" when the file takes part in the show, "0" when it stays in
//     the list switched off;
//   [Transitions]: one key per disabled effect, three times its number in decimal,
//     with the value "0".
// Each writer replaces its whole section in one IniFile::Batch, so the file is
// replaced once however long the list; a caller writing several sections can hold a
// Batch of its own around them, and the file is then replaced once for all of them.

enum class MediaSection { Pictures, Music };

const char* SectionName(MediaSection section);

// One key of a media section as the file holds it.
struct StoredMediaEntry {
  std::string key;      // as stored
  std::string path;     // resolved by FindMediaFile; empty when no file was found
  bool checked = true;  // the key's value read as a boolean, true when it is not a number
  bool Found() const { return !path.empty(); }
};

// Every key of the section in file order, found or not, each file once: a key is one
// key whatever its case, so a later line of the same name (ignoring case) is left out,
// as is a later key that finds the same file as an earlier one (a bare name and the
// full path of the file beside the program). The builder's list and the show read
// their lists here, so both hold what a save of that list writes back. Reads the file
// LoadSettings opened (ctx.Ini); nothing when none is open.
std::vector<StoredMediaEntry> ReadMediaSection(const SaverContext& ctx, MediaSection section);

// One entry of the builder's list.
struct MediaEntry {
  std::string path;
  bool checked = true;
};

// Raised before anything is written when a path cannot be a key of the file: it would
// read back as another key, a section or a comment. The message names the path.
class UnstorableMediaPath : public std::runtime_error {
 public:
  explicit UnstorableMediaPath(const std::string& path);
};

// Why a path would not read back as the same key, in words for the user ("its name
// holds an \"=\"", ...); empty when it would. Refused: empty, with '=' or a line break,
// blanks at either end, or starting with ';' (a comment) or '[' (a section).
std::string MediaPathProblem(const std::string& path);
bool CanStoreMediaPath(const std::string& path);

// Erases the section (every section of that name) and writes one key per entry in order. Entries that name
// the same file (names match ignoring case) end as one key with the last one's check mark. Throws
// UnstorableMediaPath, or IniWriteError with the file left as it was.
void WriteMediaSection(IniFile& ini, MediaSection section, std::span<const MediaEntry> entries);

// 1..118 and 123..127, less every effect whose key (number × 3, divided back and
// truncated) has a false value; keys that are no number are skipped.
TransitionSet ReadEnabledTransitions(const IniFile& ini);

// Erases [Transitions] (every one) and writes "number × 3 = 0" for each disabled effect, in the
// order given (the builder's tree order). Throws IniWriteError with the file as it was.
void WriteDisabledTransitions(IniFile& ini, std::span<const int> disabledEffects);

}  // namespace dorix
