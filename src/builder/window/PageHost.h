#pragma once

#include <QString>
#include <functional>

#include "builder/project/ProjectModel.h"

class QFileDialog;

namespace dorix {

class DialogFolders;

// What a wizard page asks of the window that holds it: the project, the window's file
// dialogs and the folders they open in, the one error box, and the commands that reach
// over every page (reading all the option controls back before the record is written).
class PageHost {
 public:
  virtual builder::ProjectModel& Model() = 0;
  virtual DialogFolders& Folders() = 0;
  virtual QFileDialog& OpenDialog() = 0;
  virtual QFileDialog& SaveDialog() = 0;
  virtual void ShowError(const QString& message) = 0;
  // Runs a command that may throw, showing its message as the standard error box does.
  // False when it threw.
  virtual bool Reporting(const std::function<void()>& command) = 0;
  // The paths the model's last add or drop refused, told to the user (nothing when none).
  virtual void ReportRefused() = 0;
  // Every page's option controls read back into the model, the model into the record.
  virtual void StoreToSettings(builder::WriteLists mode) = 0;
  // Every page's option controls read back, and the project saved to its file. Throws
  // what the save throws.
  virtual void SaveProject() = 0;

 protected:
  ~PageHost() = default;
};

}  // namespace dorix
