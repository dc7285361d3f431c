// Calls an empty std::function and reports what happened: exit 0 when
// std::bad_function_call arrived, as the standard says; exit 3 when the
// runtime raised Wine's "unimplemented function" exception instead (Wine
// 8's msvcp140 has _Xbad_function_call only as a stub), which is why no
// path of the library may call an empty function.

#include <windows.h>

#include <functional>

namespace {
constexpr DWORD kWineStubException = 0x80000100;

LONG WINAPI ExitWithVerdict(EXCEPTION_POINTERS* exception) {
  ExitProcess(exception->ExceptionRecord->ExceptionCode == kWineStubException ? 3 : 4);
}
}  // namespace

int main() {
  // Before Wine's debugger would be started for the unhandled exception.
  SetUnhandledExceptionFilter(&ExitWithVerdict);
  std::function<void()> empty;
  try {
    empty();
  } catch (const std::bad_function_call&) {
    return 0;
  }
  return 1;
}
