/*
 * Keeps an INI file as its raw lines, a preamble and then one entry per header line, so a write
 * touches only its own line and keeps comments, order, a BOM, the line ending and a missing final
 * newline. Every read calls Refresh first, which parses again only when the file's stamp has
 * changed, and reads the fallback path while the main path is not a regular file. Sections and
 * keys are found through lazily built, lower-cased indexes of first occurrences. Every write edits
 * the lines and calls Flush, which replaces the file atomically, unless a Batch holds the write
 * back until Commit.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "base/FileName.h"
#include "base/Text.h"

namespace dorix {

namespace {

bool IsBlankLine(const std::string& text) {
  return text.find_first_not_of(kBlanks) == std::string::npos;
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
  Kind kind = Kind::Other;
  std::string name;   // section or key name
  std::string value;  // raw trimmed value of a key
};

// The text is trimmed first. A section name runs to the first ']', or to the end when there is
// none, so "[a]b" and "[a" both name "a". A line such as "=x", with an empty name, counts as Other
// and not as a key.
Parsed Classify(const std::string& text) {
  Parsed p;
  const std::string t = Trim(text);
  if (t.empty()) {
    p.kind = Kind::Blank;
  } else if (t[0] == ';') {
    p.kind = Kind::Comment;
  } else if (t[0] == '[') {
    p.kind = Kind::Section;
    const size_t close = t.find(']');
    p.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  } else if (const size_t eq = t.find('='); eq != std::string::npos) {
    p.name = Trim(t.substr(0, eq));
    p.value = Trim(t.substr(eq + 1));
    p.kind = p.name.empty() ? Kind::Other : Kind::Key;
  }
  return p;
}

// Removes one pair only when both ends hold the same quote character: 'a' gives a, while 'a" stays
// as it is.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A read trims blanks and drops one pair of matching quotes, so a value with blanks at
// either end, or one that is itself wrapped in quotes, is stored inside quotes to read
// back as written. Plain values stay bare, as hand-written files have them.
std::string Quoted(const std::string& v) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const bool blankEnds = !v.empty() && (blank(v.front()) || blank(v.back()));
  // The Unquote test catches a value that is already wrapped in matching quotes: "x" is stored as
  // ""x"" and reads back as "x".
  if (blankEnds || Unquote(v) != v) return '"' + v + '"';
  return v;
}

// A value or name must stay on its own line.
std::string OneLine(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}

bool CanWrite(const struct stat& st, const std::string& path) {
  // root passes every permission check, but a file or folder without write bits is
  // still meant to be left alone.
  if (geteuid() == 0) return (st.st_mode & 0222) != 0;
  return access(path.c_str(), W_OK) == 0;
}

}  // namespace

IniWriteError::IniWriteError(const std::string& path) : std::runtime_error("Unable to write to " + path) {}

// Accepts an optional sign, then either decimal digits or 0x followed by hex digits. Anything
// else, including blanks inside, gives nothing.
std::optional<int32_t> ParseIniInteger(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') {
    negative = t[i] == '-';
    ++i;
  }
  int base = 10;
  // The size test needs at least one digit after 0x, so a bare "0x" is read as decimal and fails
  // at the 'x'.
  if (t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * base + d;
    // Rejects a value as soon as it goes past 32 bits, so v never exceeds 0xffffffff*16+15 and
    // cannot overflow.
    if (v > 0xffffffffULL) return std::nullopt;
  }
  if (base == 10) {
    if (!negative && v > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    // The negative range reaches one further: "-2147483648" gives INT32_MIN, while "2147483648"
    // fails.
    if (negative && v > static_cast<uint64_t>(INT32_MAX) + 1) return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  // Hexadecimal is a bit pattern: 0xFFFFFFFF is -1, as colours and flags expect.
  const auto bits = static_cast<uint32_t>(v);
  // A minus sign negates the bit pattern modulo 2^32, so "-0x1" gives -1.
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

// Writes to a temporary file in the target's folder, syncs it and renames it over the target, so a
// reader sees either the whole old file or the whole new one. A symbolic link is followed, so the
// file it points to is replaced and the link stays. An existing file keeps its mode, and
// createMode applies only to a new file. Every failure throws IniWriteError with the path as
// given.
void WriteFileAtomically(const std::string& path, const std::string& content, mode_t createMode) {
  std::string target = path;
  struct stat lst {};
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) throw IniWriteError(path);
    target = resolved;
  }
  mode_t mode = createMode;
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !CanWrite(st, target)) throw IniWriteError(path);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    throw IniWriteError(path);
  }
  const std::string folder = FolderOf(target);
  struct stat dst {};
  if (stat(folder.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode) || !CanWrite(dst, folder))
    throw IniWriteError(path);

  // mkstemp fills in the Xs in place and creates the file with owner-only access; fchmod then sets
  // the mode chosen above.
  std::string tmpl = folder + "/.dorix-XXXXXX";
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) throw IniWriteError(path);
  bool ok = fchmod(fd, mode) == 0;
  const char* p = content.data();
  size_t left = content.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    // An interrupted write is retried. A zero-byte write counts as a failure, so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  // close is evaluated before ok, so the descriptor is released even after a failure.
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(tmpl.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tmpl.c_str());
    throw IniWriteError(path);
  }
  // Syncing the folder makes the rename durable. A failure here is ignored, because the new file
  // is already in place.
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

void IniFile::SetFallback(std::string path) {
  fallback_ = std::move(path);
  stamp_.reset();
}

namespace {

bool StatRegular(const std::string& path, struct stat& st) {
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Names the fallback only when one is set, the main path is not a regular file and the fallback
// is. Every other case names the main path.
std::string IniFile::SourceName() const {
  struct stat st {};
  if (fallback_.empty() || StatRegular(path_, st) || !StatRegular(fallback_, st)) return path_;
  return fallback_;
}

void IniFile::Refresh() const {
  // A batch's unwritten changes are the file until they are committed or dropped: reading
  // the disk again half-way would lose the first part of the batch.
  if (dirty_) return;
  // The stamp records which path was found, with its device, inode, size and nanosecond mtime. An
  // unchanged stamp keeps the parsed lines, so a repeated read costs one stat.
  Stamp s;
  struct stat st {};
  bool found = StatRegular(path_, st);
  // s.fallback is true only when the fallback was the file found, so the read below opens that
  // same path.
  if (!found && !fallback_.empty()) s.fallback = found = StatRegular(fallback_, st);
  if (found) {
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  if (stamp_ && *stamp_ == s) return;

  preamble_.clear();
  sections_.clear();
  firstSections_.reset();
  bom_ = false;
  crlf_ = false;
  endsWithNewline_ = true;
  std::string data;
  if (s.exists) {
    std::ifstream in(s.fallback ? fallback_ : path_, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    data = buf.str();
  }
  size_t pos = 0;
  // A UTF-8 byte-order mark is skipped so that the first header still parses, and Flush writes it
  // back.
  if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
      static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
    bom_ = true;
    pos = 3;
  }
  // Only the first line decides: when its '\n' follows '\r', Flush ends every line with "\r\n".
  if (const size_t nl = data.find('\n', pos); nl != std::string::npos && nl > pos && data[nl - 1] == '\r')
    crlf_ = true;
  endsWithNewline_ = data.size() == pos || data.back() == '\n';
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) nl = data.size();
    std::string text = data.substr(pos, nl - pos);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    pos = nl + 1;
    // Any line whose first non-blank character is '[' starts a section, even without a closing
    // ']'.
    if (const size_t b = text.find_first_not_of(kBlanks); b != std::string::npos && text[b] == '[') {
      std::string name = Classify(text).name;
      sections_.push_back({std::move(text), std::move(name), {}, {}});
    } else {
      (sections_.empty() ? preamble_ : sections_.back().lines).push_back(std::move(text));
    }
  }
  stamp_ = s;
}

// emplace keeps an existing entry, so each lower-cased name maps to its first section, and a later
// section of the same name is never reached by name.
size_t IniFile::FindSection(const std::string& section) const {
  if (!firstSections_) {
    firstSections_.emplace();
    for (size_t i = 0; i < sections_.size(); ++i) firstSections_->emplace(LowerAscii(sections_[i].name), i);
  }
  const auto it = firstSections_->find(LowerAscii(section));
  return it == firstSections_->end() ? kNone : it->second;
}

// The key index is built once per section, and the first occurrence wins, so a later duplicate
// stays hidden until DeleteKey removes the first.
size_t IniFile::FindKey(size_t section, const std::string& key) const {
  Section& sec = sections_[section];
  if (!sec.keys) {
    sec.keys.emplace();
    for (size_t i = 0; i < sec.lines.size(); ++i) {
      const Parsed p = Classify(sec.lines[i]);
      if (p.kind == Kind::Key) sec.keys->emplace(LowerAscii(p.name), i);
    }
  }
  const auto it = sec.keys->find(LowerAscii(key));
  return it == sec.keys->end() ? kNone : it->second;
}

// The new line goes after the last non-blank line, so blank separators stay at the end: {a=1, ""}
// becomes {a=1, b=2, ""}.
void IniFile::AppendLine(size_t section, std::string text) {
  Section& sec = sections_[section];
  size_t at = sec.lines.size();
  while (at > 0 && IsBlankLine(sec.lines[at - 1])) --at;
  Parsed p = Classify(text);
  if (p.kind == Kind::Section) {
    // A key that reads as a header (it starts with '[') opens a section of its own, as
    // it will when the file is read again; the blank lines after it go with it.
    Section next{std::move(text),
                 std::move(p.name),
                 {sec.lines.begin() + static_cast<ptrdiff_t>(at), sec.lines.end()},
                 {}};
    sec.lines.resize(at);
    sections_.insert(sections_.begin() + static_cast<ptrdiff_t>(section) + 1, std::move(next));
    firstSections_.reset();
    return;
  }
  sec.lines.insert(sec.lines.begin() + static_cast<ptrdiff_t>(at), std::move(text));
  // Only blank lines follow it, so the other keys keep their places.
  if (sec.keys && p.kind == Kind::Key) sec.keys->emplace(LowerAscii(p.name), at);
}

std::optional<std::string> IniFile::Value(const std::string& section, const std::string& key) const {
  Refresh();
  const size_t s = FindSection(section);
  if (s == kNone) return std::nullopt;
  const size_t k = FindKey(s, key);
  if (k == kNone) return std::nullopt;
  // Classify has already trimmed the value; one pair of quotes is removed here, which undoes
  // Quoted.
  return Unquote(Classify(sections_[s].lines[k]).value);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  return Value(section, key).value_or(def);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  const auto v = Value(section, key);
  if (!v) return def;
  // A value that does not parse, such as "12 ms", gives def rather than 0.
  return ParseIniInteger(*v).value_or(def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const std::string& section) const {
  Refresh();
  return FindSection(section) != kNone;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  return Value(section, key).has_value();
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
  Refresh();
  std::vector<std::string> keys;
  const size_t s = FindSection(section);
  if (s == kNone) return keys;
  for (const std::string& line : sections_[s].lines) {
    Parsed p = Classify(line);
    if (p.kind == Kind::Key) keys.push_back(std::move(p.name));
  }
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    const std::string& section) const {
  Refresh();
  std::vector<std::pair<std::string, std::string>> out;
  const size_t s = FindSection(section);
  if (s == kNone) return out;
  std::unordered_map<std::string, size_t> first;  // lower-cased name -> index in out
  for (const std::string& line : sections_[s].lines) {
    Parsed p = Classify(line);
    if (p.kind != Kind::Key) continue;
    // A repeated key is listed again under its own spelling, but with the first occurrence's
    // value, which is the value Value returns.
    const auto [it, fresh] = first.emplace(LowerAscii(p.name), out.size());
    out.emplace_back(std::move(p.name), fresh ? Unquote(p.value) : out[it->second].second);
  }
  return out;
}

std::vector<std::string> IniFile::ReadSections() const {
  Refresh();
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& sec : sections_) names.push_back(sec.name);
  return names;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Refresh();
  // Line breaks become blanks, and quotes are added where a read would otherwise change the value.
  const std::string v = Quoted(OneLine(value));
  size_t s = FindSection(section);
  if (s == kNone) {
    std::string header = "[" + OneLine(section) + "]";
    std::string name = Classify(header).name;
    // The header may read as another name (a ']' inside it): the first of a name still wins.
    if (firstSections_) firstSections_->emplace(LowerAscii(name), sections_.size());
    sections_.push_back({std::move(header), std::move(name), {}, {}});
    AppendLine(sections_.size() - 1, OneLine(key) + "=" + v);
  } else if (const size_t k = FindKey(s, key); k != kNone) {
    std::string& line = sections_[s].lines[k];
    // The key keeps the spelling already in the file, and blanks around '=' are dropped.
    line = Classify(line).name + "=" + v;
  } else {
    AppendLine(s, OneLine(key) + "=" + v);
  }
  Flush();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
  Refresh();
  const size_t s = FindSection(section);
  if (s == kNone) return;
  const size_t k = FindKey(s, key);
  if (k == kNone) return;
  Section& sec = sections_[s];
  sec.lines.erase(sec.lines.begin() + static_cast<ptrdiff_t>(k));
  sec.keys.reset();  // a later key of the same name comes forward, and the lines after moved
  Flush();
}

void IniFile::EraseSection(const std::string& section) {
  Refresh();
  const size_t s = FindSection(section);
  if (s == kNone) return;
  // Only the first section of that name is erased; resetting the index makes a later one of the
  // same name reachable.
  sections_.erase(sections_.begin() + static_cast<ptrdiff_t>(s));
  firstSections_.reset();
  Flush();
}

// Inside a batch, Flush only marks the file dirty. Otherwise it joins the lines with the file's
// line ending, writes the file atomically and parses it again, so the lines and the stamp match
// the disk.
void IniFile::Flush() {
  if (batchDepth_ > 0) {
    dirty_ = true;
    return;
  }
  const std::string eol = crlf_ ? "\r\n" : "\n";
  // Reserves room for a BOM plus two ending bytes per line, so the text is built in one
  // allocation.
  size_t bytes = 3;
  for (const std::string& l : preamble_) bytes += l.size() + 2;
  for (const Section& sec : sections_) {
    bytes += sec.header.size() + 2;
    for (const std::string& l : sec.lines) bytes += l.size() + 2;
  }
  std::string out;
  out.reserve(bytes);
  if (bom_) out = "\xEF\xBB\xBF";
  const auto put = [&](const std::string& line) {
    out += line;
    out += eol;
  };
  for (const std::string& l : preamble_) put(l);
  for (const Section& sec : sections_) {
    put(sec.header);
    for (const std::string& l : sec.lines) put(l);
  }
  const bool empty = preamble_.empty() && sections_.empty();
  // A file read without a final newline is written back without one, unless it has no lines at
  // all.
  if (!empty && !endsWithNewline_) out.resize(out.size() - eol.size());
  try {
    WriteFileAtomically(path_, out, createMode_);
  } catch (...) {
    stamp_.reset();  // the disk still holds the old file: read it again next time
    throw;
  }
  endsWithNewline_ = endsWithNewline_ || empty;
  stamp_.reset();
  Refresh();
}

// Batches nest through batchDepth_; only the outermost Commit writes, and only when a write
// happened inside it.
IniFile::Batch::Batch(IniFile& file) : file_(file) {
  ++file_.batchDepth_;
}

void IniFile::Batch::Commit() {
  if (done_) return;
  done_ = true;
  if (--file_.batchDepth_ == 0 && file_.dirty_) {
    file_.dirty_ = false;
    file_.Flush();
  }
}

// Dropping the outermost batch without Commit, for example on an exception, discards its changes:
// the stamp reset makes the next read parse the disk again.
IniFile::Batch::~Batch() {
  if (done_) return;
  if (--file_.batchDepth_ == 0) {
    file_.dirty_ = false;
    file_.stamp_.reset();  // forget the unwritten changes: read the disk again
  }
}

}  // namespace dorix
