/*
 * Answers whether the running processor has each wide instruction set through the compiler's
 * CPU-support builtins. Every answer is false when DORIX_CPU equals "baseline".
 */
#include "base/CpuFeatures.h"

#include <cstdlib>
#include <cstring>

namespace dorix {

namespace {

bool Baseline() {
  // The environment is read on the first call only. Later changes to DORIX_CPU within the process
  // are never seen.
  static const bool baseline = [] {
    const char* cpu = std::getenv("DORIX_CPU");
    return cpu && std::strcmp(cpu, "baseline") == 0;
  }();
  return baseline;
}

}  // namespace

bool CpuHas(CpuFeature feature) {
  if (Baseline()) return false;
  switch (feature) {
    case CpuFeature::Ssse3:
      return __builtin_cpu_supports("ssse3");
    case CpuFeature::Sse41:
      return __builtin_cpu_supports("sse4.1");
    case CpuFeature::Avx512Bw:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case CpuFeature::Avx512Vbmi:
      // The recursion reuses the baseline check and the avx512f plus avx512bw test.
      return CpuHas(CpuFeature::Avx512Bw) && __builtin_cpu_supports("avx512vbmi");
    case CpuFeature::Avx512Dq:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  }
  return false;
}

}  // namespace dorix
