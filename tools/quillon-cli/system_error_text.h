// A short Chinese text for an errno value, so that a message stays in one
// language (strerror speaks the C locale's English).
#pragma once

#include <string>

namespace cli {

std::string SystemErrorText(int error);

} // namespace cli
