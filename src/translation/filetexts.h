#pragma once

// The words for why a file cannot be read, in the user's language.

#include "common/regularfile.h"

#include <QString>

namespace Texts {

// "no such file", "a folder, not a file", "not a regular file", or the system's words.
QString whyNotReadable(const RegularFile::Problem &problem);

} // namespace Texts
