#include "messenger_sim/url_scheme.h"
#include "support/url_scheme.h"

namespace reliability {

bool UnregisterKelvoScheme() { return messenger_sim::UnregisterUrlScheme(); }

}  // namespace reliability
