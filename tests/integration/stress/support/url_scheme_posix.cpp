#include <win32_standin/control.h>

#include "support/url_scheme.h"

namespace reliability {

bool UnregisterKelvoScheme() {
  win32_standin::UnregisterUrlScheme("kelvo");
  return true;
}

}  // namespace reliability
