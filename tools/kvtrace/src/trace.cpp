/*
 * Builds the human-readable report of a recording. ReadEntry pulls the command, id, app_id and
 * content out of each object envelope. FormatTrace pairs every outbound answer with the earlier
 * inbound request whose reqid equals its respid, then prints the entries in recording order. Each
 * request appears with its answers, and unpaired outbound entries are printed as notices.
 * Formatter tries the given keys on encrypted contents and passes each answer to the library's
 * DecodeEnvelope under a chosen key, so the status shown is the one the library settles on. The
 * TraceSummary counts are raised as the lines are printed.
 */
#include "trace.h"

#include <cstdint>
#include <map>
#include <sstream>

#include <rapidjson/document.h>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/json/json_reader.h"
#include "pretty_json.h"

namespace kvtrace {
namespace {

// Content lines sit under the three-space "->"/"<-" headers with this six-space indent.
constexpr char kIndent[] = "      ";

// One recorded envelope, read far enough to pair it.
struct Entry {
  // Points into the Recording's lines, so the recording must outlive every Entry.
  const RecordedLine* line = nullptr;
  bool readable = false;  // a JSON object
  std::string command;
  std::int64_t id = 0;    // "reqid" of a request, "respid" of an answer
  std::string app_id;
  std::string content;
  bool has_content = false;
};

Entry ReadEntry(const RecordedLine& line) {
  Entry entry;
  entry.line = &line;
  rapidjson::Document document(nullptr, kvapi::kJsonStackCapacity);
  // Only lines recorded as JSON objects are parsed; all others stay unreadable.
  if (!line.envelope_is_object || !kvapi::ParseJson(line.envelope, &document)) return entry;
  entry.readable = true;
  kvapi::GetJsonString(document, kvapi::kKeyCommand, &entry.command);
  // The direction picks the member read: a request's number is in "reqid", an answer's in
  // "respid".
  kvapi::GetJsonInt64(document, line.inbound ? kvapi::kKeyReqId : kvapi::kKeyRespId, &entry.id);
  kvapi::GetJsonString(document, kvapi::kKeyAppId, &entry.app_id);
  entry.has_content = kvapi::GetJsonString(document, kvapi::kKeyContent, &entry.content);
  return entry;
}

class Formatter {
 public:
  // Keeps references, so the options and the summary must outlive the Formatter.
  Formatter(const TraceOptions& options, TraceSummary* summary) : options_(options), summary_(*summary) {}

  std::string KeyName(std::size_t index) const {
    std::string name = "key " + std::to_string(index + 1);
    // Numbers are 1-based: index 0 is shown as "key 1".
    if (options_.show_secrets) name += " \"" + options_.keys[index] + "\"";
    return name;
  }

  // Index of the first key under which `encoded` decrypts to a JSON object.
  bool FindKey(const std::string& encoded, std::size_t* index, std::string* plaintext) const {
    // Keys are tried in the order given, so when several open the content the earliest wins.
    for (std::size_t i = 0; i < options_.keys.size(); ++i) {
      if (kvapi::SessionKeys::DecryptWithKey(options_.keys[i], encoded, plaintext)) {
        *index = i;
        return true;
      }
    }
    return false;
  }

  // Content of a request or of an answer: plain, decrypted, or why not.
  void Content(const Entry& entry, std::ostringstream& out, bool* used_key, std::size_t* key_index) {
    // An absent content and an empty string are treated alike and raise neither the decrypted nor
    // the undecrypted count.
    if (!entry.has_content || entry.content.empty()) {
      out << kIndent << "(no content)\n";
      return;
    }
    // Plain commands are printed as they are and are not counted as decrypted.
    if (kvapi::IsPlainCommand(entry.command)) {
      out << kIndent << "content, plain:\n" << PrettyJson(entry.content, kIndent, options_.show_secrets);
      return;
    }
    std::string plaintext;
    std::size_t index = 0;
    if (FindKey(entry.content, &index, &plaintext)) {
      ++summary_.decrypted;
      // Both outputs are optional; Answer passes null because only a request's key is carried on
      // to its answers.
      if (used_key != nullptr) *used_key = true;
      if (key_index != nullptr) *key_index = index;
      out << kIndent << "content, decrypted with " << KeyName(index) << ":\n"
          << PrettyJson(plaintext, kIndent, options_.show_secrets);
      return;
    }
    // A non-zero undecrypted count is what makes kvtrace exit with 3.
    ++summary_.undecrypted;
    out << kIndent << "content does not decrypt with " << (options_.keys.empty() ? "no key given" : "any key given")
        << " (" << entry.content.size() << " base64 characters)\n";
  }

