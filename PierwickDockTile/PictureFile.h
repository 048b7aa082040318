#pragma once
// Picture files the tile can show: PNG files with a well-formed header and a non-empty size.

#include <string>

namespace pierwick::PictureFile {

bool isLoadable(const std::string& path);

} // namespace pierwick::PictureFile
