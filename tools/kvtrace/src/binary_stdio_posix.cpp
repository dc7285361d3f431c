#include "binary_stdio.h"

namespace kvtrace {

void UseBinaryStdio() {}

}  // namespace kvtrace
