// kvtrace: reads the envelopes the messenger simulator records and prints
// each exchange as a request with its answers, contents decrypted and the
// status settled as the library settles it. Also turns text into the
// payload cipher's base64 and back.
//
//   kvtrace [--key KEY]... [--sim-keys] [--show-secrets] [RECORDING|-]
//   kvtrace encrypt --key KEY      (standard input -> base64 text)
//   kvtrace decrypt --key KEY      (base64 text on standard input -> plaintext)
//
// Exit status: 0 when every content could be read, 3 when some encrypted
// content did not decrypt with the keys given, 2 for bad arguments or an
// unreadable file.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "binary_stdio.h"
#include "kelvo_sdk/cipher/payload_cipher.h"
#include "messenger_sim/auth_service.h"
#include "recording.h"
#include "trace.h"

namespace {

constexpr char kUsage[] =
    "usage: kvtrace [--key KEY]... [--sim-keys] [--show-secrets] [RECORDING|-]\n"
    "       kvtrace encrypt --key KEY   < plaintext > base64\n"
    "       kvtrace decrypt --key KEY   < base64 > plaintext\n"
    "\n"
    "RECORDING: the simulator's recording, one {\"dir\",\"envelope\"} object per line\n"
    "           (standard input when absent or \"-\").\n"
    "--key KEY        a session key to decrypt contents with; repeat for several.\n"
    "--sim-keys       also use the session keys that the simulator's stand-in for the\n"
    "                 host's service makes of the key codes found in the recording.\n"
    "--show-secrets   print keys, key codes and tickets in the clear.\n";

struct Arguments {
  std::string mode;  // "trace", "encrypt" or "decrypt"
  std::vector<std::string> keys;
  bool sim_keys = false;
  bool show_secrets = false;
  std::string path = "-";
};

bool Parse(int argc, char** argv, Arguments* args) {
  int i = 1;
  args->mode = "trace";
  if (argc > 1 && (std::string(argv[1]) == "encrypt" || std::string(argv[1]) == "decrypt")) {
    args->mode = argv[1];
    i = 2;
  }
  bool have_path = false;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--key" && i + 1 < argc) {
      args->keys.push_back(argv[++i]);
    } else if (arg == "--sim-keys" && args->mode == "trace") {
      args->sim_keys = true;
    } else if (arg == "--show-secrets" && args->mode == "trace") {
      args->show_secrets = true;
    } else if ((arg == "-" || arg.rfind("--", 0) != 0) && args->mode == "trace" && !have_path) {
      args->path = arg;
      have_path = true;
    } else {
      return false;
    }
  }
  if (args->mode != "trace" && args->keys.size() != 1) return false;
  return true;
}

std::string ReadAll(std::istream& input) {
  return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

int RunCipher(const Arguments& args) {
  kvtrace::UseBinaryStdio();
  const std::string input = ReadAll(std::cin);
  kvapi::PayloadCipher cipher(args.keys.front());
  std::string output;
  if (args.keys.front().empty()) {
    std::cerr << "kvtrace: the key must not be empty\n";
    return 2;
  }
  if (args.mode == "encrypt") {
    cipher.Encrypt(input, &output);
    std::cout << output << "\n";
  } else {
    // Base64 decoding skips the line ends, so "encrypt | decrypt" round-trips.
    cipher.Decrypt(input, &output);
    std::cout << output;
  }
  std::cout.flush();
  return std::cout ? 0 : 2;
}

int RunTrace(Arguments args) {
  kvtrace::Recording recording;
  if (args.path == "-") {
    recording = kvtrace::ReadRecording(std::cin);
  } else {
    std::ifstream file(args.path, std::ios::binary);
    if (!file) {
      std::cerr << "kvtrace: cannot open " << args.path << "\n";
      return 2;
    }
    recording = kvtrace::ReadRecording(file);
  }
  if (args.sim_keys) {
    for (const auto& code : kvtrace::KeyCodesIn(recording)) {
      args.keys.push_back(messenger_sim::AuthService::SessionKeyFor(code));
    }
  }
  kvtrace::TraceOptions options;
  options.keys = args.keys;
  options.show_secrets = args.show_secrets;
  kvtrace::TraceSummary summary;
  std::cout << kvtrace::FormatTrace(recording, options, &summary);
  std::cout.flush();
  return summary.undecrypted == 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!Parse(argc, argv, &args)) {
    std::cerr << kUsage;
    return 2;
  }
  return args.mode == "trace" ? RunTrace(args) : RunCipher(args);
}
