#include "platform/IniFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace dorix {

namespace {

const char kBlanks[] = " \t";

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
  Kind kind = Kind::Other;
  std::string name;   // section or key name
  std::string value;  // raw trimmed value of a key
};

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

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A value or name must stay on its own line.
std::string OneLine(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}

// Reading trims blanks and drops matching quotes: a value that would lose either goes
// inside double quotes, so that it reads back as written.
std::string StoredValue(const std::string& value) {
  const std::string v = OneLine(value);
  if (v.empty()) return v;
  const bool blankAtEnd = Trim(v) != v;
  const bool wrapped = Unquote(v) != v;
  return blankAtEnd || wrapped ? "\"" + v + "\"" : v;
}

bool CanWrite(const struct stat& st, const std::string& path) {
  // root passes every permission check, but a file or folder without write bits is
  // still meant to be left alone.
  if (geteuid() == 0) return (st.st_mode & 0222) != 0;
  return access(path.c_str(), W_OK) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

IniWriteError::IniWriteError(const std::string& path) : std::runtime_error("Unable to write to " + path) {}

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
    if (v > 0xffffffffULL) return std::nullopt;
  }
  if (base == 10) {
    if (!negative && v > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    if (negative && v > static_cast<uint64_t>(INT32_MAX) + 1) return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  // Hexadecimal is a bit pattern: 0xFFFFFFFF is -1, as colours and flags expect.
  const auto bits = static_cast<uint32_t>(v);
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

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

  std::string tmpl = folder + "/.dorix-XXXXXX";
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) throw IniWriteError(path);
  bool ok = fchmod(fd, mode) == 0;
  const char* p = content.data();
  size_t left = content.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(tmpl.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tmpl.c_str());
    throw IniWriteError(path);
  }
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

void IniFile::Refresh() const {
  Stamp s;
  struct stat st {};
  if (stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  if (stamp_ && *stamp_ == s) return;

  lines_.clear();
  bom_ = false;
  crlf_ = false;
  endsWithNewline_ = true;
  std::string data;
  if (s.exists) {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    data = buf.str();
  }
  size_t pos = 0;
  if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
      static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
    bom_ = true;
    pos = 3;
  }
  if (const size_t nl = data.find('\n', pos); nl != std::string::npos && nl > pos && data[nl - 1] == '\r')
    crlf_ = true;
  endsWithNewline_ = data.size() == pos || data.back() == '\n';
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) nl = data.size();
    std::string text = data.substr(pos, nl - pos);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines_.push_back({std::move(text)});
    pos = nl + 1;
  }
  stamp_ = s;
}

int IniFile::FindSection(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = Classify(lines_[i].text);
    if (p.kind == Kind::Section && SameName(p.name, section)) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::SectionEnd(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && Classify(lines_[i].text).kind != Kind::Section) ++i;
  return static_cast<int>(i);
}

int IniFile::FindKey(int header, const std::string& key) const {
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    const Parsed p = Classify(lines_[static_cast<size_t>(i)].text);
    if (p.kind == Kind::Key && SameName(p.name, key)) return i;
  }
  return -1;
}

std::optional<std::string> IniFile::Value(const std::string& section, const std::string& key) const {
  Refresh();
  const int h = FindSection(section);
  if (h < 0) return std::nullopt;
  const int k = FindKey(h, key);
  if (k < 0) return std::nullopt;
  return Unquote(Classify(lines_[static_cast<size_t>(k)].text).value);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  return Value(section, key).value_or(def);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  const auto v = Value(section, key);
  if (!v) return def;
  return ParseIniInteger(*v).value_or(def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const std::string& section) const {
  Refresh();
  return FindSection(section) >= 0;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  return Value(section, key).has_value();
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
  Refresh();
  std::vector<std::string> keys;
  const int h = FindSection(section);
  if (h < 0) return keys;
  const int end = SectionEnd(h);
  for (int i = h + 1; i < end; ++i) {
    Parsed p = Classify(lines_[static_cast<size_t>(i)].text);
    if (p.kind == Kind::Key) keys.push_back(std::move(p.name));
  }
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    const std::string& section) const {
  Refresh();
  std::vector<std::pair<std::string, std::string>> out;
  const int h = FindSection(section);
  if (h < 0) return out;
  const int end = SectionEnd(h);
  std::unordered_map<std::string, size_t> first;  // lower-cased name -> index in out
  for (int i = h + 1; i < end; ++i) {
    Parsed p = Classify(lines_[static_cast<size_t>(i)].text);
    if (p.kind != Kind::Key) continue;
    std::string lower = p.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto [it, fresh] = first.emplace(lower, out.size());
    out.emplace_back(std::move(p.name), fresh ? Unquote(p.value) : out[it->second].second);
  }
  return out;
}

std::vector<std::string> IniFile::ReadSections() const {
  Refresh();
  std::vector<std::string> names;
  for (const Line& l : lines_) {
    Parsed p = Classify(l.text);
    if (p.kind == Kind::Section) names.push_back(std::move(p.name));
  }
  return names;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Refresh();
  const std::string v = StoredValue(value);
  const int h = FindSection(section);
  if (h < 0) {
    lines_.push_back({"[" + OneLine(section) + "]"});
    lines_.push_back({OneLine(key) + "=" + v});
  } else if (const int k = FindKey(h, key); k >= 0) {
    const std::string name = Classify(lines_[static_cast<size_t>(k)].text).name;
    lines_[static_cast<size_t>(k)].text = name + "=" + v;
  } else {
    int at = SectionEnd(h);
    while (at > h + 1 && Classify(lines_[static_cast<size_t>(at - 1)].text).kind == Kind::Blank) --at;
    lines_.insert(lines_.begin() + at, Line{OneLine(key) + "=" + v});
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
  const int h = FindSection(section);
  if (h < 0) return;
  const int k = FindKey(h, key);
  if (k < 0) return;
  lines_.erase(lines_.begin() + k);
  Flush();
}

void IniFile::EraseSection(const std::string& section) {
  Refresh();
  const int h = FindSection(section);
  if (h < 0) return;
  lines_.erase(lines_.begin() + h, lines_.begin() + SectionEnd(h));
  Flush();
}

void IniFile::Flush() {
  if (batchDepth_ > 0) {
    dirty_ = true;
    return;
  }
  const char* eol = crlf_ ? "\r\n" : "\n";
  std::string out;
  if (bom_) out = "\xEF\xBB\xBF";
  for (size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i].text;
    if (i + 1 < lines_.size() || endsWithNewline_) out += eol;
  }
  try {
    WriteFileAtomically(path_, out, createMode_);
  } catch (...) {
    stamp_.reset();  // the disk still holds the old file: read it again next time
    throw;
  }
  endsWithNewline_ = endsWithNewline_ || lines_.empty();
  stamp_.reset();
  Refresh();
}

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

IniFile::Batch::~Batch() {
  if (done_) return;
  if (--file_.batchDepth_ == 0) {
    file_.dirty_ = false;
    file_.stamp_.reset();  // forget the unwritten changes: read the disk again
  }
}

}  // namespace dorix
