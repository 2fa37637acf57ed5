// The media settings file of one printer model in the driver's data folder.
#pragma once

#include <optional>
#include <string>

namespace mediadrv {

// The file name holding a model's media settings: the model name with every
// byte outside [A-Za-z0-9_-] and every '%' written as %XX, then ".dat". The
// result never names a parent, a sub-folder or a hidden file, and two models
// never share a file. Nothing for an empty or overlong model name.
std::optional<std::string> mediaSettingsFileName(const std::string& model);

// Writes bytes to folder/name through a temporary file in the same folder, so
// that the old settings stay whole until the new ones are complete.
bool replaceFileContents(const std::string& folder, const std::string& name,
                         const std::string& bytes);

}  // namespace mediadrv
