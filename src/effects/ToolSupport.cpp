/*
 * Chooses by extension, in any case, how dorixtool saves a picture: PNG through Qt's image writer,
 * BMP through the 24-bit writer.
 */
#include "effects/ToolSupport.h"

#include <QImage>
#include <QString>

#include "base/FileName.h"
#include "effects/BmpWriter.h"
#include "media/Picture.h"

namespace dorix {

bool IsToolOutputName(const std::string& name) {
  const std::string ext = UpperExtension(name);
  return ext == ".PNG" || ext == ".BMP";
}

bool WriteToolOutput(const Bitmap& picture, const std::string& name) {
  const std::string ext = UpperExtension(name);
  if (ext == ".PNG") return BitmapToImage(picture).save(QString::fromStdString(name), "PNG");
  if (ext == ".BMP") return WriteBmp24(picture, name);
  // Other extensions write nothing.
  return false;
}

}  // namespace dorix
