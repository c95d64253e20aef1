#pragma once

// A builder beside its working settings file in a scratch folder, with a few media
// files to put into projects.

#include <memory>
#include <string>
#include <vector>

#include "builder/project/ProjectModel.h"
#include "runtime/Settings.h"
#include "support/TestSupport.h"

namespace dorix::test {

class BuilderFixture {
 public:
  // settings: the working file's content; a null array leaves it missing.
  explicit BuilderFixture(const QByteArray& settings = QByteArray());

  std::string Media(const std::string& name);  // creates the file, returns its path
  std::string WorkingFile() const { return ctx.Location.SettingsFileName; }
  QByteArray WorkingBytes() const { return ReadFile(WorkingFile()); }
  // The working file read afresh, as the next start of the program would.
  SaverContext Reread() const;
  builder::ProjectModel& Model() { return *model; }

  Scratch dir;
  SaverContext ctx;
  std::unique_ptr<builder::ProjectModel> model;
};

std::vector<std::string> Paths(const builder::MediaList& list);
std::vector<bool> Checks(const builder::MediaList& list);

}  // namespace dorix::test
