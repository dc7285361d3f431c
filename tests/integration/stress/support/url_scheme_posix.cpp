#include <win32_standin/control.h>

#include <string>

#include "support/url_scheme.h"

namespace reliability {

bool UnregisterKelvoScheme() {
  win32_standin::UnregisterUrlScheme("kelvo");
  return true;
}

bool ArmKelvoSchemeThatStartsNothing() {
  win32_standin::RegisterUrlScheme("kelvo", [](const std::string&) {});
  return true;
}

}  // namespace reliability
