#pragma once

#include <QString>
#include <QWidget>

namespace dorix {

// Names a control after its component name, so that tests and the style sheet find it.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace dorix