  void Request(const Entry& entry, std::size_t number, std::ostringstream& out, std::size_t* key_index,
               bool* has_key) {
    out << "#" << number << " " << (entry.command.empty() ? "(no command)" : entry.command) << "   reqid " << entry.id
        << ", app_id \"" << entry.app_id << "\"   [line " << entry.line->line_number << "]\n";
    out << "   -> request\n";
    Content(entry, out, has_key, key_index);
  }

  // Decodes an answer as the library would, with the key that opens it (or
  // the request's key, or the first one) as the current session key.
  void Answer(const Entry& entry, const char* label, bool request_has_key, std::size_t request_key,
              std::ostringstream& out) {
    out << "   <- " << label << "   respid " << entry.id << "   [line " << entry.line->line_number << "]\n";
    kvapi::SessionKeys keys;
    std::size_t index = 0;
    std::string ignored;
    // Picks a key in this order: the one that opens this answer's content, then the request's key,
    // then the first key given. For example, an error answer with no content to a request opened
    // by key 2 is decoded under key 2.
    if (!kvapi::IsPlainCommand(entry.command) && !entry.content.empty() && FindKey(entry.content, &index, &ignored)) {
      keys.Rotate(options_.keys[index]);
    } else if (request_has_key) {
      keys.Rotate(options_.keys[request_key]);
    } else if (!options_.keys.empty()) {
      keys.Rotate(options_.keys.front());
    }
    kvapi::DecodedEnvelope decoded;
    // A false return from the library's decoder is reported as the envelope being dropped.
    if (!kvapi::DecodeEnvelope(entry.line->envelope, keys, &decoded)) {
      out << kIndent << "dropped by the library: no non-zero \"respid\"\n";
      return;
    }
    out << kIndent << "status " << decoded.status.error_code << " (" << DescribeWireCode(decoded.status.error_code)
        << ")";
    if (!decoded.status.error_message.empty()) out << ", message \"" << decoded.status.error_message << "\"";
    out << "\n";
    // The content is searched for a key again here, so an opened answer also raises
    // summary.decrypted.
    Content(entry, out, nullptr, nullptr);
    if (decoded.status.error_code != 0 && entry.has_content && !entry.content.empty()) {
      out << kIndent << "(the library hands on no content with an error status)\n";
    }
  }

