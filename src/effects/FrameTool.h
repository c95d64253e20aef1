#pragma once

#include <string>
#include <vector>

namespace dorix {

// dorixtool frame --style N --progress P [--step S] [--reverse] [--seed K] OLD NEW OUT
// Draws one frame of a transition from the picture files OLD to NEW (any supported
// kind, both of one size) and writes it to OUT: PNG when OUT ends in .png, else a
// 24-bit BMP. Returns the exit code: 0 done, 1 failure, 2 wrong arguments.
int RunFrameTool(const std::vector<std::string>& args);

// The usage lines of the command, for dorixtool's own usage text.
const char* FrameToolUsage();

}  // namespace dorix
