// An answer that matches a request but carries nothing readable is still
// that request's one answer: 630001, as for content that does not decrypt.

#include <gtest/gtest.h>

#include <string>

#include "client_fixture.h"
#include "kelvo_sdk/channel/commands.h"
#include "messenger_sim/wire.h"

namespace client_test {
namespace {

TEST_F(ClientFixture, AnAnswerWithNothingReadableIsReportedOnceAs630001) {
  OpenSession();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(sim.Apply("on * no-answer", nullptr));
  sim.recorder().Clear();
  ContactsReport contacts;
  PrivilegedReport privileged;
  DialTicketReport dial;
  wrapper->SelectContact(SampleConfig(), contacts.Callback());
  wrapper->KVKSelectPrivilegedContact(SamplePrivilegedRequest(), privileged.Callback());
  wrapper->KVKSelectUserDialTicketReq(SampleDialRequest(), dial.Callback());
  const auto received = Received();
  ASSERT_EQ(received.size(), 3u);
  // Each reply comes under the chat command, whose empty content decodes
  // as success with nothing in it; sent twice, it is still one answer.
  for (const auto& request : received) {
    const std::string envelope = messenger_sim::WriteAnswer(request.reqid, "OPEN_EXISTED_CHAT_WITH_MSG", 0, "", "");
    sim.SendToApp(envelope);
    sim.SendToApp(envelope);
  }
  PumpPending();
  ASSERT_EQ(contacts.calls, 1);
  EXPECT_EQ(contacts.status.error_code, kvapi::kStatusBadContent);
  EXPECT_TRUE(contacts.nodes.empty());
  ASSERT_EQ(privileged.calls, 1);
  EXPECT_EQ(privileged.resp.error_code, kvapi::kStatusBadContent);
  EXPECT_TRUE(privileged.resp.open_user_id_list.empty());
  ASSERT_EQ(dial.calls, 1);
  EXPECT_EQ(dial.resp.error_code, kvapi::kStatusBadContent);
  EXPECT_TRUE(dial.resp.login_open_userid.empty());
}

TEST_F(ClientFixture, AKeyCodeAnswerWithNothingReadableReachesFetchSessionAs630001) {
  ASSERT_TRUE(sim.Apply("next 1 no-answer", nullptr));
  const std::size_t before = observer.sessions.size();
  wrapper->Init(SampleConfig());
  const auto received = Received();
  ASSERT_FALSE(received.empty());
  sim.SendToApp(messenger_sim::WriteAnswer(received.back().reqid, "OPEN_EXISTED_CHAT_WITH_MSG", 0, "", ""));
  PumpPending();
  ASSERT_EQ(observer.sessions.size(), before + 1);
  EXPECT_EQ(observer.sessions.back().status.error_code, kvapi::kStatusBadContent);
  EXPECT_TRUE(observer.sessions.back().code.empty());
}

}  // namespace
}  // namespace client_test
