/* The entry point of a console executable: arguments and environment from
   ucrtbase, statics built, main run, and its result handed to exit(). */
#include <stdlib.h>

#include "crt_internal.h"

int main(int argc, char** argv);

int mainCRTStartup(void) {
  _set_app_type(_crt_console_app);
  _configure_narrow_argv(_crt_argv_unexpanded_arguments);
  _initialize_narrow_environment();
  if (kelvo_crt_initialize() != 0) exit(255);
  exit(main(*__p___argc(), *__p___argv()));
}

/* A GUI-subsystem executable here keeps a plain main as well. */
int WinMainCRTStartup(void) {
  _set_app_type(_crt_gui_app);
  _configure_narrow_argv(_crt_argv_unexpanded_arguments);
  _initialize_narrow_environment();
  if (kelvo_crt_initialize() != 0) exit(255);
  exit(main(*__p___argc(), *__p___argv()));
}
