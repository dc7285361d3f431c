/*
 * Maps a selection command to the picker window's title; any other command gets the general
 * contact-selection title.
 */
#include "messenger_sim/picker.h"

namespace messenger_sim {

std::wstring PickerTitle(const std::string& command) {
  if (command == "SELECT_PRIVILEDGED_CONTACTS") return L"Kelvo - Select privileged contacts";
  if (command == "SELECT_USER_DIAL_TICKET") return L"Kelvo - Select users to call";
  return L"Kelvo - Select contacts";
}

}  // namespace messenger_sim