 private:
  const TraceOptions& options_;
  TraceSummary& summary_;
};

}  // namespace

std::string DescribeWireCode(long long code) {
  switch (code) {
    case 0:
      return "success";
    case 4:
      return "the messenger's IPC window is missing";
    case 630001:
      return "content missing, undecryptable or not a JSON object";
    case 630002:
      return "the messenger did not accept the session key";
    default:
      return "the messenger's own code";
  }
}

std::string FormatTrace(const Recording& recording, const TraceOptions& options, TraceSummary* summary) {
  // The local summary lets callers pass null; the reset on the next line makes a reused summary
  // start at zero.
  TraceSummary local;
  if (summary == nullptr) summary = &local;
  *summary = TraceSummary();
  Formatter format(options, summary);

  std::vector<Entry> entries;
  entries.reserve(recording.lines.size());
  // Entries are built in recording order, so entry indexes match recording.lines.
  for (const auto& line : recording.lines) entries.push_back(ReadEntry(line));

  // Pair answers with the request they name; an answer may come before
  // nothing but its request, and a request may be answered more than once.
  std::map<std::int64_t, std::size_t> request_at;
  std::map<std::size_t, std::vector<std::size_t>> answers_of;
  std::vector<bool> paired(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    // Unreadable entries and entries with id 0 never pair; they are printed on their own below.
    if (!entry.readable || entry.id == 0) continue;
    if (entry.line->inbound) {
      // emplace keeps the first request with a given reqid, so later duplicates do not take over
      // its answers. Pairing only looks backwards, so an answer recorded before its request
      // becomes a notice.
      request_at.emplace(entry.id, i);
    } else if (const auto found = request_at.find(entry.id); found != request_at.end()) {
      // Every answer naming the same request is attached, in recording order.
      answers_of[found->second].push_back(i);
      paired[i] = true;
    }
  }

  std::ostringstream out;
  // Recording problems head the report, before any exchange.
  for (const auto& problem : recording.problems) out << "skipped " << problem << "\n";
  std::size_t number = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    // A paired answer is printed under its request, not at its own position.
    if (paired[i]) continue;
    if (!entry.readable) {
      ++summary->unreadable;
      out << "?  " << (entry.line->inbound ? "to" : "from") << " the messenger, not a JSON object ("
          << entry.line->envelope.size() << " bytes)   [line " << entry.line->line_number << "]\n\n";
      continue;
    }
    if (entry.line->inbound) {
      ++summary->exchanges;
      std::size_t key_index = 0;
      bool has_key = false;
      // Only requests are numbered, from 1.
      format.Request(entry, ++number, out, &key_index, &has_key);
      const auto answers = answers_of.find(i);
      if (answers == answers_of.end()) {
        ++summary->unanswered;
        out << "   <- no answer recorded\n";
      } else {
        const std::size_t count = answers->second.size();
        for (std::size_t a = 0; a < count; ++a) {
          format.Answer(entries[answers->second[a]], a == 0 ? "answer" : "answer again (same respid)", has_key,
                        key_index, out);
        }
      }
      out << "\n";
      continue;
    }
    // Reaching here means an outbound entry that answered no earlier request.
    ++summary->notices;
    const bool announcement = entry.command == kvapi::kCommandSchemaSelectContacts;
    out << "*  " << (entry.command.empty() ? "(no command)" : entry.command)
        << (announcement ? "   the messenger announces itself; the library repeats the operation that launched it"
                         : "   answers no recorded request")
        << "\n";
    // A notice has no request key, so it is decoded with the key that opens it or else the first
    // key.
    format.Answer(entry, "notice", false, 0, out);
    if (announcement) out << kIndent << "(goes to the library's launch handler whatever its status)\n";
    out << "\n";
  }
  // Ends with e.g. "3 exchanges (1 without answer), 1 notices, 4 contents decrypted, 0 not
  // decryptable, 0 unreadable".
  out << summary->exchanges << " exchanges (" << summary->unanswered << " without answer), " << summary->notices
      << " notices, " << summary->decrypted << " contents decrypted, " << summary->undecrypted
      << " not decryptable, " << summary->unreadable << " unreadable\n";
  return out.str();
}

// Only outbound object envelopes are read; a GET_KEYCODE content is parsed as plain JSON without
// decryption, and its "code" string is taken.
std::vector<std::string> KeyCodesIn(const Recording& recording) {
  std::vector<std::string> codes;
  for (const auto& line : recording.lines) {
    if (line.inbound || !line.envelope_is_object) continue;
    const Entry entry = ReadEntry(line);
    if (entry.command != kvapi::kCommandGetKeyCode || entry.content.empty()) continue;
    rapidjson::Document content(nullptr, kvapi::kJsonStackCapacity);
    std::string code;
    if (!kvapi::ParseJson(entry.content, &content) || !kvapi::GetJsonString(content, "code", &code)) continue;
    if (code.empty()) continue;
    bool seen = false;
    // A linear check skips repeats and keeps first-seen order.
    for (const auto& known : codes) seen = seen || known == code;
    if (!seen) codes.push_back(code);
  }
  return codes;
}

}  // namespace kvtrace
