// Stands in for the messenger a "kelvo:" URL would start: it ends at once,
// so that a test sees ShellExecuteA succeed and starts the simulator itself.
int main() { return 0; }
