/*
 * Puts standard input and output into binary mode, disabling CR/LF translation.
 */
#include "binary_stdio.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace kvtrace {

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace kvtrace
