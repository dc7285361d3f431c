#pragma once

// The simulated messenger's address book and the selections made from it.
// A selection always picks every contact, in order, so answers are known in
// advance to the tests that check them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace messenger_sim {

struct Contact {
  std::string id;           // "contacts"[i]."id" of a contact selection
  std::string open_userid;  // what privileged and dial-ticket selections return
  std::string name;         // shown in the picker only; never sent
};

class ContactDirectory {
 public:
  // Starts with three contacts: c-1001/ou-alice (Alice Archer), c-1002/ou-bob
  // (Bob Brown), c-1003/ou-carol (Carol Chen).
  ContactDirectory();

  void Clear() { contacts_.clear(); }
  void Add(Contact contact) { contacts_.push_back(std::move(contact)); }
  const std::vector<Contact>& contacts() const { return contacts_; }
  std::vector<std::string> OpenUserIds() const;

  void set_ticket(std::string ticket) { ticket_ = std::move(ticket); }
  const std::string& ticket() const { return ticket_; }
  void set_expires_in(std::int32_t seconds) { expires_in_ = seconds; }
  std::int32_t expires_in() const { return expires_in_; }

  // Plaintext reply contents (compact JSON objects).
  // {"contacts":[{"id":..},..]}
  std::string SelectContactsReply() const;
  // {"open_user_id_list":[..],"selected_ticket":..,"expires_in":..,"selected_user_count":..}
  std::string SelectPrivilegedContactsReply() const;
  // {"login_open_userid":[..],"selected_ticket":..,"expires_in":..}
  std::string SelectUserDialTicketReply() const;

  // "SELECT_CONTACTS", "SELECT_PRIVILEDGED_CONTACTS", "SELECT_USER_DIAL_TICKET".
  static bool IsSelection(const std::string& command);
  // The reply of one of those three. Headless and picked answers are both
  // made here, so they are equal byte for byte when the contacts are.
  std::string SelectionReply(const std::string& command) const;
  // This directory with only the contacts at `indices` (in that order;
  // indices out of range are skipped), same ticket and expiry.
  ContactDirectory Picked(const std::vector<std::size_t>& indices) const;

 private:
  std::vector<Contact> contacts_;
  std::string ticket_ = "tk-sim-0001";
  std::int32_t expires_in_ = 7200;
};

}  // namespace messenger_sim
