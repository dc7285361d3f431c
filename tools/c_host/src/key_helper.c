#include "key_helper.h"

#include <windows.h>

#include <string.h>

#include "messenger_process.h"

#define HELPER_LIMIT_MS 10000u

/* Reads the child's standard output to its end; 0 when it does not fit. */
static int read_all(HANDLE pipe, char* out, size_t size) {
  size_t used = 0;
  DWORD got = 0;
  for (;;) {
    if (used + 1 >= size) return 0;
    if (!ReadFile(pipe, out + used, (DWORD)(size - 1 - used), &got, NULL) || got == 0) break;
    used += got;
  }
  out[used] = '\0';
  return 1;
}

/* Copies the first line of `text`, without its line end (text mode gives
 * "\r\n"), to `out`; 0 when it is empty or does not fit. */
static int copy_first_line(const char* text, char* out, size_t size) {
  size_t length = 0;
  while (text[length] != '\0' && text[length] != '\r' && text[length] != '\n') ++length;
  if (length == 0 || length >= size) return 0;
  memcpy(out, text, length);
  out[length] = '\0';
  return 1;
}

int c_host_session_key_from_simulator(const char* key_code, char* out, size_t size) {
  wchar_t path[MAX_PATH];
  wchar_t code[256];
  wchar_t command[MAX_PATH + 300];
  SECURITY_ATTRIBUTES inherit;
  STARTUPINFOW startup;
  PROCESS_INFORMATION process;
  char printed[256];
  HANDLE read_end = NULL;
  HANDLE write_end = NULL;
  DWORD exit_code = 1;
  int ok;
  int i;
  if (size == 0 || !c_host_simulator_path(path, MAX_PATH)) return 0;
  for (i = 0; key_code[i] != '\0'; ++i) {
    if (key_code[i] == '"') return 0; /* it could not be quoted on the command line */
  }
  if (MultiByteToWideChar(CP_UTF8, 0, key_code, -1, code, 256) == 0) return 0;
  wsprintfW(command, L"\"%s\" --session-key-for \"%s\"", path, code);

  inherit.nLength = sizeof(inherit);
  inherit.lpSecurityDescriptor = NULL;
  inherit.bInheritHandle = TRUE;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return 0;
  /* Only the write end goes to the child, or the read would never see the end. */
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  if (!CreateProcessW(path, command, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process)) {
    CloseHandle(read_end);
    CloseHandle(write_end);
    return 0;
  }
  CloseHandle(write_end);
  CloseHandle(process.hThread);
  ok = read_all(read_end, printed, sizeof(printed));
  CloseHandle(read_end);
  if (WaitForSingleObject(process.hProcess, HELPER_LIMIT_MS) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    ok = 0;
  } else if (!GetExitCodeProcess(process.hProcess, &exit_code) || exit_code != 0) {
    ok = 0;
  }
  CloseHandle(process.hProcess);
  return ok && copy_first_line(printed, out, size);
}
