#include "system/decimal_separator.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace tersanova {

std::string DecimalSeparatorOf(const std::string& locale_name) {
    locale_t l = newlocale(LC_NUMERIC_MASK, locale_name.c_str(), static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) {
        return ".";
    }
    const char* point = nl_langinfo_l(RADIXCHAR, l);
    std::string separator = (point != nullptr && std::strlen(point) == 1) ? point : ".";
    freelocale(l);
    return separator;
}

}  // namespace tersanova
