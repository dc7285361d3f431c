#pragma once

// COM declarations live in the stand-in windows.h.
#include <windows.h>
