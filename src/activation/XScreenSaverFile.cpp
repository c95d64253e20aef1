#include "activation/XScreenSaverFile.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/FileName.h"
#include "base/Text.h"

namespace dorix::activation {

namespace {

const char kPrograms[] = "programs";
const char kSelected[] = "selected";
const char kMode[] = "mode";
const char kModeOne[] = "one";
const char kTimeout[] = "timeout";
const char kLock[] = "lock";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

struct Line {
  size_t begin, end;  // [begin, end) without the line break
  size_t next;        // where the following line starts
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    const size_t next = nl == std::string::npos ? text.size() : nl + 1;
    if (nl == std::string::npos) nl = text.size();
    size_t end = nl;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

// One "name: value" resource: its lines, first to last, the last one not continued.
struct Resource {
  std::string name;
  size_t first = 0, last = 0;
  size_t value = 0;  // offset just after the colon
};

class ResourceFile {
 public:
  explicit ResourceFile(const std::string& text) : text_(text), lines_(SplitLines(text)) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      const size_t first = i;
      while (Continues(i) && i + 1 < lines_.size()) ++i;
      const Line& l = lines_[first];
      size_t b = l.begin;
      while (b < l.end && IsBlank(text_[b])) ++b;
      if (b == l.end || text_[b] == '#' || text_[b] == '!') continue;
      const size_t colon = text_.find(':', b);
      if (colon == std::string::npos || colon >= lines_[i].end) continue;
      resources_.push_back({Trim(text_.substr(b, colon - b), kWhiteSpace), first, i, colon + 1});
    }
  }

  const std::vector<Line>& Lines() const { return lines_; }
  bool Continues(size_t line) const {
    const Line& l = lines_[line];
    return l.end > l.begin && text_[l.end - 1] == '\\';
  }

  // The last resource of that name (the one that counts), if any.
  const Resource* Find(const char* name) const {
    const Resource* found = nullptr;
    for (const auto& r : resources_)
      if (strcasecmp(r.name.c_str(), name) == 0) found = &r;
    return found;
  }

  // The value of a resource between two offsets of the text (by default all of it), with
  // line continuations taken out and the escapes undone, as XScreenSaver sees it.
  std::string Value(const Resource& r, size_t from, size_t to) const {
    std::string raw;
    for (size_t i = r.first; i <= r.last; ++i) {
      const Line& l = lines_[i];
      const size_t b = std::max(l.begin, from);
      const size_t e = std::min(Continues(i) ? l.end - 1 : l.end, to);
      if (e > b) raw.append(text_, b, e - b);
    }
    return Unescape(raw);
  }
  std::string Value(const Resource& r) const { return Value(r, r.value, text_.size()); }

  static std::string Unescape(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        out += raw[i];
        continue;
      }
      if (++i == raw.size()) break;
      out += raw[i] == 'n' ? '\n' : raw[i];
    }
    return out;
  }

 private:
  const std::string& text_;
  std::vector<Line> lines_;
  std::vector<Resource> resources_;
};

std::vector<std::string> Entries(const std::string& value) {
  std::vector<std::string> entries;
  size_t pos = 0;
  while (pos <= value.size()) {
    size_t nl = value.find('\n', pos);
    if (nl == std::string::npos) nl = value.size();
    const std::string entry = Trim(value.substr(pos, nl - pos), kWhiteSpace);
    if (!entry.empty()) entries.push_back(entry);
    pos = nl + 1;
  }
  return entries;
}

