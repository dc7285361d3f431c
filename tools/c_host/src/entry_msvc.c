/* Entry point of the MSVC-ABI build, which links no C runtime start-up of
 * its own: split the command line, run main, end the process with its
 * result. */
#include <windows.h>
#include <shellapi.h>

int main(int argc, char** argv);

/* The MSVC compiler marks every object that uses floating point with a
 * reference to this symbol, which its own runtime defines. */
int _fltused = 0;

#define MAX_ARGS 8
#define MAX_ARG_BYTES 512

void mainCRTStartup(void);
void mainCRTStartup(void) {
  static char storage[MAX_ARGS][MAX_ARG_BYTES];
  char* argv[MAX_ARGS + 1];
  int argc = 0;
  int count = 0;
  int i;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (i = 0; wide != NULL && i < count && i < MAX_ARGS; ++i) {
    if (WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, storage[i], MAX_ARG_BYTES, NULL, NULL) == 0) storage[i][0] = 0;
    argv[argc++] = storage[i];
  }
  argv[argc] = NULL;
  if (wide != NULL) LocalFree(wide);
  ExitProcess((UINT)main(argc, argv));
}
