// The calls low layers make into higher ones, connected here so that the includes run one way:
// the credit asks the play state's offline word and whether the operator menu runs; the
// resource manager posts the operator error of a file it cannot read; a factory reset of the
// settings hands its coin settings to the credit. The root task connects
// them at start-up (TaskRoot::init); the tests' service fixture does the same, and both disconnect
// them at their end. Main thread only.
#pragma once

// Connects every link; calling it again changes nothing.
void connectGameLinks();
// Leaves the low modules on their own again (the root's quit, the end of the tests' fixture):
// the higher modules and the static objects they reach may be gone.
void disconnectGameLinks();
