// What a "kelvo:" URL opens under LaunchTarget::kNothing: a process that
// ends at once, so that the launch succeeds while no messenger comes up.
int main() { return 0; }
