#pragma once

// Programs made to travel and runtimes to bind them to, for the installer's tests.

#include <string>

#include "support/TestSupport.h"

namespace dorix::test {

// test_traveller (Traveller.cpp) made to travel as the build makes the saver's programs,
// at rel below dir, its placeholders leading to libraries (relative to its folder).
// Empty when strip or patchelf failed (the reason on standard error).
std::string MakeTravellerAt(const Scratch& dir, const std::string& rel,
                            const std::string& libraries = "runtime/test/lib");

// A runtime folder at rel below dir, with its record. With RunsHere::Yes its lib/ holds
// copies of the loader and every library test_traveller needs, from this machine, so a
// program bound to it starts; with RunsHere::No small stand-in files fill the record.
enum class RunsHere { Yes, No };
std::string MakeRuntimeAt(const Scratch& dir, const std::string& rel, RunsHere runs);

}  // namespace dorix::test
