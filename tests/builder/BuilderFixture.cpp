/*
 * Builds a builder test context in a scratch folder: it redirects the user config folder there,
 * optionally writes the working settings file, and loads settings into ctx before the project
 * model is made on it. The helpers below copy each list entry's path or check mark in list order.
 */
#include "BuilderFixture.h"

#include <QFile>

namespace dorix::test {

BuilderFixture::BuilderFixture(const QByteArray& settings) {
  // Set before loading, so any XDG config lookup lands inside the scratch folder.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.Path("config")));
  if (!settings.isNull()) dir.Write("dorixsaver.002", settings);
  LoadSettings(ctx, dir.Path("dorixsaver"));
  model = std::make_unique<builder::ProjectModel>(ctx);
}

std::string BuilderFixture::Media(const std::string& name) {
  return dir.Write(name, "media");
}

SaverContext BuilderFixture::Reread() const {
  SaverContext fresh;
  // Loads into a fresh context, leaving ctx and the model untouched.
  LoadSettings(fresh, ctx.Location.ExeDir + "dorixsaver");
  return fresh;
}

std::vector<std::string> Paths(const builder::MediaList& list) {
  std::vector<std::string> paths;
  for (const auto& e : list.Entries()) paths.push_back(e.Path);
  return paths;
}

std::vector<bool> Checks(const builder::MediaList& list) {
  std::vector<bool> checks;
  for (const auto& e : list.Entries()) checks.push_back(e.Checked);
  return checks;
}

}  // namespace dorix::test
