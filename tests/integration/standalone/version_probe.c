/* Reads the VERSIONINFO resource of each DLL named on the command line (in
 * this program's folder) and
 * compares it with the project version this probe was built with (and, once
 * the C header states its version, with the header and kelvo_api_version of
 * the loaded library). Prints what it read; exits 0 only when all agree. */
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <kelvo_sdk/kelvo_c.h>

/* Failed checks so far; main exits 0 only while it stays zero. */
static int g_failures = 0;

/* Prints one aligned row per check and counts each failure. */
static void check(int ok, const char* what, const char* detail) {
  printf("%-40s %s  %s\n", what, ok ? "ok    " : "FAILED", detail);
  if (!ok) ++g_failures;
}

/* Reads one value from the string table named in the path into out as UTF-8; a missing value, or
   one too long for out so the conversion fails, returns 0. */
static int query_string(void* block, const wchar_t* name, char* out, size_t size) {
  wchar_t path[128];
  wchar_t* value = NULL;
  UINT length = 0;
  swprintf(path, 128, L"\\StringFileInfo\\040904B0\\%ls", name);
  if (!VerQueryValueW(block, path, (void**)&value, &length) || value == NULL) return 0;
  return WideCharToMultiByte(CP_UTF8, 0, value, -1, out, (int)size, NULL, NULL) > 0;
}

/* `name` in this program's folder. */
static void beside_me(const char* name, wchar_t* out) {
  /* Full path of this program; the scan below backs up to just after its last separator. */
  DWORD length = GetModuleFileNameW(NULL, out, MAX_PATH);
  wchar_t* slash = out + length;
  while (slash > out && slash[-1] != L'\\' && slash[-1] != L'/') --slash;
  /* Writes name over the file name, limited to what is left of the MAX_PATH buffer. */
  MultiByteToWideChar(CP_UTF8, 0, name, -1, slash, (int)(MAX_PATH - (slash - out)));
}

static void probe(const char* dll) {
  wchar_t path[MAX_PATH];
  DWORD handle = 0;
  DWORD size;
  /* A resource larger than this fails "resource present" and the DLL's other checks are skipped. */
  static unsigned char block[16384];
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT fixed_size = 0;
  char text[256];
  char detail[512];
  beside_me(dll, path);
  size = GetFileVersionInfoSizeW(path, &handle);
  sprintf(detail, "%s: %lu bytes", dll, (unsigned long)size);
  check(size > 0 && size <= sizeof(block), "resource present", detail);
  if (size == 0 || size > sizeof(block) || !GetFileVersionInfoW(path, 0, size, block)) return;

  if (VerQueryValueW(block, L"\\", (void**)&fixed, &fixed_size) && fixed != NULL) {
    /* Major and minor are the two words of the high half, patch the upper word of the low half;
       the fourth part is not compared. For 1.4.2 the halves are 0x00010004 and 0x00020000. */
    const unsigned major = HIWORD(fixed->dwFileVersionMS), minor = LOWORD(fixed->dwFileVersionMS);
    const unsigned patch = HIWORD(fixed->dwFileVersionLS);
    sprintf(detail, "%u.%u.%u (want %d.%d.%d)", major, minor, patch, KELVO_PROJECT_VERSION_MAJOR,
            KELVO_PROJECT_VERSION_MINOR, KELVO_PROJECT_VERSION_PATCH);
    /* The binary product version must also match the file version's high half. */
    check(major == KELVO_PROJECT_VERSION_MAJOR && minor == KELVO_PROJECT_VERSION_MINOR &&
              patch == KELVO_PROJECT_VERSION_PATCH && fixed->dwProductVersionMS == fixed->dwFileVersionMS,
          "file and product version", detail);
#ifdef KELVO_C_API_VERSION_MAJOR
    sprintf(detail, "%u.%u (header %d.%d)", major, minor, KELVO_C_API_VERSION_MAJOR, KELVO_C_API_VERSION_MINOR);
    check(major == KELVO_C_API_VERSION_MAJOR && minor == KELVO_C_API_VERSION_MINOR, "agrees with kelvo_c.h", detail);
#endif
  } else {
    check(0, "fixed file info", dll);
  }
  /* The string versions must equal KELVO_PROJECT_VERSION exactly, not just start with it. */
  check(query_string(block, L"ProductVersion", text, sizeof(text)) && strcmp(text, KELVO_PROJECT_VERSION) == 0,
        "ProductVersion string", text);
  check(query_string(block, L"FileVersion", text, sizeof(text)) && strcmp(text, KELVO_PROJECT_VERSION) == 0,
        "FileVersion string", text);
  /* Names only need to be present and non-empty. */
  check(query_string(block, L"ProductName", text, sizeof(text)) && text[0] != '\0', "ProductName", text);
  check(query_string(block, L"FileDescription", text, sizeof(text)) && text[0] != '\0', "FileDescription", text);
}

#ifdef KELVO_C_API_VERSION_MAJOR
typedef int(KELVO_CALL* version_fn)(void);
static void probe_api_version(const char* dll) {
  wchar_t path[MAX_PATH];
  HMODULE module;
  beside_me(dll, path);
  module = LoadLibraryW(path);
  /* Goes through a generic function pointer to reach version_fn from GetProcAddress's result; no
     DLL or no export leaves version null and the check fails. */
  version_fn version = module != NULL ? (version_fn)(void (*)(void))GetProcAddress(module, "kelvo_api_version") : NULL;
  char detail[128];
  /* Major in the high 16 bits, minor in the low: 1.2 gives 0x10002. */
  const int want = (KELVO_C_API_VERSION_MAJOR << 16) | KELVO_C_API_VERSION_MINOR;
  sprintf(detail, "0x%x (want 0x%x)", version != NULL ? version() : -1, want);
  check(version != NULL && version() == want, "kelvo_api_version", detail);
}
#endif

int main(int argc, char** argv) {
  int i;
  /* No DLL named exits 2, apart from the 1 of a failed check. */
  if (argc < 2) {
    printf("usage: version_probe DLL...\n");
    return 2;
  }
  for (i = 1; i < argc; ++i) {
    probe(argv[i]);
#ifdef KELVO_C_API_VERSION_MAJOR
    probe_api_version(argv[i]);
#endif
  }
  printf("%s\n", g_failures == 0 ? "version_probe: every DLL agrees" : "version_probe: FAILED");
  return g_failures == 0 ? 0 : 1;
}
