#pragma once

// Whether opening a "kelvo:" URL starts anything. The stress and fault
// tests need a launch that fails (the messenger is not installed), and on
// Windows the scheme lives in the registry shared by every test.

namespace reliability {

// Removes the "kelvo" scheme's handler; true when none is left.
bool UnregisterKelvoScheme();
// Makes "kelvo:" URLs open (the launch succeeds) without starting any
// messenger, as a messenger that is slow to come up; true on success.
bool ArmKelvoSchemeThatStartsNothing();

}  // namespace reliability
