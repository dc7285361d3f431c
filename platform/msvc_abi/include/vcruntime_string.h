// The memory and string search functions that vcruntime140 exports.
#pragma once
#include <vcruntime.h>
#include <string.h>