// The file's own line ending, as its first line has it. Our insertions never change the
// first line's, so taking one out again uses the one it was put in with.
std::string LineBreak(const std::string& text) {
  const size_t nl = text.find('\n');
  return nl != std::string::npos && nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

// The name XScreenSaver's list shows: the saver's name less what would end or split the
// label ("), start an escape (\) or read as a visual (:).
std::string Label(const std::string& program) {
  std::string out;
  for (const char c : FileBaseName(FileNamePart(program)))
    if (c != '"' && c != '\\' && c != ':' && static_cast<unsigned char>(c) >= 0x20) out += c;
  return out;
}

// Characters that XScreenSaver runs without a shell and /bin/sh reads as themselves.
bool Plain(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._+,@%-", c) != nullptr ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The program as /bin/sh must receive it. A plain path stays bare: XScreenSaver then
// runs it without a shell and finds it on disk for its random choice. Anything else goes
// in single quotes, with each quote of the path as '"'"' (no backslash: XScreenSaver
// would take it away). XScreenSaver puts "exec" after leading words that hold '=', so a
// path whose first blank-separated part holds one is preceded by a redirection that
// ends that run of words and changes nothing.
std::string ShellCommand(const std::string& program) {
  bool plain = !program.empty();
  for (const char c : program) plain = plain && Plain(c);
  if (plain) return program;
  std::string word = "'";
  for (const char c : program) word += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  word += "'";
  if (word.substr(0, word.find(' ')).find('=') != std::string::npos) word = "</dev/null " + word;
  return word;
}

// The resource value that XScreenSaver unescapes back into text.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// Where an unescaped entry runs the command: the command as a whole word of it.
bool RunsCommand(const std::string& entry, const std::string& command) {
  for (size_t pos = entry.find(command); pos != std::string::npos; pos = entry.find(command, pos + 1)) {
    const size_t end = pos + command.size();
    const bool startsWord = pos == 0 || std::isspace(static_cast<unsigned char>(entry[pos - 1]));
    const bool endsWord = end == entry.size() || std::isspace(static_cast<unsigned char>(entry[end]));
    if (startsWord && endsWord) return true;
  }
  return false;
}

// selected:'s number and where it stands, when it is one plain number on one line.
struct Selected {
  size_t begin, end;
  int value;
};

std::optional<Selected> FindSelected(const ResourceFile& file, const std::string& text) {
  const Resource* r = file.Find(kSelected);
  if (!r || r->first != r->last) return std::nullopt;
  const Line& l = file.Lines()[r->first];
  size_t b = r->value;
  while (b < l.end && IsBlank(text[b])) ++b;
  size_t e = b;
  if (e < l.end && text[e] == '-') ++e;
  const size_t digits = e;
  while (e < l.end && e - digits < 9 && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
  size_t rest = e;
  while (rest < l.end && IsBlank(text[rest])) ++rest;
  if (rest != l.end || e == digits) return std::nullopt;
  const Selected found{b, e, std::stoi(text.substr(b, e - b))};
  // Only a number written as we would write it again ("007" or "-0" are not), so that
  // moving it back and forth gives back the same text.
  if (std::to_string(found.value) != text.substr(b, e - b)) return std::nullopt;
  return found;
}

// selected: moved by `shift` for entries from `index` on; the one at `index` itself, when
// it goes (shift -1), leaves nothing selected.
std::string WithSelectionShifted(const std::string& text, int index, int shift) {
  const ResourceFile file(text);
  const auto selected = FindSelected(file, text);
  if (!selected || selected->value < index) return text;
  const int moved = shift < 0 && selected->value == index ? -1 : selected->value + shift;
  return text.substr(0, selected->begin) + std::to_string(moved) + text.substr(selected->end);
}

struct Ours {
  std::string entry;  // as written: "label"  command -root
  std::string runs;   // the command as XScreenSaver hands it on
};

std::optional<Ours> OurEntry(const std::string& program) {
  if (program.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  const std::string command = ShellCommand(program);
  return Ours{"\"" + Label(program) + "\"  " + Escaped(command) + " -root", command};
}

// The index of the entry that runs the program, if any.
std::optional<size_t> EntryIndex(const std::string& text, const Ours& ours) {
  const auto entries = XScreenSaverPrograms(text);
  for (size_t i = 0; i < entries.size(); ++i)
    if (RunsCommand(entries[i], ours.runs + " -root")) return i;
  return std::nullopt;
}

std::optional<long> WholeNumber(const std::string& s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t j = i; j < s.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(s[j]))) return std::nullopt;
  return std::stol(s);
}

// The text with the resource's value set where it stands (what follows the colon's
// blanks, to the end of its last line less trailing blanks), or as a line of its own
// before programs: when the file has none; with value nullopt, its lines taken out.
std::string WithValue(const std::string& text, const char* name, const std::optional<std::string>& value) {
  const ResourceFile file(text);
  const Resource* r = file.Find(name);
  const auto& lines = file.Lines();
  if (!value) return r ? text.substr(0, lines[r->first].begin) + text.substr(lines[r->last].next) : text;
  if (r) {
    size_t b = r->value;
    while (b < lines[r->first].end && IsBlank(text[b])) ++b;
    size_t e = lines[r->last].end;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(0, b) + Escaped(*value) + text.substr(e);
  }
  const std::string nl = LineBreak(text);
  const std::string line = std::string(name) + ":\t\t" + Escaped(*value) + nl;
  if (const Resource* programs = file.Find(kPrograms)) {
    const size_t at = lines[programs->first].begin;
    return text.substr(0, at) + line + text.substr(at);
  }
  if (!lines.empty() && file.Continues(lines.size() - 1)) return text;
  return text + (text.empty() || text.back() == '\n' ? "" : nl) + line;
}

// A time as XScreenSaver reads it, in seconds: "H:MM:SS", "M:SS", or whole minutes.
std::optional<long> Seconds(const std::string& value) {
  long total = 0;
  int parts = 0;
  size_t pos = 0;
  while (pos <= value.size()) {
    size_t colon = value.find(':', pos);
    if (colon == std::string::npos) colon = value.size();
    const auto part = WholeNumber(value.substr(pos, colon - pos));
    if (!part || *part < 0 || ++parts > 3) return std::nullopt;
    total = total * 60 + *part;
    pos = colon + 1;
  }
  return parts == 1 ? total * 60 : total;
}

std::optional<bool> Truth(const std::string& value) {
  for (const char* yes : {"true", "yes", "on", "1"})
    if (strcasecmp(value.c_str(), yes) == 0) return true;
  for (const char* no : {"false", "no", "off", "0"})
    if (strcasecmp(value.c_str(), no) == 0) return false;
  return std::nullopt;
}

std::string ClockTime(uint32_t minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u:00", minutes / 60, minutes % 60);
  return text;
}

}  // namespace

std::optional<std::string> XScreenSaverEntry(const std::string& program) {
  const auto ours = OurEntry(program);
  if (!ours) return std::nullopt;
  return ours->entry;
}

std::vector<std::string> XScreenSaverPrograms(const std::string& text) {
  const ResourceFile file(text);
  const Resource* r = file.Find(kPrograms);
  return r ? Entries(file.Value(*r)) : std::vector<std::string>{};
}

std::optional<int> XScreenSaverSelected(const std::string& text) {
  const auto selected = FindSelected(ResourceFile(text), text);
  if (!selected) return std::nullopt;
  return selected->value;
}

std::string WithXScreenSaverProgram(const std::string& text, const std::string& program) {
  const auto ours = OurEntry(program);
  if (!ours) return text;
  for (const auto& entry : XScreenSaverPrograms(text))
    if (RunsCommand(entry, ours->runs + " -root")) return text;
  const std::string nl = LineBreak(text);
  const ResourceFile file(text);
  const Resource* r = file.Find(kPrograms);
  std::string out;
  if (r) {
    // First in the list, on the header's own line; what the line held follows on the next.
    out = text.substr(0, r->value) + "\t" + ours->entry + " \\n\\" + nl + text.substr(r->value);
  } else if (!file.Lines().empty() && file.Continues(file.Lines().size() - 1)) {
    return text;  // the last line goes on into whatever follows: nothing can follow it
  } else if (text.empty() || text.back() == '\n') {
    out = text + "programs:\\" + nl + "\t" + ours->entry + nl;
  } else {
    out = text + nl + "programs:\\" + nl + "\t" + ours->entry;
  }
  return WithSelectionShifted(out, 0, +1);
}

std::string WithoutXScreenSaverProgram(const std::string& text, const std::string& program) {
  const auto ours = OurEntry(program);
  if (!ours) return text;
  const ResourceFile file(text);
  const Resource* r = file.Find(kPrograms);
  if (!r) return text;
  const std::string nl = LineBreak(text);
  const auto& lines = file.Lines();

  // As we put it in: right after the colon.
  const std::string inserted = "\t" + ours->entry + " \\n\\" + nl;
  if (text.compare(r->value, inserted.size(), inserted) == 0)
    return WithSelectionShifted(text.substr(0, r->value) + text.substr(r->value + inserted.size()), 0, -1);

  // A list of its own that we added.
  const std::string header = "programs:\\";
  const std::string own = "\t" + ours->entry;
  if (r->last == r->first + 1 && text.compare(lines[r->first].begin, header.size(), header) == 0 &&
      lines[r->first].end - lines[r->first].begin == header.size() &&
      text.compare(lines[r->last].begin, own.size(), own) == 0 &&
      lines[r->last].end - lines[r->last].begin == own.size()) {
    size_t from = lines[r->first].begin;
    const size_t to = lines[r->last].next;
    // Written without a final line break after a file that had none; in a file without
    // any, the break before the list was ours and plain.
    const std::string before = text.find('\n') + 1 == from ? std::string("\n") : nl;
    if (lines[r->last].end == text.size() && from >= before.size() &&
        text.compare(from - before.size(), before.size(), before) == 0)
      from -= before.size();
    return WithSelectionShifted(text.substr(0, from) + text.substr(to), 0, -1);
  }

  // Moved since (XScreenSaver rewrites the file when its settings change): the line that
  // runs it, on its own.
  for (size_t i = r->first + 1; i <= r->last; ++i) {
    const Line& l = lines[i];
    const std::string entries = ResourceFile::Unescape(text.substr(l.begin, l.end - l.begin));
    bool found = false;
    for (const auto& entry : Entries(entries)) found = found || RunsCommand(entry, ours->runs + " -root");
    if (!found) continue;
    const int index = static_cast<int>(Entries(file.Value(*r, r->value, l.begin)).size());
    std::string out = text.substr(0, l.begin) + text.substr(l.next);
    // It ended the list: the line before it now does.
    if (i == r->last && file.Continues(i - 1))
      out = text.substr(0, lines[i - 1].end - 1) + text.substr(lines[i - 1].end, l.begin - lines[i - 1].end) +
            text.substr(l.next);
    return WithSelectionShifted(out, index, -1);
  }
  return text;
}

XScreenSaverChoice XScreenSaverChoiceOf(const std::string& text) {
  const ResourceFile file(text);
  XScreenSaverChoice choice;
  if (const Resource* r = file.Find(kMode)) choice.mode = Trim(file.Value(*r), kWhiteSpace);
  if (const Resource* r = file.Find(kSelected)) {
    choice.selected = Trim(file.Value(*r), kWhiteSpace);
    const auto entries = XScreenSaverPrograms(text);
    const auto index = WholeNumber(*choice.selected);
    if (index && *index >= 0 && static_cast<size_t>(*index) < entries.size())
      choice.selectedEntry = entries[static_cast<size_t>(*index)];
  }
  return choice;
}

bool XScreenSaverChooses(const std::string& text, const std::string& program) {
  const auto ours = OurEntry(program);
  if (!ours) return false;
  const auto index = EntryIndex(text, *ours);
  const XScreenSaverChoice choice = XScreenSaverChoiceOf(text);
  const auto selected = choice.selected ? WholeNumber(*choice.selected) : std::nullopt;
  return index && choice.mode && strcasecmp(choice.mode->c_str(), kModeOne) == 0 && selected &&
         *selected == static_cast<long>(*index);
}

std::string WithXScreenSaverChoice(const std::string& text, const std::string& program) {
  const auto ours = OurEntry(program);
  if (!ours) return text;
  const auto index = EntryIndex(text, *ours);
  if (!index) return text;
  return WithValue(WithValue(text, kMode, kModeOne), kSelected, std::to_string(*index));
}

std::string WithXScreenSaverChoiceGivenBack(const std::string& text, const XScreenSaverChoice& before) {
  std::optional<std::string> selected = before.selected;
  if (!before.selectedEntry.empty()) {
    const auto entries = XScreenSaverPrograms(text);
    const auto now = std::find(entries.begin(), entries.end(), before.selectedEntry);
    const long index = now - entries.begin();
    if (now != entries.end() && (!selected || WholeNumber(*selected) != index))
      selected = std::to_string(index);
  }
  return WithValue(WithValue(text, kMode, before.mode), kSelected, selected);
}

std::string WithXScreenSaverWaitAndLock(const std::string& text, uint32_t minutes, bool lock) {
  std::string out = text;
  // Twice: writing one value may end the line continuation at the end of the file that
  // kept the other from being added there.
  for (int pass = 0; pass < 2; ++pass) {
    const ResourceFile waited(out);
    const Resource* timeout = waited.Find(kTimeout);
    if (!timeout || Seconds(Trim(waited.Value(*timeout), kWhiteSpace)) != static_cast<long>(minutes) * 60)
      out = WithValue(out, kTimeout, ClockTime(minutes));
    const ResourceFile locked(out);
    const Resource* locks = locked.Find(kLock);
    if (!locks || Truth(Trim(locked.Value(*locks), kWhiteSpace)) != lock)
      out = WithValue(out, kLock, std::string(lock ? "True" : "False"));
  }
  return out;
}

bool XScreenSaverEntryRuns(const std::string& entry, const std::string& program) {
  const auto ours = OurEntry(program);
  return ours && RunsCommand(entry, ours->runs + " -root");
}

}  // namespace dorix::activation
