// kelvo_c.h alone, as C++: names keep C linkage and the records are plain.
#include <kelvo_sdk/kelvo_c.h>

#include <type_traits>

static_assert(std::is_trivial<kelvo_config>::value, "records stay plain C structs");
static_assert(std::is_trivial<kelvo_handlers>::value, "records stay plain C structs");
static_assert(std::is_same<decltype(&kelvo_client_close), kelvo_status(KELVO_CALL*)(kelvo_client*)>::value,
              "close takes the opaque handle");

int HeaderCxxUsesTheVersion() { return kelvo_api_version() + KELVO_C_API_VERSION; }
