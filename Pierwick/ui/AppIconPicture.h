#pragma once
// The application's icon as it shows now: the chosen picture, else the bundle's own (`bundleIcon`, the
// file its Info.plist names), drawn at `side` points. The About page and the welcome page show it.

#include <QPixmap>

#include <string>

namespace pierwick::AppIconPicture {

QPixmap current(const std::string& bundleIcon, int side, qreal devicePixelRatio);

} // namespace pierwick::AppIconPicture
