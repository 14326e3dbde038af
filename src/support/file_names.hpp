// Small rules about file names shared by the dialogs and their tests.
#pragma once

#include <string>

namespace nx {

// "name" plus ".ext" when the file name has no extension of its own (a leading dot does not count).
std::string with_default_extension(const std::string& path, const std::string& extension);

}  // namespace nx
