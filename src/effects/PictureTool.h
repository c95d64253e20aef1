#pragma once

#include <string>
#include <vector>

namespace dorix {

// dorixtool picture FILE OUT [--size WxH] [--color RRGGBB]
// Draws the picture file as the show draws it: decoded by its kind, laid onto the
// colour where it is transparent, converted to sRGB and fitted into WxH (1920x1080 by
// default; never enlarged), and writes that fitted picture to OUT (.png or .bmp).
// Returns the exit code: 0 done, 1 the picture cannot be shown or written (the reason
// on standard error), 2 wrong arguments.
int RunPictureTool(const std::vector<std::string>& args);

// The usage lines of the command, for dorixtool's own usage text.
const char* PictureToolUsage();

}  // namespace dorix
