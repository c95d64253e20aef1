#pragma once

#include "runtime/RunMode.h"

class QWidget;

namespace dorix {

// The main window of a face, created and shown; nullptr when this build has no
// window for it. The window deletes itself when it closes.
QWidget* CreateFaceWindow(Face face);

}  // namespace dorix
