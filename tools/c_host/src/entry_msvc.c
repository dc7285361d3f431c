/* Entry point of the MSVC-ABI build, which links no C runtime start-up of
 * its own: run main and end the process with its result. */
#include <windows.h>

int main(void);

/* The MSVC compiler marks every object that uses floating point with a
 * reference to this symbol, which its own runtime defines. */
int _fltused = 0;

void mainCRTStartup(void);
void mainCRTStartup(void) { ExitProcess((UINT)main()); }
