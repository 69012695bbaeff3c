// The decimal separator of a locale's LC_NUMERIC category, read without touching the process
// locale.
#pragma once

#include <string>

namespace tersanova {

// The decimal separator of the named locale ("" means the user's locale from the environment):
// its decimal point when that is exactly one byte long, otherwise ".". A locale that is not
// installed also gives ".".
std::string DecimalSeparatorOf(const std::string& locale_name);

// The decimal separator of the user's locale.
inline std::string UserDecimalSeparator() { return DecimalSeparatorOf(""); }

}  // namespace tersanova
