/*
 * Finds, in a 64-bit little-endian x86-64 ELF file, the byte ranges that hold the interpreter path
 * and the DT_RUNPATH string, and rewrites them in place. FindElfRooms parses through a ReadAt
 * callback and a file size, checking each offset before reading; the path overload feeds it from
 * the File wrapper. BindToRuntime, ReadRoom, MadeToTravel and BoundLibraries all build on those
 * rooms. BindToRuntime checks that every new string fits before it opens the file for writing,
 * then writes each room whole, padded with NULs, and syncs.
 */
#include "installer/ElfRooms.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/CarriedRuntime.h"

namespace dorix::installer {

namespace {

// Headers and tables that claim more than this are damaged, not large.
constexpr uint64_t kMaxHeaders = 4096;
// 65536 entries of 16 bytes each, so a dynamic segment above 1 MiB is refused.
constexpr uint64_t kMaxDynamic = 1 << 16;

// Compares against fileSize - offset only after offset <= fileSize holds, so offset + size is
// never computed and cannot overflow. With fileSize 15, offset 10 and size 5 fit, and offset 16
// fails at the first test.
bool Within(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// The string at offset, up to its NUL, no further than limit bytes; nothing when none
// ends there.
std::optional<uint64_t> StringLength(const ReadAt& read, uint64_t offset, uint64_t limit) {
  char block[256];
  // Reads in blocks of up to 256 bytes until the NUL. A NUL 300 bytes in finds none in the first
  // block, sets done to 256, and finds it at 44 in the second, giving 300, a length that leaves
  // the NUL out.
  for (uint64_t done = 0; done < limit;) {
    const uint64_t n = std::min<uint64_t>(sizeof block, limit - done);
    if (!read(offset + done, block, n)) return std::nullopt;
    if (const void* nul = std::memchr(block, '\0', n))
      return done + static_cast<uint64_t>(static_cast<const char*>(nul) - block);
    done += n;
  }
  return std::nullopt;
}

// Owns one descriptor, opened close-on-exec and closed on destruction; copying is deleted so the
// descriptor is closed once. Size gives 0 when fstat fails.
class File {
 public:
  explicit File(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open() const { return fd_ >= 0; }
  uint64_t Size() const {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }
  ReadAt Reader() const {
    // Captures the descriptor by value, so the reader must not outlive its File. A short pread
    // counts as a failed read.
    return [fd = fd_](uint64_t offset, void* buffer, size_t size) {
      return pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
  }
  bool Write(uint64_t offset, const std::string& bytes) const {
    return pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
           static_cast<ssize_t>(bytes.size());
  }
  bool Sync() const { return fsync(fd_) == 0; }

 private:
  int fd_;
};

}  // namespace

std::variant<ElfRooms, std::string> FindElfRooms(const ReadAt& read, uint64_t fileSize) {
  Elf64_Ehdr header{};
  if (!read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return std::string("not an ELF file");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_machine != EM_X86_64)
    return std::string("not a 64-bit x86-64 object");
  // Entries must have exactly the struct's size so the table is read straight into an array; the
  // count is widened to 64 bits before multiplying.
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > kMaxHeaders ||
      !Within(header.e_phoff, uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), fileSize))
    return std::string("its program headers lie outside the file");
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!segments.empty() && !read(header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr)))
    return std::string("its program headers lie outside the file");

