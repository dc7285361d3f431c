#pragma once

// Loading a DLL of the build as a host does: by name from the executable's
// folder, unloaded when the holder goes, and in a folder of its own with
// one import left out, where a probe program reports whether the loader
// accepted it.

#include <windows.h>

#include <initializer_list>
#include <string>

namespace module_loading {

inline std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

struct LoadedLibrary {
  explicit LoadedLibrary(const wchar_t* name) : module(LoadLibraryW(name)) {}
  ~LoadedLibrary() {
    if (module) FreeLibrary(module);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  template <typename F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  HMODULE module;
};

// Copies `files` (the probe among them) but `left_out` from the executable's
// folder into its subfolder `folder_name`, runs `probe` there and returns
// its exit code; 0xFFFFFFFE when a copy failed, 0xFFFFFFFF when the probe
// could not run.
inline DWORD RunProbeInIsolation(const std::wstring& folder_name, std::initializer_list<const wchar_t*> files,
                                 const std::wstring& left_out, const std::wstring& probe) {
  const std::wstring from = ExecutableFolder();
  const std::wstring to = from + folder_name + L"\\";
  CreateDirectoryW(to.c_str(), nullptr);
  for (const wchar_t* file : files) {
    const std::wstring target = to + file;
    DeleteFileW(target.c_str());
    if (left_out != file && !CopyFileW((from + file).c_str(), target.c_str(), FALSE)) return 0xFFFFFFFE;
  }
  std::wstring command = L"\"" + to + probe + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, to.c_str(), &startup, &process)) {
    return 0xFFFFFFFF;
  }
  WaitForSingleObject(process.hProcess, 30000);
  DWORD exit_code = 0xFFFFFFFF;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exit_code;
}

}  // namespace module_loading
