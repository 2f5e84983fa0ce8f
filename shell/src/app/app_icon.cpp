/*
 * Builds the icon from one PNG resource per listed size; size 16 fills both %1 markers, giving
 * :/icons/16x16.png.
 */
#include "app/app_icon.h"

#include <QString>

namespace quorix::shell {

const std::vector<int>& windowIconSizes() {
  static const std::vector<int> kSizes = {16, 24, 32, 48, 64, 128, 256};
  return kSizes;
}

QIcon applicationIcon() {
  QIcon icon;
  for (int size : windowIconSizes())
    icon.addFile(QStringLiteral(":/icons/%1x%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace quorix::shell
