/*
 * Checks the pure reply parsers and the error-code narrowing against JSON content of many shapes,
 * with no messenger in the loop. Each parser test fills its output with stale values first, so a
 * passing row proves every member is either read anew or reset to its default. The shared
 * kNotAnObject table proves that any text which is not a single JSON object makes a parser return
 * false and leave its output untouched. Across all parsers, a zero byte ends both the whole text
 * and any decoded string, mistyped members fall back to defaults, and duplicate keys keep their
 * first value.
 */
#include "kelvo_sdk/client/reply_parsers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kvapi {
namespace {

using Strings = std::vector<std::string>;

// Builds a string with an embedded NUL. The zero is added as a one-character std::string because a
// literal containing it would stop at that byte. The result lets the tests show that the parsers
// read only up to the first zero byte.
std::string WithZeroByte(const std::string& before, const std::string& after) {
  return before + std::string(1, '\0') + after;
}

// Texts that are no JSON object, whatever the command.
const char* const kNotAnObject[] = {
    "", "   ", "null", "[]", "[{\"contacts\":[]}]", "\"{}\"", "42", "{", "{\"a\":1,}",
    "{\"a\":1} {}", "{'a':1}", "{\"a\":1 /* note */}",
};

// Narrowing keeps the low 32 bits as a two's-complement int32, except when those bits are all zero
// while the wide code is not; then kUnrepresentableErrorCode is returned instead, so a failure
// never reads as 0. Worked rows: 2^32 + 7 keeps 7, and 2^32 - 1 has all 32 low bits set, so it
// reads as -1. 2^32, -2^32, the int64 minimum and 0x12345678 << 32 would all truncate to 0.
TEST(NarrowErrorCode, KeepsLowBitsAndNeverTurnsFailureIntoSuccess) {
  struct Case {
    std::int64_t code;
    std::int32_t expected;
    const char* why;
  };
  // Shifting an int64 one avoids the overflow that shifting a 32-bit literal by 32 would cause.
  const std::int64_t two32 = std::int64_t{1} << 32;
  const Case cases[] = {
      {0, 0, "success stays success"},
      {7, 7, "small code"},
      {630001, 630001, "client's own code"},
      {-1, -1, "negative code"},
      {two32 + 7, 7, "low 32 bits of a wide code"},
      {two32 - 1, -1, "all 32 low bits set"},
      {two32, kUnrepresentableErrorCode, "2^32 would read as success"},
      {-two32, kUnrepresentableErrorCode, "-2^32 would read as success"},
      {std::numeric_limits<std::int64_t>::min(), kUnrepresentableErrorCode, "int64 min has zero low bits"},
      {std::int64_t{0x12345678} << 32, kUnrepresentableErrorCode, "high bits only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(NarrowErrorCode(c.code), c.expected);
  }
  // The zero-low-bit rows only prove something if the replacement code is itself a failure, so its
  // value is checked here too.
  EXPECT_NE(kUnrepresentableErrorCode, 0);
}

// Every array element yields exactly one ContactNode, in order. Only an object whose id member is
// a string gives a non-empty id, and type and extra stay 0 and empty for every node. A missing,
// mistyped or differently cased contacts member gives an empty list, yet the parse still succeeds
// because the text is an object.
TEST(ParseSelectContactsReply, OneNodePerElement) {
  struct Case {
    std::string content;
    Strings ids;
    const char* why;
  };
  const Case cases[] = {
      {R"({"contacts":[{"id":"a"},{"name":"x"},5]})", {"a", "", ""}, "object with id, object without, number"},
      {R"({"contacts":[{"id":7},{"id":null},{"id":["a"]},"b",[],null,true]})", {"", "", "", "", "", "", ""},
       "every element that has no string id still yields a node"},
      {R"({})", {}, "no contacts member"},
      {R"({"contacts":{"id":"a"}})", {}, "contacts not an array"},
      {R"({"contacts":"a"})", {}, "contacts a string"},
      {R"({"contacts":[]})", {}, "empty array"},
      {R"({"contacts":[{"id":"a\u0000b"}]})", {"a"}, "an id is cut at its zero byte"},
      {R"({"contacts":[{"id":"first","id":"second"}]})", {"first"}, "first of duplicate ids"},
      {R"({"contacts":[{"id":"x"}],"contacts":[{"id":"y"},{"id":"z"}]})", {"x"}, "first of duplicate arrays"},
      {R"({"CONTACTS":[{"id":"a"}]})", {}, "keys are case-sensitive"},
      {WithZeroByte(R"({"contacts":[{"id":"a"}]})", "garbage"), {"a"}, "text ends at its first zero byte"},
      {WithZeroByte(R"({"contacts":[{"id":"a"}]})", "]}"), {"a"}, "nothing after the zero byte counts"},
      {R"({"contacts":[{"id":"\u00e9\ud83d\ude00"}]})", {"\xc3\xa9\xf0\x9f\x98\x80"}, "escapes become UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Seeded with a stale node, so a pass proves the parser replaces the vector's contents rather
    // than appending to them.
    std::vector<ContactNode> nodes{ContactNode{"stale", 1, "stale"}};
    ASSERT_TRUE(ParseSelectContactsReply(c.content, &nodes));
    ASSERT_EQ(nodes.size(), c.ids.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_EQ(nodes[i].id, c.ids[i]);
      EXPECT_EQ(nodes[i].type, 0);
      EXPECT_EQ(nodes[i].extra, "");
    }
  }
}

// The table covers empty and blank text, JSON values that are not objects, truncated or trailing
// text, and non-standard syntax such as single quotes, trailing commas and comments. Every entry
// must fail and keep the seeded node.
TEST(ParseSelectContactsReply, NotAnObjectLeavesOutputAlone) {
  for (const char* text : kNotAnObject) {
    SCOPED_TRACE(text);
    std::vector<ContactNode> nodes{ContactNode{"kept", 0, ""}};
    EXPECT_FALSE(ParseSelectContactsReply(text, &nodes));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].id, "kept");
  }
  std::vector<ContactNode> nodes;
  // The zero byte ends the text: the first input is empty and the second is a truncated object, so
  // neither parses even though the bytes after the zero would complete it. The last call shows a
  // null output pointer is refused even for a valid object.
  EXPECT_FALSE(ParseSelectContactsReply(WithZeroByte("", "{}"), &nodes)) << "empty before the zero byte";
  EXPECT_FALSE(ParseSelectContactsReply(WithZeroByte(R"({"contacts")", R"(:[]})"), &nodes));
  EXPECT_FALSE(ParseSelectContactsReply("{}", nullptr));
}

// With 100000 elements, no cap applies and order survives, so the first id is u0 and the last is
// u99999.
TEST(ParseSelectContactsReply, HugeListIsReadWhole) {
  const std::size_t count = 100000;
  std::string content = "{\"contacts\":[";
  for (std::size_t i = 0; i < count; ++i) {
    content += i == 0 ? "" : ",";
    content += "{\"id\":\"u" + std::to_string(i) + "\"}";
  }
  content += "]}";
  std::vector<ContactNode> nodes;
  ASSERT_TRUE(ParseSelectContactsReply(content, &nodes));
  ASSERT_EQ(nodes.size(), count);
  EXPECT_EQ(nodes.front().id, "u0");
  EXPECT_EQ(nodes.back().id, "u99999");
}

// 100000 nested brackets that close again parse as a single array element, so deep nesting must
// not make the parse fail. The same brackets left unclosed must return false rather than succeed
// or crash.
TEST(ParseSelectContactsReply, DeepNestingFailsCleanly) {
  const std::string deep = "{\"contacts\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::vector<ContactNode> nodes;
  ASSERT_TRUE(ParseSelectContactsReply(deep, &nodes));
  ASSERT_EQ(nodes.size(), 1u);  // one element, itself an array
  EXPECT_FALSE(ParseSelectContactsReply("{\"contacts\":" + std::string(100000, '['), &nodes));
}

// Each member is read on its own. List entries and the ticket must be strings, and expires_in and
// selected_user_count must be integers within int32. A member that is missing or of another type
// takes its default, while the others are still read. Non-string list elements are skipped rather
// than becoming empty entries, unlike contact nodes. A fraction or exponent such as 1.0 or 1e2,
// 2147483648, or a number past int64 all give 0.
TEST(ParseSelectPrivilegedContactReply, ReadsEachMemberOrItsDefault) {
  struct Case {
    const char* content;
    Strings ids;
    const char* ticket;
    std::int32_t expires_in;
    std::int32_t count;
    const char* why;
  };
  const Case cases[] = {
      {R"({"open_user_id_list":["u1","u2"],"selected_ticket":"t","expires_in":300,"selected_user_count":2})",
       {"u1", "u2"}, "t", 300, 2, "all members"},
      {R"({"open_user_id_list":["u1",2,null,{"id":"x"},["u9"],"u2"],"selected_ticket":"t"})", {"u1", "u2"}, "t", 0,
       0, "elements that are not strings are skipped"},
      {R"({"open_user_id_list":["u1"],"selected_ticket":"t","expires_in":"300","selected_user_count":1})", {"u1"},
       "t", 0, 1, "expires_in as a string"},
      {R"({"selected_ticket":"t","expires_in":60,"selected_user_count":0})", {}, "t", 60, 0,
       "no list still reads the rest"},
      {R"({"open_user_id_list":[],"selected_ticket":"t"})", {}, "t", 0, 0, "empty list"},
      {R"({"open_user_id_list":"u1","selected_ticket":7})", {}, "", 0, 0, "list a string, ticket a number"},
      {R"({"expires_in":2147483648,"selected_user_count":-2147483649})", {}, "", 0, 0, "beyond int32"},
      {R"({"expires_in":2147483647,"selected_user_count":-2147483648})", {}, "", 2147483647,
       std::numeric_limits<std::int32_t>::min(), "int32 limits"},
      {R"({"expires_in":1.0,"selected_user_count":1e2})", {}, "", 0, 0, "fraction and exponent are no integers"},
      {R"({"expires_in":99999999999999999999999})", {}, "", 0, 0, "beyond int64"},
      {R"({"open_user_id_list":["a\u0000b"],"selected_ticket":"t\u0000u"})", {"a"}, "t", 0, 0,
       "strings cut at zero bytes"},
      {R"({})", {}, "", 0, 0, "empty object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Every field starts stale. error_code and error_message must keep 5 and "status" afterwards,
    // which shows the parser never writes the status fields.
    KVKSelectPrivilegedContactResp resp;
    resp.open_user_id_list = {"stale"};
    resp.selected_ticket = "stale";
    resp.expires_in = 11;
    resp.selected_user_count = 12;
    resp.error_code = 5;
    resp.error_message = "status";
    ASSERT_TRUE(ParseSelectPrivilegedContactReply(c.content, &resp));
    EXPECT_EQ(resp.open_user_id_list, c.ids);
    EXPECT_EQ(resp.selected_ticket, c.ticket);
    EXPECT_EQ(resp.expires_in, c.expires_in);
    EXPECT_EQ(resp.selected_user_count, c.count);
    EXPECT_EQ(resp.error_code, 5) << "the status fields are not the parser's";
    EXPECT_EQ(resp.error_message, "status");
  }
}

// A failed parse must not write any member part-way, so the kept ticket and expires_in survive
// every rejected text.
TEST(ParseSelectPrivilegedContactReply, NotAnObjectLeavesOutputAlone) {
  for (const char* text : kNotAnObject) {
    SCOPED_TRACE(text);
    KVKSelectPrivilegedContactResp resp;
    resp.selected_ticket = "kept";
    resp.expires_in = 3;
    EXPECT_FALSE(ParseSelectPrivilegedContactReply(text, &resp));
    EXPECT_EQ(resp.selected_ticket, "kept");
    EXPECT_EQ(resp.expires_in, 3);
  }
  EXPECT_FALSE(ParseSelectPrivilegedContactReply("{}", nullptr));
}

// Same member rules as the privileged reply: login_open_userid keeps only string elements and
// stays empty for a string or object. expires_in must be an int32 integer, so -1 is kept while
// 4294967296 and the string "120" give 0.
TEST(ParseSelectUserDialTicketReply, ReadsEachMemberOrItsDefault) {
  struct Case {
    const char* content;
    Strings ids;
    const char* ticket;
    std::int32_t expires_in;
    const char* why;
  };
  const Case cases[] = {
      {R"({"login_open_userid":["u1","u2"],"selected_ticket":"t","expires_in":120})", {"u1", "u2"}, "t", 120,
       "all members"},
      {R"({"login_open_userid":"u1","selected_ticket":"t"})", {}, "t", 0, "a string instead of a list"},
      {R"({"login_open_userid":[1,"u1",false,"u2"],"expires_in":"120"})", {"u1", "u2"}, "", 0,
       "non-strings skipped, expires_in as a string"},
      {R"({"login_open_userid":{"0":"u1"},"selected_ticket":["t"],"expires_in":-1})", {}, "", -1,
       "object for list, array for ticket"},
      {R"({"expires_in":4294967296})", {}, "", 0, "beyond int32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    KVKSelectUserDialTicketResp resp;
    resp.login_open_userid = {"stale"};
    resp.selected_ticket = "stale";
    resp.expires_in = 9;
    resp.error_code = 6;
    resp.error_message = "status";
    ASSERT_TRUE(ParseSelectUserDialTicketReply(c.content, &resp));
    EXPECT_EQ(resp.login_open_userid, c.ids);
    EXPECT_EQ(resp.selected_ticket, c.ticket);
    EXPECT_EQ(resp.expires_in, c.expires_in);
    EXPECT_EQ(resp.error_code, 6);
    EXPECT_EQ(resp.error_message, "status");
  }
}

TEST(ParseSelectUserDialTicketReply, NotAnObjectLeavesOutputAlone) {
  for (const char* text : kNotAnObject) {
    SCOPED_TRACE(text);
    KVKSelectUserDialTicketResp resp;
    resp.selected_ticket = "kept";
    EXPECT_FALSE(ParseSelectUserDialTicketReply(text, &resp));
    EXPECT_EQ(resp.selected_ticket, "kept");
  }
  EXPECT_FALSE(ParseSelectUserDialTicketReply("{}", nullptr));
}

// code is read as a string and expire_time as an int32 integer, each on its own, so a mistyped
// expiry still yields the code. The second loop reuses kNotAnObject and expects both stale values
// kept.
TEST(ParseKeyCodeReply, ReadsCodeAndExpiry) {
  struct Case {
    const char* content;
    const char* code;
    std::int32_t expire_time;
    const char* why;
  };
  const Case cases[] = {
      {R"({"code":"kc-1","expire_time":300})", "kc-1", 300, "both members"},
      {R"({"code":"kc-1","expire_time":"300"})", "kc-1", 0, "expiry as a string still gives the code"},
      {R"({"expire_time":300})", "", 300, "no code"},
      {R"({"code":42})", "", 0, "code as a number"},
      {R"({"code":"k\u0000c"})", "k", 0, "code cut at its zero byte"},
      {R"({"code":"kc","expire_time":-2147483649})", "kc", 0, "expiry beyond int32"},
      {R"({})", "", 0, "empty object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    KeyCodeReply reply{"stale", 77};
    ASSERT_TRUE(ParseKeyCodeReply(c.content, &reply));
    EXPECT_EQ(reply.code, c.code);
    EXPECT_EQ(reply.expire_time, c.expire_time);
  }
  for (const char* text : kNotAnObject) {
    SCOPED_TRACE(text);
    KeyCodeReply reply{"kept", 77};
    EXPECT_FALSE(ParseKeyCodeReply(text, &reply));
    EXPECT_EQ(reply.code, "kept");
    EXPECT_EQ(reply.expire_time, 77);
  }
}

}  // namespace
}  // namespace kvapi
