#pragma once

#include "runtime/RunMode.h"

class QObject;

namespace dorix {

// A face, opened: its main window, or the show session; nullptr when this build has
// nothing for it. It goes by itself when it closes, and its close() slot ends it.
QObject* CreateFace(Face face);

}  // namespace dorix
