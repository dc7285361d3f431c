// The whole message codec on a typical privileged-contact selection:
//   request: the request record → content JSON → envelope with the content
//            encrypted (what the client and the channel do before sending);
//   answer:  received envelope → settled status, decrypted content, parsed
//            selection record (what the channel and the client do after).
// Against the plain RapidJSON + OpenSSL pipeline of reference_codec.cpp.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "../common/typical_message.h"
#include "bench_registry.h"
#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/client/reply_parsers.h"
#include "kelvo_sdk/client/request_content.h"
#include "reference_codec.h"

namespace kelvo_bench {
namespace {

// A request id in the range a long-running host reaches.
constexpr std::int64_t kRequestId = 123456;

// Builds the content JSON at the fixed kRequestTime, then the envelope with that content encrypted
// under kSessionKey. It returns the envelope bytes that VerifyCodec compares with the reference.
std::string OursRequest(std::int64_t reqid, const kvapi::Config& config,
                        const kvapi::KVKSelectPrivilegedContactReq& request) {
  const std::string content = kvapi::BuildSelectPrivilegedContactContent(config, request, kRequestTime);
  return kvapi::BuildEnvelope(reqid, kAppId, kCommand, content, kSessionKey, false);
}

// As the channel routes the answer and the client's reply handler reads it.
bool OursAnswer(const std::string& text, const kvapi::SessionKeys& keys, kvapi::KVKSelectPrivilegedContactResp* resp,
                kvapi::Status* status) {
  kvapi::DecodedEnvelope decoded;
  // A malformed or undecryptable envelope fails here.
  if (!kvapi::DecodeEnvelope(text, keys, &decoded)) return false;
  kvapi::KVKSelectPrivilegedContactResp parsed;
  // The status is copied into the record before any parsing, so a non-zero code still reaches the
  // caller with its message.
  parsed.error_code = kvapi::NarrowErrorCode(decoded.status.error_code);
  parsed.error_message = decoded.status.error_message;
  // Content is parsed only when the envelope reports success. Otherwise true is returned with just
  // the code and message set.
  if (decoded.status.error_code == 0 && !kvapi::ParseSelectPrivilegedContactReply(decoded.content, &parsed)) {
    return false;
  }
  *resp = std::move(parsed);
  *status = std::move(decoded.status);
  // The outputs are assigned only on success, so a failed decode leaves the caller's record and
  // status as they were.
  return true;
}

// Built once by the reference builder and shared by both answer benchmarks and VerifyCodec, so
// both decoders read identical bytes.
const std::string& AnswerText() {
  static const std::string text =
      reference::BuildAnswerEnvelope(kRequestId, kCommand, TypicalAnswerContent(), kSessionKey);
  return text;
}

// The keys are rotated to the session key once, outside the timed loops.
kvapi::SessionKeys Keys() {
  kvapi::SessionKeys keys;
  keys.Rotate(kSessionKey);
  return keys;
}

void OursRequestBench(benchmark::State& state) {
  // The codec figures are taken with the dispatch switch on, whatever state an earlier benchmark
  // left.
  kvapi::aes::SetHardwareEnabled(true);
  const kvapi::Config config = TypicalConfig();
  const kvapi::KVKSelectPrivilegedContactReq request = TypicalRequest();
  std::int64_t reqid = kRequestId;
  // Each iteration uses a new request id, as a running host would. The returned envelope is kept
  // from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(OursRequest(++reqid, config, request));
}

void ReferenceRequestBench(benchmark::State& state) {
  const kvapi::Config config = TypicalConfig();
  const kvapi::KVKSelectPrivilegedContactReq request = TypicalRequest();
  std::int64_t reqid = kRequestId;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        reference::BuildRequestEnvelope(++reqid, kAppId, config, request, kRequestTime, kSessionKey));
  }
}

void OursAnswerBench(benchmark::State& state) {
  kvapi::aes::SetHardwareEnabled(true);
  const kvapi::SessionKeys keys = Keys();
  const std::string& text = AnswerText();
  kvapi::KVKSelectPrivilegedContactResp resp;
  kvapi::Status status;
  for (auto _ : state) {
    // The record and status are reused across iterations and receive moved values each time.
    benchmark::DoNotOptimize(OursAnswer(text, keys, &resp, &status));
    benchmark::DoNotOptimize(resp.open_user_id_list.data());
  }
}

void ReferenceAnswerBench(benchmark::State& state) {
  const std::string& text = AnswerText();
  reference::DecodedAnswer answer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reference::DecodeAnswer(text, kSessionKey, &answer));
    benchmark::DoNotOptimize(answer.resp.open_user_id_list.data());
  }
}

// Compares every field DecodeAnswer fills, so any divergence in either decoder shows up.
bool SameResp(const kvapi::KVKSelectPrivilegedContactResp& a, const kvapi::KVKSelectPrivilegedContactResp& b) {
  return a.open_user_id_list == b.open_user_id_list && a.selected_ticket == b.selected_ticket &&
         a.expires_in == b.expires_in && a.selected_user_count == b.selected_user_count &&
         a.error_code == b.error_code && a.error_message == b.error_message;
}

}  // namespace

bool VerifyCodec() {
  // The request envelopes must match byte for byte. Any difference in JSON key order, number form
  // or encryption fails before timing.
  const std::string ours = OursRequest(kRequestId, TypicalConfig(), TypicalRequest());
  const std::string theirs = reference::BuildRequestEnvelope(kRequestId, kAppId, TypicalConfig(), TypicalRequest(),
                                                             kRequestTime, kSessionKey);
  if (ours != theirs) {
    std::fprintf(stderr, "verify: request envelopes differ\n  ours: %s\n  reference: %s\n", ours.c_str(),
                 theirs.c_str());
    return false;
  }
  kvapi::KVKSelectPrivilegedContactResp resp;
  kvapi::Status status;
  reference::DecodedAnswer answer;
  const bool decoded = OursAnswer(AnswerText(), Keys(), &resp, &status) &&
                       reference::DecodeAnswer(AnswerText(), kSessionKey, &answer);
  // Both decoders must succeed with status 0 and agree. The answer must name exactly three people,
  // as the typical reply does.
  if (!decoded || status.error_code != 0 || answer.status.error_code != 0 || !SameResp(resp, answer.resp) ||
      resp.open_user_id_list.size() != 3) {
    std::fprintf(stderr, "verify: answers decode differently\n");
    return false;
  }
  return true;
}

void RegisterCodecBenchmarks(const Options&) {
  // Envelope sizes are measured once, at registration, from the first request and the shared
  // answer.
  const auto request_bytes = static_cast<std::int64_t>(
      OursRequest(kRequestId, TypicalConfig(), TypicalRequest()).size());
  const auto answer_bytes = static_cast<std::int64_t>(AnswerText().size());
  // The argument is the envelope's size, for the table.
  benchmark::RegisterBenchmark("codec_request/ours", OursRequestBench)->Arg(request_bytes);
  benchmark::RegisterBenchmark("codec_request/rapidjson_openssl", ReferenceRequestBench)->Arg(request_bytes);
  benchmark::RegisterBenchmark("codec_answer/ours", OursAnswerBench)->Arg(answer_bytes);
  benchmark::RegisterBenchmark("codec_answer/rapidjson_openssl", ReferenceAnswerBench)->Arg(answer_bytes);
}

}  // namespace kelvo_bench
