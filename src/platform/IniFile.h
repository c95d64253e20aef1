#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dorix {

// Raised when a change cannot reach the disk; the message is "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& path);
};

// An INI file with the semantics of the Windows private-profile service: names match
// ignoring case, only the first section of a name counts and the first key of a name
// wins; blanks around names and values are trimmed and one pair of matching quotes
// around a value is dropped on read. Writes change the file in place, keeping comments,
// unknown keys, order, the byte-order mark and the file's own line ending. There is no
// limit on value length or on the number of keys.
//
// Reads always reflect the file on disk (it is parsed again when it changed), and every
// write replaces the whole file atomically: a failed write leaves the old file as it was.
class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& FileName() const { return path_; }

  // A file read in its place while it does not exist (the copy a program carries
  // beside itself, for a user who has none of their own): the first write starts from
  // what it holds and makes the file, which is read from then on. The fallback itself
  // is never written.
  void SetFallback(std::string path);
  // The file reads come from now: FileName(), or the fallback while it stands in.
  std::string SourceName() const;

  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal, or hexadecimal with a leading 0x/0X; anything else gives the default.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // Key names of the first section of that name, in file order, duplicates included.
  std::vector<std::string> ReadSection(const std::string& section) const;
  std::vector<std::string> ReadSections() const;
  // Every key of the section in file order with the value a read of that key gives
  // (so a later duplicate carries the first one's value). One pass over the file.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& section) const;

  // Each throws IniWriteError when the file cannot be replaced.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

  // Several changes reach the disk as one replacement when the outermost batch is
  // committed (a failure throws from Commit); a batch left without Commit, as when an
  // exception passes, drops its changes and the file stays as it was.
  class Batch {
   public:
    explicit Batch(IniFile& file);
    ~Batch();
    void Commit();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    IniFile& file_;
    bool done_ = false;
  };

  // File mode for a file this store creates (registry.ini wants 0600).
  void SetCreateMode(mode_t mode) { createMode_ = mode; }

 private:
  // The file as the lines before its first header and then its sections, each with the
  // lines under its header, so that adding a key to a section moves no other section's
  // lines. The lookups are indexed by lower-cased name; an index is built on first use,
  // follows appended and replaced lines, and is dropped when lines are taken out.
  struct Section {
    std::string header;  // the header line as written
    std::string name;    // as read from the header
    std::vector<std::string> lines;
    std::optional<std::unordered_map<std::string, size_t>> keys;  // first line of each key name
  };
  struct Stamp {
    bool exists = false;
    bool fallback = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Refresh() const;
  void Flush();
  size_t FindSection(const std::string& section) const;          // first section of that name, or kNone
  size_t FindKey(size_t section, const std::string& key) const;  // first line of that key, or kNone
  // Puts a line after the section's last line that is not blank.
  void AppendLine(size_t section, std::string text);

  std::string path_;
  std::string fallback_;
  mode_t createMode_ = 0644;
  mutable std::vector<std::string> preamble_;
  mutable std::vector<Section> sections_;
  mutable std::optional<std::unordered_map<std::string, size_t>> firstSections_;
  mutable bool bom_ = false;
  mutable bool crlf_ = false;
  mutable bool endsWithNewline_ = true;
  mutable std::optional<Stamp> stamp_;
  int batchDepth_ = 0;
  bool dirty_ = false;
};

// Parses an integer the way the settings are read: optional sign, decimal digits, or
// 0x/0X followed by hexadecimal digits (taken as a 32-bit pattern). Blanks around it
// are allowed; anything else fails.
std::optional<int32_t> ParseIniInteger(const std::string& text);

// Writes a file atomically: a temporary beside it, flushed, renamed over, folder synced.
// A symbolic link is followed to the file it names; a dangling link, a directory, a
// read-only file or folder, or a full disk throw IniWriteError and change nothing.
void WriteFileAtomically(const std::string& path, const std::string& content, mode_t createMode);

}  // namespace dorix
