#pragma once

// The project-file commands: a project file ("*.dor") is a byte copy of the working
// settings file. Dialogs stay in the window; these take the chosen file names.
//
// Errors are thrown with the message the user sees: IniWriteError ("Unable to write to
// %s") when the working settings file cannot be written, ProjectFileError otherwise.

#include <stdexcept>
#include <string>

#include "builder/project/ProjectModel.h"

namespace dorix::builder {

class ProjectFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name a project is saved under: chosen as it is when, lower-cased, it contains
// ".dor" anywhere; else chosen + ".dor".
std::string ProjectFileName(const std::string& chosen);
// The working file's backup while Save As runs: its full name + ".bak".
std::string BackupFileName(const std::string& workingFile);
// Whether bytes can be a settings file: text (UTF-8, no NUL or other control bytes but
// tab, CR, LF and form feed). A picture picked by mistake is not.
bool LooksLikeSettingsText(const std::string& bytes);

// "&Save Project" and closing the window: StoreToSettings(Yes) and SaveSettings as one
// replacement of the working settings file.
void SaveProject(ProjectModel& model);

// "Save Project &As...": the state goes into ProjectFileName(chosen), which is returned;
// the working settings file ends byte for byte as it was and no backup is left. If the
// project file cannot be written: ProjectFileError "Cannot create file %s" (the project
// file's name), with the working settings file still restored.
std::string SaveProjectAs(ProjectModel& model, const std::string& chosen);

// "&Load Project": the file replaces the working settings file, the marks are cleared,
// the tree's Tag reset, the record read again (LoadSettings) and the model refilled
// (LoadFromSettings, whose thumbnail request is returned). A file that cannot be read
// throws ProjectFileError "Cannot open file %s"; one that is not a settings file (see
// LooksLikeSettingsText) "%s is not a project file"; in both cases nothing changes. A
// text file without the sections loads as defaults and empty lists, and one that names
// no saver gives the saver the file's base name.
Thumbnail LoadProject(ProjectModel& model, const std::string& path);

}  // namespace dorix::builder
