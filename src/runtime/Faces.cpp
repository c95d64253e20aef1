/*
 * Maps a face to its top-level window. Only the distribute dialog gets one; every other face
 * yields null, which main reports before exiting with 2.
 */
#include "runtime/Faces.h"

#include <QWidget>

#include "settingsdialog/DistributeConfigForm.h"

namespace dorix {

QWidget* CreateFaceWindow(Face face) {
  switch (face) {
    case Face::DistributeDialog:
      return OpenDistributeConfigForm();
    case Face::Builder:
    case Face::Fullscreen:
    case Face::Preview:
    case Face::ChangePassword:
    case Face::None:
      break;
  }
  return nullptr;
}

}  // namespace dorix
