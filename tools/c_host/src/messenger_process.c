/*
 * Manages the simulator process for the C host. It locates the simulator executable and registers
 * it under HKEY_CLASSES_ROOT as the URL scheme's handler. It also starts the simulator and quits
 * it through a WM_COPYDATA control message. Whether the simulator is running is judged by finding
 * its window class, either as a message-only window or as a top-level one. Waits go through
 * c_host_pump_until and c_host_pump_until_running, which dispatch this thread's messages in 20 ms
 * slices until a flag or state holds or the limit passes.
 */
#include "messenger_process.h"

#include <windows.h>

#define SIMULATOR_CLASS L"Norvane.Kelvo.IPC-Kelvo"
#define SIMULATOR_CONTROL_TAG 0x4B56534D /* "KVSM": a control line, not an envelope */

static int set_string(const wchar_t* subkey, const wchar_t* name, const wchar_t* value) {
  HKEY key = NULL;
  LONG result;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, subkey, 0, NULL, 0, KEY_WRITE, NULL, &key, NULL) != ERROR_SUCCESS) return 0;
  /* The REG_SZ size is in bytes and includes the terminating NUL. */
  result = RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value, (DWORD)((lstrlenW(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

/* Empty unless --messenger set it; while empty, the executable beside this program is used. */
static wchar_t g_messenger_path[MAX_PATH];

int c_host_set_messenger_path(const char* path) {
  return MultiByteToWideChar(CP_UTF8, 0, path, -1, g_messenger_path, MAX_PATH) > 0;
}

int c_host_simulator_path(wchar_t* out, int size) {
  DWORD length;
  wchar_t* slash;
  if (g_messenger_path[0] != L'\0') {
    if (lstrlenW(g_messenger_path) >= size) return 0;
    lstrcpyW(out, g_messenger_path);
    return 1;
  }
  /* A length of MAX_PATH or more means the path was cut short, so it fails. */
  length = GetModuleFileNameW(NULL, out, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  slash = out + length;
  while (slash > out && slash[-1] != L'\\' && slash[-1] != L'/') --slash;
  *slash = L'\0';
  /* Keeps room for the 17-character file name and its terminator. */
  if (lstrlenW(out) + 20 > size) return 0;
  lstrcatW(out, L"messenger_sim.exe");
  return 1;
}

int c_host_register_messenger(void) {
  wchar_t path[MAX_PATH];
  wchar_t command[MAX_PATH + 64];
  if (!c_host_simulator_path(path, MAX_PATH)) return 0;
  /* %%1 becomes a literal %1, which the shell replaces with the URL the scheme was opened with. */
  wsprintfW(command, L"\"%s\" --lifetime 120 \"%%1\"", path);
  return set_string(L"kelvo", NULL, L"URL:kelvo") && set_string(L"kelvo", L"URL Protocol", L"") &&
         set_string(L"kelvo\\shell\\open\\command", NULL, command);
}

/* Subkeys are deleted deepest first, because RegDeleteKeyW does not delete a key that still has
   subkeys. */
void c_host_unregister_messenger(void) {
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"kelvo\\shell\\open\\command");
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"kelvo\\shell\\open");
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"kelvo\\shell");
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"kelvo");
}

static HWND find_simulator(void) { return FindWindowExW(HWND_MESSAGE, NULL, SIMULATOR_CLASS, NULL); }

int c_host_messenger_running(void) { return find_simulator() != NULL || FindWindowW(SIMULATOR_CLASS, NULL) != NULL; }

static void pump_once(DWORD wait_ms) {
  MSG message;
  /* Sleeps until input arrives or wait_ms passes, then drains every queued message, so callbacks
     delivered as window messages run on this thread. */
  MsgWaitForMultipleObjects(0, NULL, FALSE, wait_ms, QS_ALLINPUT);
  while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int c_host_pump_until(const int* flag, unsigned limit_ms) {
  const DWORD start = GetTickCount();
  while (!*flag) {
    /* Unsigned subtraction keeps the elapsed time right across a GetTickCount wraparound. */
    if (GetTickCount() - start >= limit_ms) return 0;
    pump_once(20);
  }
  return 1;
}

int c_host_pump_until_running(int want, unsigned limit_ms) {
  const DWORD start = GetTickCount();
  while (c_host_messenger_running() != want) {
    if (GetTickCount() - start >= limit_ms) return 0;
    pump_once(20);
  }
  return 1;
}

int c_host_start_messenger(void) {
  wchar_t path[MAX_PATH];
  wchar_t command[MAX_PATH + 32];
  STARTUPINFOW startup;
  PROCESS_INFORMATION process;
  if (!c_host_simulator_path(path, MAX_PATH)) return 0;
  wsprintfW(command, L"\"%s\" --lifetime 120", path);
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  if (!CreateProcessW(path, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return 0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  /* Success means the simulator's window appeared within 20 seconds; the process handle is not
     kept. */
  return c_host_pump_until_running(1, 20000);
}

int c_host_quit_messenger(void) {
  static const char quit[] = "quit";
  HWND simulator = find_simulator();
  if (simulator == NULL) simulator = FindWindowW(SIMULATOR_CLASS, NULL);
  if (simulator != NULL) {
    COPYDATASTRUCT data;
    data.dwData = SIMULATOR_CONTROL_TAG;
    /* Sends only the four letters, without the terminator. */
    data.cbData = sizeof(quit) - 1;
    data.lpData = (void*)quit;
    /* SendMessageW returns once the simulator has handled the message; the pump below then waits
       for its window to disappear. */
    SendMessageW(simulator, WM_COPYDATA, 0, (LPARAM)&data);
  }
  /* Also succeeds at once when no simulator was running. */
  return c_host_pump_until_running(0, 20000);
}