  ElfRooms rooms;
  const Elf64_Phdr* dynamic = nullptr;
  // A repeated PT_INTERP or PT_DYNAMIC leaves the last one in force.
  for (const auto& s : segments) {
    if (s.p_type == PT_INTERP) {
      if (s.p_filesz == 0 || !Within(s.p_offset, s.p_filesz, fileSize))
        return std::string("its interpreter lies outside the file");
      rooms.interpreter = StringRoom{s.p_offset, s.p_filesz};
    } else if (s.p_type == PT_DYNAMIC) {
      dynamic = &s;
    }
  }
  // Without a dynamic segment there is no search path: only the interpreter, if any, is returned.
  if (!dynamic) return rooms;
  if (!Within(dynamic->p_offset, dynamic->p_filesz, fileSize) ||
      dynamic->p_filesz / sizeof(Elf64_Dyn) > kMaxDynamic)
    return std::string("its dynamic section lies outside the file");
  // Trailing bytes shorter than one entry are ignored.
  std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
  if (!entries.empty() && !read(dynamic->p_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)))
    return std::string("its dynamic section lies outside the file");
  std::optional<uint64_t> strtab;
  std::optional<uint64_t> strsz;
  std::optional<uint64_t> runpath;
  // Stops at DT_NULL; a repeated tag keeps its last value.
  for (const auto& e : entries) {
    if (e.d_tag == DT_NULL) break;
    if (e.d_tag == DT_STRTAB) strtab = e.d_un.d_ptr;
    if (e.d_tag == DT_STRSZ) strsz = e.d_un.d_val;
    if (e.d_tag == DT_RUNPATH) runpath = e.d_un.d_val;
  }
  // Without DT_RUNPATH, a missing or broken string table is no error.
  if (!runpath) return rooms;
  if (!strtab || !strsz) return std::string("its string table is missing");
  // The string table is given as an address: the loaded segment that holds it says
  // where it lies in the file.
  std::optional<uint64_t> table;
  // A string table at address 0x400300, in a loaded segment with vaddr 0x400000, offset 0 and
  // filesz 0x1000, lies at file offset 0x300, provided strsz fits in what remains of that
  // segment's file bytes. The last matching segment wins.
  for (const auto& s : segments)
    if (s.p_type == PT_LOAD && *strtab >= s.p_vaddr && *strtab - s.p_vaddr < s.p_filesz &&
        *strsz <= s.p_filesz - (*strtab - s.p_vaddr))
      table = s.p_offset + (*strtab - s.p_vaddr);
  if (!table || !Within(*table, *strsz, fileSize) || *runpath >= *strsz)
    return std::string("its string table lies outside the file");
  // The room's size counts the NUL: a 1023-character placeholder gives a room of 1024 bytes,
  // exactly kRoomSize.
  const auto length = StringLength(read, *table + *runpath, *strsz - *runpath);
  if (!length) return std::string("its search path does not end in the string table");
  rooms.runpath = StringRoom{*table + *runpath, *length + 1};
  return rooms;
}

std::variant<ElfRooms, std::string> FindElfRooms(const std::string& path) {
  const File file(path, O_RDONLY);
  if (!file.Open()) return "cannot read " + path;
  return FindElfRooms(file.Reader(), file.Size());
}

std::string ReadRoom(const std::string& path, const StringRoom& room) {
  const File file(path, O_RDONLY);
  std::string text(room.size, '\0');
  // Any failure, or an empty room, gives an empty string; cutting at the first NUL drops the
  // padding a bound room carries.
  if (!file.Open() || room.size == 0 || !file.Reader()(room.offset, text.data(), text.size())) return {};
  return text.substr(0, text.find('\0'));
}

std::string BindToRuntime(const std::string& path, const std::string& libraryFolder) {
  const auto found = FindElfRooms(path);
  if (const auto* why = std::get_if<std::string>(&found)) return path + ": " + *why;
  const ElfRooms& rooms = std::get<ElfRooms>(found);
  if (!rooms.runpath) return path + " has no room for the runtime's folder: it was not made to travel";
  struct Write {
    StringRoom room;
    std::string text;
  };
  std::vector<Write> writes{{*rooms.runpath, libraryFolder}};
  if (rooms.interpreter)
    writes.push_back({*rooms.interpreter, libraryFolder + "/" + platform::carried::kLoader});
  // Every text is checked before the file is opened for writing, so a path too long for either
  // room leaves the file untouched. A room of 1024 bytes takes at most 1023 bytes of text.
  for (auto& w : writes) {
    // The rest of the room stays zero: a longer placeholder's tail is never read again.
    if (w.text.size() + 1 > w.room.size)
      return "The folder " + libraryFolder + " is too long a path for a carried program (at most " +
             std::to_string(w.room.size - 1) + " bytes)";
    w.text.resize(w.room.size, '\0');
  }
  const File file(path, O_WRONLY);
  if (!file.Open()) return "cannot write " + path;
  for (const auto& w : writes)
    if (!file.Write(w.room.offset, w.text)) return "cannot write " + path;
  // The result is empty only once the bytes are synced to disk.
  if (!file.Sync()) return "cannot write " + path;
  return {};
}

bool MadeToTravel(const std::string& path) {
  const auto found = FindElfRooms(path);
  const auto* rooms = std::get_if<ElfRooms>(&found);
  // A bound room is measured only up to its new NUL, so binding to /opt/x/lib leaves a room of 11
  // bytes and the object no longer counts as made to travel.
  return rooms && rooms->runpath && rooms->runpath->size >= kRoomSize;
}

std::string BoundLibraries(const std::string& path) {
  const auto found = FindElfRooms(path);
  const auto* rooms = std::get_if<ElfRooms>(&found);
  // Empty when the file is no readable ELF object, has no search path, or the room cannot be read.
  return rooms && rooms->runpath ? ReadRoom(path, *rooms->runpath) : std::string();
}

}  // namespace dorix::installer
