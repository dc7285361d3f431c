/*
 * Holds a fixed list of contacts and builds, with rapidjson, the JSON reply for each of the three
 * selection commands. SelectionReply picks the builder by command name, and IsSelection tells
 * which names it serves. Picked makes a copy that keeps only the chosen contacts, so the same
 * builders can answer a picker's choice. The ticket_ and expires_in_ fields go into two of the
 * replies unchanged.
 */
#include "messenger_sim/contact_directory.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace messenger_sim {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteString(Writer& writer, const std::string& text) {
  // Passes the length explicitly, so text containing null bytes is written whole.
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void WriteStringArray(Writer& writer, const std::vector<std::string>& items) {
  writer.StartArray();
  for (const auto& item : items) WriteString(writer, item);
  writer.EndArray();
}

}  // namespace

// Starts with three contacts. Every reply lists them in this order.
ContactDirectory::ContactDirectory()
    : contacts_{{"c-1001", "ou-alice", "Alice Archer"}, {"c-1002", "ou-bob", "Bob Brown"},
                {"c-1003", "ou-carol", "Carol Chen"}} {}

std::vector<std::string> ContactDirectory::OpenUserIds() const {
  std::vector<std::string> ids;
  for (const auto& contact : contacts_) ids.push_back(contact.open_userid);
  return ids;
}

std::string ContactDirectory::SelectContactsReply() const {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.StartObject();
  writer.Key("contacts");
  writer.StartArray();
  for (const auto& contact : contacts_) {
    writer.StartObject();
    writer.Key("id");
    WriteString(writer, contact.id);
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ContactDirectory::SelectPrivilegedContactsReply() const {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.StartObject();
  writer.Key("open_user_id_list");
  WriteStringArray(writer, OpenUserIds());
  writer.Key("selected_ticket");
  WriteString(writer, ticket_);
  writer.Key("expires_in");
  writer.Int(expires_in_);
  writer.Key("selected_user_count");
  // The count is the number of contacts, so it always matches the length of open_user_id_list
  // above.
  writer.Int(static_cast<int>(contacts_.size()));
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ContactDirectory::SelectUserDialTicketReply() const {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.StartObject();
  writer.Key("login_open_userid");
  WriteStringArray(writer, OpenUserIds());
  writer.Key("selected_ticket");
  WriteString(writer, ticket_);
  writer.Key("expires_in");
  writer.Int(expires_in_);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// These strings must match the ones SelectionReply compares, character for character, or a command
// would be recognized but answered with the wrong reply.
bool ContactDirectory::IsSelection(const std::string& command) {
  return command == "SELECT_CONTACTS" || command == "SELECT_PRIVILEDGED_CONTACTS" ||
         command == "SELECT_USER_DIAL_TICKET";
}

std::string ContactDirectory::SelectionReply(const std::string& command) const {
  if (command == "SELECT_CONTACTS") return SelectContactsReply();
  if (command == "SELECT_PRIVILEDGED_CONTACTS") return SelectPrivilegedContactsReply();
  // Any other command falls through to the dial-ticket reply, so callers check IsSelection first.
  return SelectUserDialTicketReply();
}

// Starts from a cleared copy of *this, then adds the contact at each in-range index, in the order
// given: {2, 0, 9} adds Carol and then Alice, and skips 9.
ContactDirectory ContactDirectory::Picked(const std::vector<std::size_t>& indices) const {
  ContactDirectory picked = *this;
  picked.Clear();
  for (const auto index : indices) {
    if (index < contacts_.size()) picked.Add(contacts_[index]);
  }
  return picked;
}

}  // namespace messenger_sim
