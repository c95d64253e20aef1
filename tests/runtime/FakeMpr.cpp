// Records its arguments in $DORIX_FAKE_MPR_LOG, as the password module would be called.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" unsigned long PwdChangePasswordA(const char* regKeyName, uint64_t host, unsigned long r1,
                                            unsigned long r2) {
  const char* log = std::getenv("DORIX_FAKE_MPR_LOG");
  if (!log) return 1;
  if (FILE* f = std::fopen(log, "w")) {
    std::fprintf(f, "%s %llu %lu %lu\n", regKeyName, static_cast<unsigned long long>(host), r1, r2);
    std::fclose(f);
  }
  return 0;
}
