// The meeting application's product: lines go to the host framework's log,
// at the level the host sets there.

#include "base/log/log.h"
#include "kelvo_sdk/log/log_writer.h"

namespace kelvo {
namespace logging {

bool Enabled(int level) { return base::log::GetLogLevel() >= level; }

kelvo::logging::LogWriter::Sink HostSink() { return &base::log::PrintLog; }

}  // namespace logging
}  // namespace kelvo
