#pragma once

// The processor's wide instructions, asked once. DORIX_CPU=baseline in the environment
// answers no to all of them, so that the plain loops every machine may run are tested
// on one that would never take them.

namespace dorix {

enum class CpuFeature {
  Ssse3,
  Sse41,
  Avx512Bw,    // 64-byte masks over bytes (with avx512f)
  Avx512Vbmi,  // byte permutes across a whole register (with avx512f and avx512bw)
  Avx512Dq,    // with avx512f
};

bool CpuHas(CpuFeature feature);

}  // namespace dorix
