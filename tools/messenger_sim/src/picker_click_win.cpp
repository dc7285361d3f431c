// picker_click.exe: does to an open picker window what a person would, from
// a script (the demo on a display nobody looks at, the screenshots).
//
//   picker_click.exe [--wait SECONDS] [--list] [--select N,N,...|none] [--ok|--cancel]
//
// Waits up to SECONDS (default 30) for a picker, prints its title and
// entries with --list ("[x]" marks the selected ones), selects exactly the
// entries given (counted from 0), then clicks OK or Cancel and waits until
// the window is gone. Exit status: 0 done, 1 no picker or it did not take
// the input, 2 bad arguments. -h, --help and /? print the usage.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "messenger_sim/picker_driver.h"

namespace {

constexpr DWORD kPollMilliseconds = 50;
constexpr DWORD kCloseLimitMilliseconds = 10000;

constexpr char kUsage[] =
    R"(picker_click: does to the simulator's open picker window what a person would

usage: picker_click [--wait SECONDS] [--list] [--select N,N,...|none] [--ok|--cancel]
       picker_click -h | --help | /?

  --wait SECONDS        wait up to SECONDS for a picker window (default 30)
  --list                print the picker's title and entries; [x] marks the selected ones
  --select N,N,...      select exactly these entries, counted from 0 (none: clear the selection)
  --ok                  click OK: the host hears the entries selected
  --cancel              click Cancel: the host hears 40010 "selection cancelled"

The picker opens when a host asks for a selection of messenger_sim started with --interactive
(or the scenario line "picker on"); it needs a display.

exit status: 0 done, 1 no picker appeared or it did not take the input, 2 bad arguments
)";

struct Options {
  bool help = false;
  long wait_seconds = 30;
  bool list = false;
  bool select = false;
  std::vector<int> entries;
  int button = 0;  // IDOK, IDCANCEL or none
};

bool ParseEntries(const std::string& text, std::vector<int>* entries) {
  if (text == "none") return true;
  // Split by hand: string streams would pull the stream library into a
  // program that ships standalone.
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    const long value = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || end == nullptr || *end != '\0' || value < 0) return false;
    entries->push_back(static_cast<int>(value));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !entries->empty();
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "/?") {
      options->help = true;
      return true;
    } else if (arg == "--wait" && i + 1 < argc) {
      options->wait_seconds = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--list") {
      options->list = true;
    } else if (arg == "--select" && i + 1 < argc) {
      options->select = true;
      if (!ParseEntries(argv[++i], &options->entries)) return false;
    } else if (arg == "--ok" || arg == "--cancel") {
      if (options->button != 0) return false;
      options->button = arg == "--ok" ? IDOK : IDCANCEL;
    } else {
      return false;
    }
  }
  return true;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr,
                        nullptr);
  }
  return narrow;
}

HWND WaitForPicker(long seconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND picker = messenger_sim::FindPicker()) return picker;
    if (GetTickCount() - start >= static_cast<DWORD>(seconds) * 1000) return nullptr;
    Sleep(kPollMilliseconds);
  }
}

void List(HWND picker) {
  std::printf("%s\n", Narrow(messenger_sim::PickerTitleOf(picker)).c_str());
  const auto entries = messenger_sim::PickerEntries(picker);
  const auto selected = messenger_sim::PickerSelection(picker);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bool on = false;
    for (const int index : selected) on = on || index == static_cast<int>(i);
    std::wstring entry = entries[i];
    for (auto& c : entry) c = c == L'\t' ? L' ' : c;
    std::printf("  %zu [%c] %s\n", i, on ? 'x' : ' ', Narrow(entry).c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: picker_click [--wait SECONDS] [--list] [--select N,N,...|none] [--ok|--cancel]\n"
                 "       (--help says more)\n");
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  HWND picker = WaitForPicker(options.wait_seconds);
  if (picker == nullptr) {
    std::fprintf(stderr, "picker_click: no picker window appeared within %ld s\n", options.wait_seconds);
    return 1;
  }
  if (options.select && !messenger_sim::SelectOnly(picker, options.entries)) {
    std::fprintf(stderr, "picker_click: the picker does not have those entries\n");
    return 1;
  }
  if (options.list) List(picker);
  if (options.button == 0) return 0;
  if (!messenger_sim::ClickButton(picker, options.button)) {
    std::fprintf(stderr, "picker_click: cannot click the button\n");
    return 1;
  }
  const DWORD start = GetTickCount();
  while (IsWindow(picker)) {
    if (GetTickCount() - start >= kCloseLimitMilliseconds) {
      std::fprintf(stderr, "picker_click: the picker did not close\n");
      return 1;
    }
    Sleep(kPollMilliseconds);
  }
  return 0;
}
