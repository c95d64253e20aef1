#pragma once

namespace dorix::platform {

// Timing marks for the show benchmarks: with DORIX_TRACE set in the environment, each
// mark prints "dorix-trace <what> <ms since the process started>" on standard error.
// Without it a mark costs one cached flag test.
void TraceMark(const char* what);
bool Tracing();

}  // namespace dorix::platform
