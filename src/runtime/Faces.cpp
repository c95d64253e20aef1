#include "runtime/Faces.h"

#include <QWidget>

namespace dorix {

QWidget* CreateFaceWindow(Face face) {
  switch (face) {
    case Face::Builder:
    case Face::DistributeDialog:
    case Face::Fullscreen:
    case Face::Preview:
    case Face::ChangePassword:
    case Face::None:
      break;
  }
  return nullptr;
}

}  // namespace dorix
