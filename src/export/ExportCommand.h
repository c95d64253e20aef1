#pragma once

namespace dorix {

// dorixtool export PROJECT OUT [--size WxH] [--fps N] [--slides N | --seconds S] [--seed K]
// Returns the exit code: 0 written, 1 failed, 2 wrong arguments, 130 interrupted.
// args are those after "export".
int RunExportCommand(int argc, char** argv);

// The usage lines of the command, for dorixtool's own usage text.
const char* ExportCommandUsage();

}  // namespace dorix
