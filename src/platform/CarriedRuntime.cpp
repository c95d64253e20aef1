#include "platform/CarriedRuntime.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <sys/stat.h>

namespace dorix::platform::carried {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<std::string> RuntimeFolder() {
  // The loader names each library by the path it found it under: for a carried program,
  // the runtime's own folder.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info) == 0 || !info.dli_fname)
    return std::nullopt;
  // A search path that the build padded with slashes names the library with them.
  std::string library;
  for (const char* c = info.dli_fname; *c; ++c)
    if (*c != '/' || library.empty() || library.back() != '/') library += *c;
  const size_t slash = library.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string libraries = library.substr(0, slash);
  const size_t up = libraries.rfind('/');
  if (up == std::string::npos || libraries.substr(up + 1) != kLibraries) return std::nullopt;
  const std::string folder = libraries.substr(0, up);
  if (!IsFile(folder + "/" + kRecord)) return std::nullopt;
  return folder;
}

std::string SoundFontPath(const std::string& fallback) {
  if (const auto folder = RuntimeFolder()) {
    std::string carried = *folder + "/" + kSoundFont;
    if (IsFile(carried)) return carried;
  }
  return fallback;
}

}  // namespace dorix::platform::carried
