// README's table of codes says what the library really hands over: each
// row's words are kelvo_result_text's, and every code of the library's own
// has its row.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_c.h"

namespace c_api_test {
namespace {

// Splits one markdown row on '|' and trims spaces; for "| 5 | A | B | "x" |" the cells are 5, A, B
// and "x" with its quotes. The text before the first bar is skipped.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream stream(row);
  std::string cell;
  std::getline(stream, cell, '|');  // before the first bar
  while (std::getline(stream, cell, '|')) {
    // Only spaces are trimmed; a cell of spaces alone becomes empty.
    const auto first = cell.find_first_not_of(' ');
    const auto last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  // A trailing empty cell, left when text follows the last bar, is dropped so the count stays
  // four.
  if (!cells.empty() && cells.back().empty()) cells.pop_back();
  return cells;
}

// Code to the words of every row of the "## Codes" table.
std::multimap<std::int64_t, std::string> ReadmeCodes() {
  std::ifstream readme(KELVO_README_PATH);
  std::multimap<std::int64_t, std::string> codes;
  std::string line;
  bool in_section = false;
  while (std::getline(readme, line)) {
    // Any "## " heading switches the section, so rows are read only between "## Codes" and the
    // next heading.
    if (line.rfind("## ", 0) == 0) in_section = line == "## Codes";
    if (!in_section || line.rfind("| ", 0) != 0) continue;
    const std::vector<std::string> cells = Cells(line);
    // Only rows of four cells with an all-digit first cell count, so the header and separator rows
    // are skipped; a leading minus also fails this test.
    if (cells.size() != 4 || cells[0].empty() || cells[0].find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::string words = cells[3];
    // Surrounding quotes are stripped from the words before they are compared.
    if (words.size() >= 2 && words.front() == '"' && words.back() == '"') words = words.substr(1, words.size() - 2);
    // A multimap keeps every row, because one code may have more than one row.
    codes.emplace(std::stoll(cells[0]), words);
  }
  return codes;
}

TEST(ReadmeCodes, EveryRowsWordsAreTheLibrarysAndEveryOwnCodeHasARow) {
  const auto codes = ReadmeCodes();
  // At least 13 rows are required, so a moved or renamed section fails here instead of passing
  // with nothing checked.
  ASSERT_GE(codes.size(), 13u) << "README's codes table was not found";
  for (const auto& [code, words] : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(words, kelvo_result_text(code));
    EXPECT_STRNE(kelvo_result_text(code), "");
  }
  for (const std::int64_t code :
       {KELVO_RESULT_OK, KELVO_RESULT_IPC_MISSING, KELVO_RESULT_NO_SESSION, KELVO_RESULT_NO_OPEN_USER_ID,
        KELVO_RESULT_LAUNCH_FAILED, KELVO_RESULT_MESSENGER_GONE, KELVO_RESULT_REPLACED, KELVO_RESULT_CANCELLED,
        KELVO_RESULT_LAUNCH_TIMEOUT}) {
    // IPC_MISSING is expected in exactly two rows, and every other code of the library's own in
    // exactly one.
    EXPECT_EQ(codes.count(code), code == KELVO_RESULT_IPC_MISSING ? 2u : 1u) << code;
  }
}

}  // namespace
}  // namespace c_api_test
