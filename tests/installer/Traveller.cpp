// A program made to travel in the tests: says where it runs from, which C library it
// runs on, which carried runtime it finds itself on ("none" for the system's), then its
// arguments, a line each.
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>

#include "platform/CarriedRuntime.h"

int main(int argc, char** argv) {
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[n > 0 ? n : 0] = '\0';
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info);
  const auto runtime = dorix::platform::carried::RuntimeFolder();
  std::printf("%s\n%s\n%s\n", exe, info.dli_fname ? info.dli_fname : "", runtime ? runtime->c_str() : "none");
  for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
  return 0;
}
