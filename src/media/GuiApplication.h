#pragma once

#include <QGuiApplication>
#include <memory>

namespace dorix {

// Qt's painter wants an application (fonts, metafiles). For a command-line tool: makes
// one on the offscreen platform, which needs no display, unless the process has one
// already (then null). Keep the result for as long as pictures are drawn.
std::unique_ptr<QGuiApplication> EnsureGuiApplication();

}  // namespace dorix
