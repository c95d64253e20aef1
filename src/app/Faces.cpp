#include "app/Faces.h"

#include <QWidget>

#include "builder/ConfigForm.h"
#include "runtime/FullscreenForm.h"
#include "runtime/PreviewForm.h"
#include "runtime/Settings.h"
#include "settingsdialog/DistributeConfigForm.h"

namespace dorix {

QWidget* CreateFaceWindow(Face face) {
  switch (face) {
    case Face::DistributeDialog:
      return OpenDistributeConfigForm();
    case Face::Fullscreen: {
      auto* form = new TFullscreenForm(Saver(), Startup().HostWindow);
      form->setAttribute(Qt::WA_DeleteOnClose);
      form->OpenShow();
      return form;
    }
    case Face::Preview: {
      auto* form = new TPreviewForm(Saver(), Startup().HostWindow);
      form->setAttribute(Qt::WA_DeleteOnClose);
      form->show();
      return form;
    }
    case Face::Builder:
      return OpenDorixConfigForm();
    case Face::ChangePassword:
    case Face::None:
      break;
  }
  return nullptr;
}

}  // namespace dorix
