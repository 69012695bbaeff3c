#include "engine/safe_filter.h"

#include "engine/kernels.h"

namespace tersanova {

const SafeKernel& ActiveSafeKernel() { return *ActiveKernel().safe; }

}  // namespace tersanova
