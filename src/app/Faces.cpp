#include "app/Faces.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "builder/window/BuilderWindow.h"
#include "panel/ScreenSaverPanel.h"
#include "runtime/PreviewForm.h"
#include "runtime/Settings.h"
#include "runtime/ShowSession.h"
#include "settingsdialog/SaverSettingsDialog.h"

namespace dorix {

QObject* CreateFace(Face face) {
  switch (face) {
    case Face::DistributeDialog:
      return OpenSaverSettingsDialog();
    case Face::Fullscreen: {
      auto* session = new ShowSession(Saver(), ShowPlace::For(Startup().HostWindow));
      QObject::connect(session, &ShowSession::Closed, session, &QObject::deleteLater);
      session->OpenShow();
      return session;
    }
    case Face::Preview: {
      auto* form = new PreviewForm(Saver(), Startup().HostWindow);
      form->setAttribute(Qt::WA_DeleteOnClose);
      if (form->HostMissing()) {
        // Never a top-level window that nobody asked for and nothing would end.
        // The id as the user typed it, so it can be found in what was typed.
        std::fprintf(stderr, "%s: the preview's host window %s does not exist\n",
                     Saver().Location.SaverName.c_str(), Startup().HostWindowText.c_str());
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        return form;
      }
      form->show();
      return form;
    }
    case Face::Builder:
      return OpenBuilderWindow();
    case Face::ScreenSaverPanel:
      return OpenScreenSaverPanel();
    case Face::ChangePassword:
    case Face::None:
    case Face::Usage:
    case Face::Version:
      break;
  }
  return nullptr;
}

}  // namespace dorix
