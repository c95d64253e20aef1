/*
 * Finds a file by name ignoring case, and owns a shared object opened with dlopen. A Module holds
 * at most one handle and closes it when destroyed or when another Module is moved over it. When
 * loading fails, it keeps dlerror's text, and Symbol then gives null.
 */
#include "platform/Module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <utility>

namespace dorix::platform {

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
  std::string dir = folder.empty() ? "./" : folder;
  if (dir.back() != '/') dir += '/';
  struct stat st {};
  // The exact name is tried first, so the folder is scanned only when that name is missing or is
  // not a regular file.
  if (stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return dir + name;
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0 && stat((dir + e->d_name).c_str(), &st) == 0 &&
        S_ISREG(st.st_mode)) {
      found = dir + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

Module::Module(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "cannot load " + path;
  }
}

Module::~Module() {
  if (handle_) dlclose(handle_);
}

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Module& Module::operator=(Module&& other) noexcept {
  if (this != &other) {
    if (handle_) dlclose(handle_);
    // The source is left without a handle, so its destructor closes nothing the target now owns.
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

void* Module::Symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace dorix::platform
