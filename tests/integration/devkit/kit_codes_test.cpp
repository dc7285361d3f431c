// The simulator's own codes as README.md and the kit's README list them:
// each documented row holds the code and the message the simulator really
// sends, and each of its codes has a row in both.

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "messenger_sim/copydata.h"
#include "messenger_sim/picker.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/window_system.h"
#include "messenger_sim/wire.h"

namespace messenger_sim {
namespace {

// SetUp passes this key to TrustSessionKey, so content encrypted with it is the content the
// simulator treats as belonging to a session.
const std::string kTrustedKey = "0123456789abcdef0123456789abcdef";
// This key is never trusted, so OwnCodes encrypts with it to draw the answer for a request that
// has no session.
const std::string kOtherKey = "fedcba9876543210fedcba9876543210";

// Holds what the peer's handler took from the last envelope; received stays false until an
// envelope with tag 0 that parses as an object arrives.
struct Answer {
  bool received = false;
  std::int64_t code = 0;
  std::string message;
};

// code -> message of every table row in `path` whose code is one of `codes`.
std::map<std::int64_t, std::string> DocumentedRows(const std::string& path,
                                                   const std::map<std::int64_t, Answer>& codes) {
  std::ifstream file(path);
  // Because this is EXPECT rather than ASSERT, a missing file records one failure and returns an
  // empty map, and the caller then fails on each code.
  EXPECT_TRUE(file.good()) << path;
  std::map<std::int64_t, std::string> rows;
  // A row such as "| 12 | text   |" yields code 12 and "text": the second group must end on a
  // character that is neither a space nor a pipe, so padding is dropped, and at least one space
  // must come before the closing pipe.
  const std::regex row(R"(^\| (\d+) \| ([^|]*[^ |]) +\|)");
  for (std::string line; std::getline(file, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, row)) continue;
    const std::int64_t code = std::stoll(match[1].str());
    // Rows for codes the simulator does not send are skipped; a second row with the same code
    // overwrites the first.
    if (codes.count(code) != 0) rows[code] = match[2].str();
  }
  return rows;
}

class SimulatorCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    ASSERT_TRUE(simulator_.Start());
    simulator_.TrustSessionKey(kTrustedKey);
    // Made after the reset, which would take its window away.
    peer_ = std::make_unique<CopyDataWindow>();
    peer_->set_handler([this](HWND, ULONG_PTR tag, const char* bytes, std::size_t size) -> LRESULT {
      rapidjson::Document envelope;
      envelope.Parse(bytes, size);
      // Any other tag, or bytes that do not parse as an object, are refused with FALSE and leave
      // answer_ untouched.
      if (tag != 0 || !envelope.IsObject()) return FALSE;
      answer_.received = true;
      answer_.code = envelope["error_code"].GetInt64();
      answer_.message = envelope["error_message"].GetString();
      return TRUE;
    });
  }
  void TearDown() override {
    peer_.reset();
    simulator_.Stop();
    ResetWindowSystem();
  }

  Answer Request(const std::string& command, const std::string& content) {
    // Clearing first means a request that gets no reply during the send returns received false,
    // not the previous request's answer.
    answer_ = Answer();
    rapidjson::Document request(rapidjson::kObjectType);
    auto& allocator = request.GetAllocator();
    request.AddMember("reqid", 7, allocator);
    request.AddMember("command", rapidjson::Value(command.c_str(), allocator), allocator);
    request.AddMember("app_id", "app-kv", allocator);
    request.AddMember("content", rapidjson::Value(content.c_str(), allocator), allocator);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    request.Accept(writer);
    peer_->SendTo(simulator_.ipc_window(), text.GetString());
    // answer_ is read as soon as SendTo returns, so only a reply delivered during the send is seen
    // here; the picker case reads answer_ itself later.
    return answer_;
  }

  // Each code of the simulator's own, as it really answers with it.
  std::map<std::int64_t, Answer> OwnCodes() {
    std::map<std::int64_t, Answer> codes;
    // The content is plain text, not encrypted, which draws the bad-request answer.
    codes[kErrorBadRequest] = Request("GET_KEYCODE", "no JSON object");
    codes[kErrorNoSession] = Request("SELECT_CONTACTS", EncryptContent(kOtherKey, "{}"));
    codes[kErrorUnknownCommand] = Request("NO_SUCH_COMMAND", EncryptContent(kTrustedKey, "{}"));
    // A person cancels the picker; it answers when the window closes.
    PickDone done;
    // The picker keeps its finish callback instead of answering, so the request stays open until
    // the test calls it.
    simulator_.set_picker([&done](const PickRequest&, PickDone finish) { done = std::move(finish); });
    Request("SELECT_CONTACTS", EncryptContent(kTrustedKey, "{}"));
    EXPECT_TRUE(done != nullptr) << "the picker was not asked";
    // Cleared so that only the answer produced by calling done is recorded as the cancellation.
    answer_ = Answer();
    if (done) done(PickResult{true, {}});
    codes[kErrorSelectionCancelled] = answer_;
    return codes;
  }

  Simulator simulator_;
  std::unique_ptr<CopyDataWindow> peer_;
  Answer answer_;
};

TEST_F(SimulatorCodes, EachDocumentedRowIsWhatTheSimulatorSends) {
  const auto codes = OwnCodes();
  for (const auto& [code, answer] : codes) {
    SCOPED_TRACE(code);
    // ASSERT stops at the first code whose answer is missing, so the document checks below never
    // run against a missing message.
    ASSERT_TRUE(answer.received);
    ASSERT_EQ(answer.code, code) << "the simulator answered with another code";
    ASSERT_FALSE(answer.message.empty());
  }
  for (const char* doc : {"README.md", "tools/messenger_sim/KIT.md"}) {
    SCOPED_TRACE(doc);
    // Both documents are checked against the same recorded answers, so they must agree with each
    // other as well as with the simulator.
    const auto rows = DocumentedRows(std::string(KELVO_SOURCE_DIR) + "/" + doc, codes);
    for (const auto& [code, answer] : codes) {
      SCOPED_TRACE(code);
      const auto row = rows.find(code);
      ASSERT_NE(row, rows.end()) << "no row for the simulator's code";
      // The documented text must equal the sent message character for character, after
      // DocumentedRows has trimmed the cell's padding.
      EXPECT_EQ(row->second, answer.message);
    }
  }
}

}  // namespace
}  // namespace messenger_sim
